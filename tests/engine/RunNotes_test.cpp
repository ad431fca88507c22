// What a run owns besides its effects, against the prefix's real registry, files and restart
// list: undoing a line removes the keys and folders it created, never one that was there
// before; taking a line back cancels what it left to the restart and deletes its files that are
// not in their place; the end of the journal deletes the stray ones but not those a restart
// still needs.
#include "engine/RunNotes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "CommandsTestSupport.h"
#include "engine/Journal.h"
#include "engine/SystemNoteActions.h"
#include "foundation/FileLib.h"
#include "foundation/RegLib.h"

namespace {

using namespace commandtest;

std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// The notes of Product's version 1.0.0.0 installing, in the registry and on this machine.
engine::TNotePlace Place(const std::string& product) {
  return {engine::journal::RegistryStore(), engine::SystemNoteActions(),
          engine::JournalKeyPath(product, "1.0.0.0", engine::smInstalling), engine::CreatedKeyPath(product, "1.0.0.0")};
}

// True when an operation of the restart list moves Source to Target (deletes it: Target "").
bool Pending(const std::string& source, const std::string& target) {
  DWORD type = 0;
  std::string data;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ,
                    &key))
    return false;
  char buffer[65536];
  DWORD size = sizeof(buffer);
  const bool read = RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type,
                                     reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (!read) return false;
  std::vector<std::string> items;
  for (const char* p = buffer; p < buffer + size; p += items.back().size() + 1) items.emplace_back(p);
  auto listed = [](std::string path) {
    if (!path.empty() && path[0] == '!') path.erase(0, 1);
    if (path.rfind("\\??\\", 0) == 0) path.erase(0, 4);
    return path;
  };
  for (std::size_t i = 0; i + 1 < items.size(); i += 2)
    if (lstrcmpiA(listed(items[i]).c_str(), source.c_str()) == 0 &&
        lstrcmpiA(listed(items[i + 1]).c_str(), target.c_str()) == 0)
      return true;
  return false;
}

