// The run notes against a journal and a machine kept in memory: which notes a line's scope
// honours, what taking a line back does with its temporary files, its operations left to the
// restart and its kept files, the removal of what a line created, the kept file that a rerun
// overwrites, that every note is in the journal before the step it guards, that a line reads
// each of its lists once, and the line run that takes a line back before it runs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MemoryJournal.h"
#include "engine/LineRun.h"
#include "engine/RunNotes.h"

namespace engine {
namespace {

constexpr char kJournalKey[] = "SOFTWARE\\VEMK\\Installer\\P\\1.0\\Installing";
constexpr char kCreatedKey[] = "SOFTWARE\\VEMK\\Installer\\P\\1.0\\Created";
constexpr char kTemp[] = "C:\\T\\";
constexpr char kDest[] = "C:\\App\\a.txt";
// Temporary files of the copy of a.txt, of the program's own forms.
constexpr char kWriting[] = "C:\\T\\a.txt~0123456789abcdef";
constexpr char kMovedAside[] = "C:\\T\\a.txt1234";

using TPairs = std::vector<std::pair<std::string, std::string>>;
using TList = std::vector<std::string>;

struct RunNotesInMemory : ::testing::Test {
  // The scope of a line that copies a.txt to kDest.
  static TNoteScope CopyScope() {
    TNoteScope scope;
    scope.TempFolder = kTemp;
    scope.Names = {"a.txt"};
    scope.Paths = {kDest};
    return scope;
  }
  TRunNotes Notes(TNoteScope Scope = CopyScope()) {
    return TRunNotes(
        {store, machine, kJournalKey, kCreatedKey}, "000003", std::move(Scope),
        [this](const std::string& note, const std::string& text) { ignored.emplace_back(note, text); });
  }
  TList Journal(const char* Name) { return store.lists[{kJournalKey, Name}]; }
  TList Created(const char* Name) { return store.lists[{kCreatedKey, Name}]; }