bool KeyExists(const std::string& path) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Files of the engine's temporary folder that hold Name in their name.
std::vector<std::string> TempFilesOf(const engine::TSetup& setup, const std::string& name) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((setup.TempDir() + name + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return found;
  do found.push_back(data.cFileName);
  while (FindNextFileA(find, &data));
  FindClose(find);
  return found;
}

class RunNotes : public ::testing::Test, public CommandFixture {
 protected:
  RunNotes() : CommandFixture(TestName()) {}
  void TearDown() override {
    if (setup) setup->EndJournals();
    foundation::DeleteRegKey(HKEY_CURRENT_USER, "Software\\NotesTest");
  }
  // A product of its own for each test: its own journal and record of created things.
  void MakeProduct(const std::vector<PackageFile>& files, const std::vector<std::string>& lines,
                   std::vector<std::string> args = {}) {
    setup.reset();  // its loader holds the package data file that Make writes anew
    Make(files, lines, std::move(args));
    setup->Settings.ProductName = "Notes" + TestName();
    setup->Settings.AutoRoolback = true;
    setup->Macros().Add("{D}", dir.Path());
  }
};

// Lines that create keys and folders, then a failing line: the rollback removes what the lines
// created, deepest first, and leaves what was there before, empty or not. The uninstall of the
// same lines after a full install does the same.
TEST_F(RunNotes, UndoingALineRemovesOnlyTheKeysAndFoldersItCreated) {
  const std::vector<std::string> lines = {
      "DIR:{D}\\existing\\new\\deeper",
      "REG:HKEY_CURRENT_USER\\Software\\NotesTest\\Existing,V,1,x",
      "REG:HKEY_CURRENT_USER\\Software\\NotesTest\\New\\Deep,V,1,y",
      "REG:HKEY_CURRENT_USER\\Software\\NotesTest\\Alone\\Key",
  };
  for (const bool uninstall : {false, true}) {
    SCOPED_TRACE(uninstall ? "uninstall" : "rollback");
    ASSERT_TRUE(CreateDirectoryA(Path("existing").c_str(), nullptr));
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\NotesTest\\Existing", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    std::vector<std::string> script = lines;
    if (!uninstall) script.push_back("REG:HKCU\\Fails");  // no root name: fails, and the run rolls back
    MakeProduct({}, script);
    ASSERT_TRUE(setup->RunScript());
    if (uninstall) {
      ASSERT_TRUE(Exists(Path("existing\\new\\deeper")));
      ASSERT_TRUE(KeyExists("Software\\NotesTest\\New\\Deep"));
      setup->EndJournals();  // as Finish does
      const std::string product = setup->Settings.ProductName;
      MakeProduct({}, script, {"/u"});
      setup->Settings.ProductName = product;
      ASSERT_TRUE(setup->RunScript());
    } else {
      EXPECT_EQ(setup->RollbackState(), engine::rsRunning);
    }
    EXPECT_TRUE(Exists(Path("existing")));
    EXPECT_FALSE(Exists(Path("existing\\new")));
    EXPECT_TRUE(KeyExists("Software\\NotesTest\\Existing"));
    EXPECT_FALSE(KeyExists("Software\\NotesTest\\New"));
    EXPECT_FALSE(KeyExists("Software\\NotesTest\\Alone"));
    // NotesTest held Existing before the run, so it was not the run's.
    EXPECT_TRUE(KeyExists("Software\\NotesTest"));
    setup->EndJournals();
    EXPECT_FALSE(engine::journal::KeyExists(engine::CreatedKeyPath(setup->Settings.ProductName, "1.0.0.0")));
    RemoveDirectoryA(Path("existing").c_str());
    foundation::DeleteRegKey(HKEY_CURRENT_USER, "Software\\NotesTest");
  }
}

// A copy onto a file that another program holds open waits for the restart; a later line fails:
// the rollback takes the waiting copy back and leaves the held file as it was, and the run asks
// for no restart.
TEST_F(RunNotes, RollbackCancelsTheCopyThatWaitedForTheRestart) {
  const std::string dest = Path("held.txt");
  WriteText(dest, "old");
  MakeProduct({{"held.txt", "new"}}, {"CPY:held.txt {D}\\held.txt", "REG:HKCU\\Fails"});
  HANDLE lock = CreateFileA(dest.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  std::vector<std::string> waiting;
  setup->Events.OnAfterCopy = [&](foundation::TObject*, int, const std::string&) {
    waiting = TempFilesOf(*setup, "held.txt~");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_TRUE(Pending(setup->TempDir() + waiting[0], dest));
    EXPECT_TRUE(setup->Reboot());
  };
  ASSERT_TRUE(setup->RunScript());
  CloseHandle(lock);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_FALSE(Pending(setup->TempDir() + waiting[0], dest));
  EXPECT_TRUE(TempFilesOf(*setup, "held.txt").empty());
  EXPECT_EQ(ReadText(dest), "old");
  EXPECT_FALSE(setup->Reboot());
}

// An uninstall moves a file in use aside at the restart; a later line fails: the rollback takes
// both restart operations back, installs the file again (held still: it waits for the restart,
// the undo step's own), and nothing of the removal is left to the restart.
TEST_F(RunNotes, RollbackOfAnUninstallCancelsItsRemovalsAtRestart) {
  const std::string dest = Path("kept.txt");
  const std::vector<std::string> lines = {"REG:[HKEY_CURRENT_USER\\Software\\NotesTest,V,1,x;HKCU\\Fails]",
                                          "CPY:kept.txt {D}\\kept.txt"};
  MakeProduct({{"kept.txt", "content"}}, lines);
  ASSERT_TRUE(setup->RunScript());
  ASSERT_EQ(ReadText(dest), "content");
  setup->EndJournals();
  const std::string product = setup->Settings.ProductName;
  MakeProduct({{"kept.txt", "content"}}, lines, {"/u"});
  setup->Settings.ProductName = product;
  HANDLE lock = CreateFileA(dest.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(setup->RunScript());
  CloseHandle(lock);
  EXPECT_EQ(setup->RollbackState(), engine::rsRunning);
  EXPECT_EQ(ReadText(dest), "content");
  // The reinstalled copy waits for the restart; nothing moves the file aside or deletes it then.
  const std::vector<std::string> temps = TempFilesOf(*setup, "kept.txt~");
  ASSERT_EQ(temps.size(), 1u);
  EXPECT_TRUE(Pending(setup->TempDir() + temps[0], dest));
  EXPECT_TRUE(setup->Reboot());
  ASSERT_TRUE(Restart());
  EXPECT_EQ(ReadText(dest), "content");
  EXPECT_TRUE(TempFilesOf(*setup, "kept.txt").empty());
}

// The user keeps the newer file at a copy's destination; a later line fails: the rollback leaves
// the kept file, which the run never replaced.
TEST_F(RunNotes, RollbackLeavesAFileTheUserKept) {
  const std::string v1 = UnixToDos("VERSIONED_V1"), v2 = UnixToDos("VERSIONED_V2");
  if (v1.empty() || v2.empty()) GTEST_SKIP() << "versioned libraries not given";
  const std::string dest = Path("v.dll"), newer = ReadText(v2);
  WriteText(dest, newer);
  answer = IDNO;
  MakeProduct({{"v.dll", ReadText(v1)}}, {"CPY:v.dll {D}\\v.dll", "REG:HKCU\\Fails"});
  ASSERT_TRUE(setup->RunScript());
  EXPECT_EQ(setup->RollbackState(), engine::rsRunning);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(ReadText(dest), newer);
}

// A line that made folders on two branches below one new folder (its first and its second try, or
// its copy and its shortcut): undoing it removes both branches and then the folder they shared.
TEST_F(RunNotes, UndoingALineOfTwoBranchesRemovesTheirCommonFolder) {
  MakeProduct({}, {});
  const std::string created = engine::CreatedKeyPath(setup->Settings.ProductName, "1.0.0.0");
  engine::TNoteScope scope;
  scope.Paths = {Path("shared\\first\\deeper"), Path("shared\\second")};
  engine::TRunNotes notes(Place(setup->Settings.ProductName), "000004", scope);
  for (const char* branch : {"shared\\first\\deeper", "shared\\second"}) {
    notes.NoteFolders(Path(branch));
    ASSERT_TRUE(foundation::ForceDirectories(Path(branch))) << branch;
  }
  notes.RemoveCreated();
  EXPECT_FALSE(Exists(Path("shared\\first")));
  EXPECT_FALSE(Exists(Path("shared\\second")));
  EXPECT_FALSE(Exists(Path("shared")));
  EXPECT_EQ(engine::journal::ReadList(created, "000004-folders"), std::vector<std::string>{});
}

// The user kept the newer file at a copy's destination and the run was cut inside that line, the
// note of the kept file written. Run again, the line asks anew and this time replaces the file; a
// later line fails: the rollback removes the file the run placed, which the user never kept.
TEST_F(RunNotes, RollbackRemovesAFileThatARerunPlacedOverAKeptOne) {
  const std::string v1 = UnixToDos("VERSIONED_V1"), v2 = UnixToDos("VERSIONED_V2");
  if (v1.empty() || v2.empty()) GTEST_SKIP() << "versioned libraries not given";
  const std::string dest = Path("v.dll");
  WriteText(dest, ReadText(v2));
  MakeProduct({{"v.dll", ReadText(v1)}}, {"CPY:v.dll {D}\\v.dll", "REG:HKCU\\Fails"});
  // The journal as the cut left it: the copy line's note of the kept file, nothing recorded done.
  engine::TRunNotes(Place(setup->Settings.ProductName), engine::JournalValueName(0)).NoteKept(dest);
  answer = IDYES;
  ASSERT_TRUE(setup->RunScript());
  EXPECT_EQ(setup->RollbackState(), engine::rsRunning);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_FALSE(Exists(dest)) << "the placed copy stayed: " << ReadText(dest).size() << " bytes";
}

// A rollback undoes DIR lines by what the run made: the folder a line made goes once empty, a
// folder that was there stays with the user's file in it, and nothing is left to a restart
// (undone as in an uninstall, the outer DIR line would delete the user's file and leave the
// removal of its folder, still holding the inner one, to the restart).
TEST_F(RunNotes, RollbackOfDirLinesRemovesOnlyWhatTheRunMade) {
  const std::string old = Path("old"), made = Path("old\\made");
  ASSERT_TRUE(CreateDirectoryA(old.c_str(), nullptr));
  WriteText(Path("old\\user.txt"), "the user's");
  MakeProduct({{"a.txt", "a"}},
              {"DIR:{D}\\old\\made,F", "CPY:a.txt {D}\\old\\made\\a.txt", "DIR:{D}\\old,F", "REG:HKCU\\Fails"});
  ASSERT_TRUE(setup->RunScript());
  EXPECT_EQ(setup->RollbackState(), engine::rsRunning);
  EXPECT_EQ(ReadText(Path("old\\user.txt")), "the user's");
  EXPECT_FALSE(Exists(made));
  EXPECT_FALSE(Pending(old, ""));
  EXPECT_FALSE(Pending(made, ""));
  EXPECT_FALSE(setup->Reboot());
  DeleteFileA(Path("old\\user.txt").c_str());
  RemoveDirectoryA(old.c_str());
}

// The end of the journal deletes the temporary files that its notes name, except one that a
// restart is still to move into place.
TEST_F(RunNotes, EndOfTheJournalDeletesStrayFilesButNotThoseWaitingForTheRestart) {
  MakeProduct({{"a.txt", "x"}}, {"CPY:a.txt {D}\\target.txt"});
  const std::string key = engine::JournalKeyPath(setup->Settings.ProductName, "1.0.0.0", engine::smInstalling);
  engine::TRunNotes notes(Place(setup->Settings.ProductName), "000000");
  // Named as the copy line makes its temporary files.
  const std::string stray = setup->TempDir() + "a.txt~0123456789abcdef";
  const std::string waiting = setup->TempDir() + "a.txt~fedcba9876543210", target = Path("target.txt");
  notes.NoteTemporary(stray);
  notes.NoteTemporary(waiting);
  WriteText(stray, "x");
  WriteText(waiting, "y");
  WriteText(target, "old");
  HANDLE lock = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  bool delayed = false;
  ASSERT_TRUE(notes.MoveFileOrDelay(target, waiting, delayed));
  CloseHandle(lock);
  ASSERT_TRUE(delayed);
  notes.NoteFolders(Path("made\\deeper"));
  setup->EndJournals();
  EXPECT_FALSE(Exists(stray));
  EXPECT_TRUE(Exists(waiting));
  EXPECT_TRUE(Pending(waiting, target));
  EXPECT_FALSE(engine::journal::KeyExists(key));
  // The record of what the line created stays for the uninstall.
  const std::vector<std::string> folders = {Path("made\\deeper"), Path("made")};
  EXPECT_EQ(
      engine::journal::ReadList(engine::CreatedKeyPath(setup->Settings.ProductName, "1.0.0.0"), "000000-folders"),
      folders);
  EXPECT_TRUE(foundation::CancelAtRestart(waiting, target));
  DeleteFileA(waiting.c_str());
  DeleteFileA(target.c_str());
  engine::journal::WriteList(engine::CreatedKeyPath(setup->Settings.ProductName, "1.0.0.0"), "000000-folders", {});
}

// The journal is a registry key others can write: notes that name what the line did not make are
// ignored (and logged with "/l"), whether the line runs again or the journal ends, in the run's
// key or another version's; only a file of the line's own temporary form goes.
TEST_F(RunNotes, NotesOfWhatTheLineDidNotMakeAreIgnored) {
  MakeProduct({{"a.txt", "x"}}, {"CPY:a.txt {D}\\dest\\a.txt"}, {"/l"});
  setup->Frame().TargetDir = Path("inst") + "\\";
  const std::string product = setup->Settings.ProductName;
  const std::string key = engine::JournalKeyPath(product, "1.0.0.0", engine::smInstalling);
  const std::string other = engine::JournalKeyPath(product, "0.9.0.0", engine::smRepairing);
  const std::string own = setup->TempDir() + "a.txt~0123456789abcdef";
  struct Forged {
    std::string Path;  // a file that must stay
    std::string Why;
  };
  const std::vector<Forged> forged = {
      {Path("victim.txt"), "a file that is not of the program's temporary form"},
      {Path("dest\\a.txt~0123456789abcdef"), "the form, but outside the temporary folder"},
      {setup->TempDir() + "other.txt~0123456789abcdef", "the form, but another line's name"},
      {setup->TempDir() + "a.txt~0123456789abcdeg", "not the program's random part"},
      {setup->TempDir() + "a.txt1234x", "not a moved-aside name"},
  };
  std::vector<std::string> temps = {own};
  ASSERT_TRUE(CreateDirectoryA(Path("dest").c_str(), nullptr));
  for (const Forged& f : forged) {
    WriteText(f.Path, f.Why);
    temps.push_back(f.Path);
  }
  WriteText(own, "the line's own");
  ASSERT_TRUE(engine::journal::WriteList(key, "000000-temp", temps));
  ASSERT_TRUE(engine::journal::WriteList(other, "000000-temp", {Path("victim.txt")}));
  // Another program's deletion at the restart, which the line never asked for.
  const std::string theirs = Path("theirs.txt");
  WriteText(theirs, "theirs");
  ASSERT_TRUE(foundation::DeleteAtRestart(theirs));
  ASSERT_TRUE(engine::journal::WriteList(key, "000000-deferred", {theirs + "|"}));

  ASSERT_TRUE(setup->RunScript());
  EXPECT_FALSE(Exists(own));
  EXPECT_EQ(ReadText(Path("dest\\a.txt")), "x");
  for (const Forged& f : forged) EXPECT_EQ(ReadText(f.Path), f.Why) << f.Path;
  EXPECT_TRUE(Pending(theirs, ""));
  setup->EndJournals();
  EXPECT_TRUE(Exists(Path("victim.txt")));
  EXPECT_FALSE(engine::journal::KeyExists(other));
  const std::string log = ReadText(Path("instLog.txt"));
  for (const Forged& f : forged)
    EXPECT_NE(log.find(f.Path), std::string::npos) << f.Path << " not logged:\n" << log;
  EXPECT_NE(log.find("000000-deferred: " + theirs + "|"), std::string::npos) << log;
  EXPECT_EQ(log.find(own), std::string::npos) << log;

  EXPECT_TRUE(foundation::CancelAtRestart(theirs, ""));
  for (const Forged& f : forged) DeleteFileA(f.Path.c_str());
}

// The record of created keys and folders outlives the run, so it is checked as well: undone, the
// line removes the folder it made for its copy, but not an empty folder or key it never wrote.
TEST_F(RunNotes, CreatedNotesOfWhatTheLineDidNotMakeAreIgnored) {
  const std::vector<std::string> lines = {"CPY:a.txt {D}\\dest\\a.txt"};
  MakeProduct({{"a.txt", "x"}}, lines);
  const std::string product = setup->Settings.ProductName;
  ASSERT_TRUE(setup->RunScript());
  setup->EndJournals();
  ASSERT_TRUE(Exists(Path("dest\\a.txt")));
  const std::string created = engine::CreatedKeyPath(product, "1.0.0.0");
  ASSERT_TRUE(CreateDirectoryA(Path("theirs").c_str(), nullptr));
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\NotesTest\\Theirs", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  std::vector<std::string> folders = engine::journal::ReadList(created, "000000-folders");
  folders.push_back(Path("theirs"));
  ASSERT_TRUE(engine::journal::WriteList(created, "000000-folders", folders));
  ASSERT_TRUE(
      engine::journal::WriteList(created, "000000-keys", {"HKEY_CURRENT_USER\\Software\\NotesTest\\Theirs"}));

  MakeProduct({{"a.txt", "x"}}, lines, {"/u"});
  setup->Settings.ProductName = product;
  ASSERT_TRUE(setup->RunScript());
  EXPECT_FALSE(Exists(Path("dest")));
  EXPECT_TRUE(Exists(Path("theirs")));
  EXPECT_TRUE(KeyExists("Software\\NotesTest\\Theirs"));
  setup->EndJournals();
  RemoveDirectoryA(Path("theirs").c_str());
}

}  // namespace