  TMemoryStore store;
  TMemoryMachine machine;
  TPairs ignored;
};

// Notes the scope owns are acted on; the others (a file of no temporary form, an operation of
// another program's, a folder and a key the line never makes) are left alone, reported and
// forgotten.
TEST_F(RunNotesInMemory, TheScopeHonoursTheLinesOwnNotesAndIgnoresTheRest) {
  const std::string victim = "C:\\Users\\victim.txt", theirs = "C:\\theirs.txt";
  machine.files = {{kWriting, "own"}, {victim, "victim"}, {theirs, "theirs"}};
  machine.restart = {{theirs, ""}};
  machine.folders = {"C:\\Users\\Theirs"};
  machine.keys = {"HKEY_CURRENT_USER\\Theirs"};
  store.WriteList(kJournalKey, "000003-temp", {kWriting, victim});
  store.WriteList(kJournalKey, "000003-deferred", {theirs + "|"});
  store.WriteList(kCreatedKey, "000003-folders", {"C:\\Users\\Theirs"});
  store.WriteList(kCreatedKey, "000003-keys", {"HKEY_CURRENT_USER\\Theirs"});
  TRunNotes notes = Notes();
  bool restart = false;
  EXPECT_TRUE(notes.TakeBack(restart).empty());
  notes.RemoveCreated();
  EXPECT_FALSE(restart);
  EXPECT_EQ(machine.files, (std::map<std::string, std::string>{{victim, "victim"}, {theirs, "theirs"}}));
  EXPECT_EQ(machine.restart, (TPairs{{theirs, ""}}));
  EXPECT_EQ(machine.folders, (std::set<std::string>{"C:\\Users\\Theirs"}));
  EXPECT_EQ(machine.keys, (std::set<std::string>{"HKEY_CURRENT_USER\\Theirs"}));
  EXPECT_EQ(ignored, (TPairs{{"000003-temp", victim},
                             {"000003-deferred", theirs + "|"},
                             {"000003-folders", "C:\\Users\\Theirs"},
                             {"000003-keys", "HKEY_CURRENT_USER\\Theirs"}}));
  EXPECT_TRUE(store.lists.empty()) << "the journal still holds notes";
}

// What taking a line back does, by what its earlier attempt left.
TEST_F(RunNotesInMemory, TakingALineBackUndoesWhatItLeftOutOfPlace) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;  // besides the destination
    TList temps, deferred, kept;
    TPairs restart, fixed;
    // Afterwards:
    std::map<std::string, std::string> filesAfter;
    TList tempsAfter, deferredAfter, unplaced;
    TPairs restartAfter;
    bool restartNeeded;
  };
  const std::string move = std::string(kWriting) + "|" + kDest;
  const std::string deleteAside = std::string(kMovedAside) + "|";
  // clang-format off
  const Case cases[] = {
      {"a file being written is deleted", {{kWriting, "new"}}, {kWriting}, {}, {}, {}, {}, {}, {}, {}, {}, {}, false},
      {"a noted file that never appeared is forgotten", {}, {kWriting}, {}, {}, {}, {}, {}, {}, {}, {}, {}, false},
      {"a move waiting for the restart is cancelled: its destination never was replaced",
       {{kWriting, "new"}}, {kWriting}, {move}, {}, {{kWriting, kDest}}, {},
       {}, {}, {}, {kDest}, {}, false},
      {"a move that cannot be cancelled stays, with its file, and the restart is needed",
       {{kWriting, "new"}}, {kWriting}, {move}, {}, {{kWriting, kDest}}, {{kWriting, kDest}},
       {{kWriting, "new"}}, {kWriting}, {move}, {}, {{kWriting, kDest}}, true},
      {"the deletion of a file moved aside stays while the file is there",
       {{kMovedAside, "old"}}, {kMovedAside}, {deleteAside}, {}, {{kMovedAside, ""}}, {},
       {{kMovedAside, "old"}}, {kMovedAside}, {deleteAside}, {}, {{kMovedAside, ""}}, true},
      {"the deletion of a file moved aside that is gone is cancelled",
       {}, {kMovedAside}, {deleteAside}, {}, {{kMovedAside, ""}}, {},
       {}, {}, {}, {}, {}, false},
      {"a kept file was never replaced, and is asked for anew", {}, {}, {}, {kDest}, {}, {},
       {}, {}, {}, {kDest}, {}, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store = {};
    machine = {};
    machine.files = c.files;
    machine.files[kDest] = "old";
    machine.restart = c.restart;
    for (const auto& op : c.fixed) machine.fixed.insert(op);
    store.WriteList(kJournalKey, "000003-temp", c.temps);
    store.WriteList(kJournalKey, "000003-deferred", c.deferred);
    store.WriteList(kJournalKey, "000003-kept", c.kept);
    bool restart = false;
    EXPECT_EQ(Notes().TakeBack(restart), c.unplaced);
    EXPECT_EQ(restart, c.restartNeeded);
    std::map<std::string, std::string> filesAfter = c.filesAfter;
    filesAfter[kDest] = "old";
    EXPECT_EQ(machine.files, filesAfter);
    EXPECT_EQ(machine.restart, c.restartAfter);
    EXPECT_EQ(Journal("000003-temp"), c.tempsAfter);
    EXPECT_EQ(Journal("000003-deferred"), c.deferredAfter);
    EXPECT_EQ(Journal("000003-kept"), TList{});
    EXPECT_TRUE(ignored.empty());
  }
}

// A line that made folders on two branches below one new folder (its first and its second try,
// or its copy and its shortcut): undoing it removes both branches, then the folder they shared,
// and the keys it made, deepest first; what was there before stays.
TEST_F(RunNotesInMemory, UndoingALineRemovesWhatItCreatedWithTheCommonParentOfTwoBranches) {
  TNoteScope scope;
  scope.Paths = {"C:\\App\\shared\\first\\deeper", "C:\\App\\shared\\second"};
  scope.Keys = {"HKEY_CURRENT_USER\\Software\\P\\Deep"};
  machine.MakeFolders("C:\\App");
  machine.keys = {"HKEY_CURRENT_USER", "HKEY_CURRENT_USER\\Software"};
  const auto before = std::make_pair(machine.folders, machine.keys);
  {
    TRunNotes notes = Notes(scope);
    for (const char* branch : {"C:\\App\\shared\\first\\deeper", "C:\\App\\shared\\second"}) {
      notes.NoteFolders(branch);
      machine.MakeFolders(branch);
    }
    notes.NoteKeys("HKEY_CURRENT_USER", "Software\\P\\Deep");
    machine.keys.insert({"HKEY_CURRENT_USER\\Software\\P", "HKEY_CURRENT_USER\\Software\\P\\Deep"});
  }
  EXPECT_EQ(Created("000003-folders"), (TList{"C:\\App\\shared\\first\\deeper", "C:\\App\\shared\\first",
                                              "C:\\App\\shared", "C:\\App\\shared\\second"}));
  EXPECT_EQ(Created("000003-keys"),
            (TList{"HKEY_CURRENT_USER\\Software\\P", "HKEY_CURRENT_USER\\Software\\P\\Deep"}));
  Notes(scope).RemoveCreated();
  EXPECT_EQ(std::make_pair(machine.folders, machine.keys), before);
  EXPECT_TRUE(store.lists.empty());
}

// The user kept the newer file at a copy's destination and the run was cut inside that line.
// Run again, the line overwrites it this time; a later line fails, and the rollback's take-back
// of the line must not count the destination as kept: the undo removes the file the run placed.
TEST_F(RunNotesInMemory, ARerunThatOverwritesAKeptFileLeavesItToTheRollback) {
  machine.files = {{kDest, "the user's newer"}};
  Notes().NoteKept(kDest);  // the first attempt, cut
  {
    TRunNotes rerun = Notes();
    bool restart = false;
    EXPECT_EQ(rerun.TakeBack(restart), TList{kDest});
    rerun.NoteTemporary(kWriting);
    machine.files[kWriting] = "the package's";
    bool delayed = false;
    ASSERT_TRUE(rerun.MoveFileOrDelay(kDest, kWriting, delayed));
    EXPECT_FALSE(delayed);
    rerun.DropTemporary(kWriting);
  }
  bool restart = false;
  EXPECT_EQ(Notes().TakeBack(restart), TList{}) << "the rollback keeps the placed file";
  EXPECT_EQ(machine.files, (std::map<std::string, std::string>{{kDest, "the package's"}}));
  EXPECT_TRUE(store.lists.empty());
}

// A run cut at any instant finds what the line left: every change to the machine comes after
// the note that names it is in the journal, and a note is dropped only once its step is done.
TEST_F(RunNotesInMemory, EveryStepFindsItsNoteInTheJournal) {
  machine.files = {{kDest, "old"}, {kWriting, "new"}};
  machine.inUse = {kDest};
  std::vector<std::string> seen;
  machine.OnAction = [&](const std::string& action) {
    TList notes = Journal("000003-deferred");
    for (const std::string& temp : Journal("000003-temp")) notes.push_back(temp);
    std::string line = action + " with";
    for (const std::string& note : notes) line += " " + note;
    seen.push_back(line);
  };
  TRunNotes notes = Notes();
  notes.NoteTemporary(kWriting);
  bool delayed = false;
  ASSERT_TRUE(notes.MoveFileOrDelay(kDest, kWriting, delayed));
  ASSERT_TRUE(delayed);
  ASSERT_TRUE(notes.DeleteFileOrFolderEx(kDest, delayed));
  notes.DeleteAtRestart(kMovedAside);
  const std::string move = std::string(kWriting) + "|" + kDest;
  EXPECT_EQ(seen, (TList{
                      "move " + move + " with " + move + " " + kWriting,
                      "delete " + std::string(kDest) + "| with " + move + " " + kDest + "| " + kWriting,
                      "delete at restart " + std::string(kMovedAside) + "| with " + move + " " + kDest +
                          "| " + kMovedAside + "| " + kWriting,
                  }));
  // A step that did not need the restart forgets its note.
  machine.inUse.clear();
  ASSERT_TRUE(notes.DeleteFileOrFolderEx(kDest, delayed));
  EXPECT_FALSE(delayed);
  EXPECT_EQ(Journal("000003-deferred"),
            (TList{move, std::string(kDest) + "|", std::string(kMovedAside) + "|"}));
}

// A line reads each of its lists once, however many steps it takes; every change is written.
TEST_F(RunNotesInMemory, ALineReadsEachListOnce) {
  machine.files = {{kWriting, "left by a cut"}};
  store.WriteList(kJournalKey, "000003-temp", {kWriting});
  store.calls.clear();
  TRunNotes notes = Notes();
  bool restart = false;
  notes.TakeBack(restart);
  for (int copy = 0; copy < 3; ++copy) {
    notes.NoteFolders("C:\\App");
    machine.MakeFolders("C:\\App");
    notes.NoteTemporary(kWriting);
    machine.files[kWriting] = "new";
    bool delayed = false;
    notes.MoveFileOrDelay(kDest, kWriting, delayed);
    notes.DropTemporary(kWriting);
  }
  notes.RemoveCreated();
  // temp, deferred and kept at the take-back; folders when noted; keys when removed.
  EXPECT_EQ(store.calls["ReadList"], 5);
  // The take-back's temp and deferred; per copy the temp noted and dropped and the move noted
  // and dropped; the folders noted once and forgotten at the end, with the keys.
  EXPECT_EQ(store.calls["WriteList"], 2 + 3 * 4 + 1 + 2);
}

// The end of the product's journals, in every version and mode: the files their notes name that
// the line owns and no restart waits for are deleted, then the journals; the record of what the
// lines created stays for the uninstall, and another product's journal stays whole.
TEST_F(RunNotesInMemory, TheEndOfTheJournalsDeletesStrayFilesAndKeepsTheCreatedRecord) {
  const std::string waiting = "C:\\T\\a.txt~fedcba9876543210",
                    other = "SOFTWARE\\VEMK\\Installer\\Q\\1.0\\Installing";
  const std::string olderKey = "SOFTWARE\\VEMK\\Installer\\P\\0.9\\Repairing";
  machine.files = {{kWriting, "stray"}, {waiting, "waits"}, {"C:\\victim.txt", "victim"}};
  store.WriteList(kJournalKey, "000003-temp", {kWriting, waiting});
  store.WriteList(kJournalKey, "000003-deferred", {waiting + "|" + kDest});
  store.Write(kJournalKey, "000003", "CPY:a.txt C:\\App\\a.txt");
  store.WriteList(olderKey, "000001-temp", {"C:\\victim.txt"});
  store.WriteList(kCreatedKey, "000003-folders", {"C:\\App"});
  store.Write(other, "000000", "STS:x");
  const TMemoryStore::TLists createdAndOther = {{{kCreatedKey, "000003-folders"}, {"C:\\App"}}};
  std::vector<std::string> versions;
  EndProductJournals(
      store, machine, "P",
      [&](std::string_view version, const std::string& line) {
        versions.push_back(std::string(version) + ":" + line);
        return version == "1.0" && line == "000003" ? CopyScope() : TNoteScope{};
      },
      [this](const std::string& note, const std::string& text) { ignored.emplace_back(note, text); });
  EXPECT_EQ(versions, (TList{"0.9:000001", "1.0:000003"}));
  EXPECT_EQ(machine.files,
            (std::map<std::string, std::string>{{waiting, "waits"}, {"C:\\victim.txt", "victim"}}));
  EXPECT_EQ(ignored, (TPairs{{"000001-temp", "C:\\victim.txt"}}));
  EXPECT_EQ(store.lists, createdAndOther);
  EXPECT_EQ(store.values, (TMemoryStore::TValues{{{other, "000000"}, "STS:x"}}));
  EXPECT_EQ(store.keys, (std::set<std::string>{
                            "SOFTWARE", "SOFTWARE\\VEMK", "SOFTWARE\\VEMK\\Installer",
                            "SOFTWARE\\VEMK\\Installer\\P", "SOFTWARE\\VEMK\\Installer\\P\\1.0", kCreatedKey,
                            "SOFTWARE\\VEMK\\Installer\\Q", "SOFTWARE\\VEMK\\Installer\\Q\\1.0", other}));
  // Once the record is gone too, so are the keys that held it.
  store.WriteList(kCreatedKey, "000003-folders", {});
  store.Erase(other, "000000");
  EndProductJournals(store, machine, "P", [](std::string_view, const std::string&) { return TNoteScope{}; },
                     {});
  DeleteProductJournals(store, "Q");
  EXPECT_EQ(store.keys, (std::set<std::string>{"SOFTWARE"}));
}

// A line run: the earlier attempt's files go before the step runs, the step works on the notes
// the take-back read (the journal is read no more), and the notes are the line's only while it
// runs. Undone, the line then removes what it created; a failing step removes nothing.
TEST_F(RunNotesInMemory, ALineRunTakesTheLineBackBeforeItsStep) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing step" : "step");
    store = {};
    machine = {};
    machine.files = {{kWriting, "left by a cut"}};
    machine.MakeFolders("C:\\App");
    store.WriteList(kJournalKey, "000003-temp", {kWriting});
    store.WriteList(kCreatedKey, "000003-folders", {"C:\\App"});
    std::vector<bool> reboots;
    TLineRun* running = nullptr;
    TLineRun lines({[this] { return Notes(); },
                    [&] {
                      EXPECT_FALSE(machine.files.count(kWriting)) << "the cut's file is still there";
                      const int reads = store.calls["ReadList"];
                      running->Current()->NoteTemporary(kWriting);
                      EXPECT_EQ(store.calls["ReadList"], reads);
                      EXPECT_EQ(Journal("000003-temp"), TList{kWriting});
                      return !fails;
                    },
                    [] { return true; }, [&](bool reboot) { reboots.push_back(reboot); }});
    running = &lines;
    EXPECT_EQ(lines.ExecuteLine(), !fails);
    EXPECT_EQ(lines.Current(), nullptr);
    EXPECT_EQ(machine.folders.count("C:\\App"), fails ? 1u : 0u);
    EXPECT_TRUE(reboots.empty());
  }
}

// A rollback clears the run's request for a restart; begun by a failing line, it takes that line
// back and removes what it created, and asks for the restart again only for an operation that
// stays.
TEST_F(RunNotesInMemory, ARollbackTakesBackTheLineThatFailed) {
  const std::string move = std::string(kWriting) + "|" + kDest;
  for (const bool lineFailed : {false, true}) {
    SCOPED_TRACE(lineFailed ? "a failing line" : "a requested rollback");
    store = {};
    machine = {};
    machine.files = {{kWriting, "new"}};
    machine.restart = {{kWriting, kDest}};
    machine.fixed = {{kWriting, kDest}};
    machine.MakeFolders("C:\\App");
    store.WriteList(kJournalKey, "000003-temp", {kWriting});
    store.WriteList(kJournalKey, "000003-deferred", {move});
    store.WriteList(kCreatedKey, "000003-folders", {"C:\\App"});
    const TMemoryStore::TLists before = store.lists;
    std::vector<bool> reboots;
    TLineRun lines({[this] { return Notes(); }, [] { return true; }, [] { return false; },
                    [&](bool reboot) { reboots.push_back(reboot); }});
    lines.RollbackBegins(lineFailed);
    EXPECT_EQ(reboots, lineFailed ? (std::vector<bool>{false, true}) : std::vector<bool>{false});
    EXPECT_EQ(machine.folders.count("C:\\App"), lineFailed ? 0u : 1u);
    EXPECT_EQ(machine.files.count(kWriting), 1u) << "the file that waits for the restart stays";
    const TMemoryStore::TLists after = {{{kJournalKey, "000003-temp"}, {kWriting}},
                                        {{kJournalKey, "000003-deferred"}, {move}}};
    EXPECT_EQ(store.lists, lineFailed ? after : before);
  }
}

}  // namespace
}  // namespace engine
