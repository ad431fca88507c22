#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <optional>

#include "CommandsTestSupport.h"
#include "foundation/WinLib.h"
#include "tests/support/ShellLinkRead.h"

namespace {

using namespace commandtest;
using engine::smInstalling;
using engine::smRepairing;
using engine::smUninstalling;
using engine::smUpgrading;

constexpr const char* kShared = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

class Commands : public ::testing::Test, public LineFixture {
 protected:
  Commands() : LineFixture(TestName()) {}
};

// ---- Copy ----

TEST_F(Commands, CopyInstallsAndRemovesPackageFiles) {
  Make({{"ATSC70PBA.dll", "pba"}, {"Tool.exe", "tool bytes"}});
  std::string dest = Path("Program Files\\x.exe");
  // The source compares ignoring case; only the first blank ends it.
  EXPECT_EQ(Exec("CPY:tool.EXE " + dest + " \t"), 0);
  EXPECT_EQ(ReadText(dest), "tool bytes");
  EXPECT_EQ(progress.Position, 10);
  EXPECT_EQ(Exec("CPY:atsc70pba.dll " + Path("pba.dll")), 0);
  EXPECT_EQ(ReadText(Path("pba.dll")), "pba");
  EXPECT_EQ(progress.Status, "Copying file: " + Path("pba.dll") + "...");

  EXPECT_EQ(Exec("CPY:none.dll " + Path("none.dll")), -100);
  EXPECT_FALSE(Exists(Path("none.dll")));

  Mode = smUninstalling;
  EXPECT_EQ(Exec("CPY:Tool.exe " + dest), 0);
  EXPECT_FALSE(Exists(dest));
  EXPECT_EQ(progress.Status, "Deleting file: " + dest + "...");
  EXPECT_EQ(progress.Position, 13 + 10);
}

// Forced ("/f"): an unregistered source is reported and the line goes on: nothing is copied,
// and uninstalling still removes the destination without moving the progress bar.
TEST_F(Commands, ForcedCopyOfAnUnregisteredSource) {
  Force = true;
  Make({{"a.dll", "aaa"}});
  EXPECT_EQ(Exec("CPY:none.dll " + Path("none.dll")), 0);
  EXPECT_EQ(failures, std::vector<std::string>{"-100-CPY:none.dll " + Path("none.dll")});
  EXPECT_EQ(ResultCode, -100);  // the code of the failed step stays
  EXPECT_FALSE(Exists(Path("none.dll")));
  WriteText(Path("none.dll"), "left over");
  Mode = smUninstalling;
  EXPECT_EQ(Exec("CPY:none.dll " + Path("none.dll")), 0);
  EXPECT_FALSE(Exists(Path("none.dll")));
  EXPECT_EQ(progress.Position, 0);
}

TEST_F(Commands, CompressedPackageFilesAreInflated) {
  std::string content(4000, 'c');
  Make({{"big.txt", content}}, true);
  ASSERT_LT(package.Table().Size(0), 4000);
  EXPECT_EQ(Exec("CPY:big.txt " + Path("big.txt")), 0);
  EXPECT_EQ(ReadText(Path("big.txt")), content);
  EXPECT_EQ(progress.Position, 4000);
}

// A package of the wrong size fails every copy line while installing, upgrading or repairing,
// so the run can roll back; uninstalling needs no package.
TEST_F(Commands, LoaderFailureFailsCopyLines) {
  Make({{"a.dll", "aaaa"}}, false, 1);
  for (int mode : {smInstalling, smUpgrading, smRepairing}) {
    Mode = mode;
    EXPECT_EQ(Exec("CPY:a.dll " + Path("a.dll")), -100) << mode;
    EXPECT_FALSE(Exists(Path("a.dll")));
  }
  WriteText(Path("a.dll"), "old");
  Mode = smUninstalling;
  EXPECT_EQ(Exec("CPY:a.dll " + Path("a.dll")), 0);
  EXPECT_FALSE(Exists(Path("a.dll")));
}

struct DllStep {
  int Mode;
  bool Forced;
  long long CountBefore;  // -999: no counter
  long long CountAfter;
  bool FileAfter;
};

// The shared-DLL counter in every mode: counted when installing only, after the copy; the
// file goes when the count reaches 0; a missing counter never becomes -1.
TEST_F(Commands, DllLinesCountSharedFiles) {
  const DllStep steps[] = {
      {smInstalling, false, -999, 1, true},  {smInstalling, false, 1, 2, true},
      {smUpgrading, false, 2, 2, true},      {smRepairing, false, 2, 2, true},
      {smUpgrading, false, -999, -999, true},
      {smUninstalling, false, 2, 1, true},   {smUninstalling, false, 1, -999, false},
      {smUninstalling, false, -999, -999, true}, {smInstalling, true, 5, 1, true},
      {smUninstalling, true, 3, -999, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.Mode) + (s.Forced ? " forced" : "") + " from " + std::to_string(s.CountBefore));
    LineFixture f(TestName() + "-step");
    f.Force = s.Forced;
    f.Make({{"s.dll", "shared"}});
    f.Product = "Dll" + std::to_string(&s - steps);  // a journal of its own
    f.Mode = s.Mode;
    std::string dest = f.Path("s.dll");
    if (s.Mode != smInstalling || s.CountBefore != -999) WriteText(dest, "present");
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kShared, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
    RegDeleteValueA(key, dest.c_str());
    if (s.CountBefore != -999) {
      DWORD v = static_cast<DWORD>(s.CountBefore);
      RegSetValueExA(key, dest.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), sizeof(v));
    }
    RegCloseKey(key);
    EXPECT_EQ(f.Exec("DLL:s.dll " + dest), 0);
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kShared, dest), s.CountAfter);
    EXPECT_EQ(Exists(dest), s.FileAfter);
  }
}

// A DLL line that ran up to its count but was not recorded in the journal (the run ended in
// between) counts nothing when it runs again; one that ended before its count counts.
TEST_F(Commands, DllLineRunAgainAfterAnInterruptionCountsOnce) {
  const std::string dest = Path("again.dll");
  auto runOnce = [&] {
    LineFixture f(TestName() + "-run");
    f.Make({{"s.dll", "shared"}});
    f.Product = "DllAgain";
    EXPECT_EQ(f.Exec("DLL:s.dll " + dest), 0);
  };
  runOnce();
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kShared, dest), 1);
  runOnce();  // the same line of the same run again: counted already
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kShared, dest), 1);
  // The note was written but the count not yet: the line counts.
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kShared, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
  RegDeleteValueA(key, dest.c_str());
  RegCloseKey(key);
  LineFixture f(TestName() + "-note");
  f.Make({{"s.dll", "shared"}});
  f.Product = "DllAgain";
  EXPECT_EQ(f.Exec("DLL:s.dll " + dest), 0);
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kShared, dest), 1);
}

// The same for an uninstallation: a DLL line that took its count but was not recorded in the
// journal takes nothing when it runs again (another product's share stays), and removes the file
// when the count it took was the last; one that ended before its count takes it.
TEST_F(Commands, DllLineRemovedAgainAfterAnInterruptionUncountsOnce) {
  const std::string dest = Path("shared.dll");
  auto setCount = [&](DWORD count) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kShared, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
    RegSetValueExA(key, dest.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&count), sizeof(count));
    RegCloseKey(key);
  };
  auto runOnce = [&](const char* product) {
    LineFixture f(TestName() + "-run");
    f.Make({{"s.dll", "shared"}});
    f.Product = product;
    f.Mode = smUninstalling;
    EXPECT_EQ(f.Exec("DLL:s.dll " + dest), 0);
  };
  WriteText(dest, "present");
  setCount(2);
  runOnce("DllShared");
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kShared, dest), 1);
  runOnce("DllShared");  // the same line of the same run again: taken already
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kShared, dest), 1);
  EXPECT_TRUE(Exists(dest));
  // The note was written but the count not yet taken: the line takes it.
  setCount(2);
  runOnce("DllShared");
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kShared, dest), 1);
  // The last share taken, the run ended before the file was deleted: the file goes.
  runOnce("DllLast");
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kShared, dest), -999);
  EXPECT_FALSE(Exists(dest));
  WriteText(dest, "present");
  runOnce("DllLast");
  EXPECT_FALSE(Exists(dest));
}

// A destination in use is replaced at the next restart; the engine asks for one.
TEST_F(Commands, LockedDestinationIsReplacedAtRestart) {
  Make({{"a.dll", "new"}});
  WriteText(Path("a.dll"), "old");
  HANDLE lock = CreateFileA(Path("a.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(Exec("CPY:a.dll " + Path("a.dll")), 0);
  CloseHandle(lock);
  EXPECT_TRUE(Reboot);
  EXPECT_EQ(ReadText(Path("a.dll")), "old");
  ASSERT_TRUE(Restart());
  EXPECT_EQ(ReadText(Path("a.dll")), "new");
}

// A newer installed file is replaced only when the user says so; an older or version-less one
// always. No keeps the installed file and the line succeeds; Cancel fails it.
TEST_F(Commands, OverwriteQuestionGuardsNewerFiles) {
  const std::string v1 = UnixToDos("VERSIONED_V1"), v2 = UnixToDos("VERSIONED_V2");
  if (v1.empty() || v2.empty()) GTEST_SKIP() << "versioned libraries not given";
  struct Case {
    const char* What;
    std::string Package, Installed;
    int Answer;
    int Result;
    bool Asked;
    std::string After;
  };
  const std::string one = ReadText(v1), two = ReadText(v2);
  const Case cases[] = {
      {"older installed", two, one, IDCANCEL, 0, false, two},
      {"no version installed", one, "plain", IDCANCEL, 0, false, one},
      {"same version", one, one + "", IDCANCEL, 0, false, one},
      {"newer installed, yes", one, two, IDYES, 0, true, one},
      {"newer installed, no", one, two, IDNO, 0, true, two},
      {"newer installed, cancel", one, two, IDCANCEL, -100, true, two},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    LineFixture f(TestName() + "-case");
    f.answer = c.Answer;
    f.Make({{"v.dll", c.Package}});
    f.Product = "Product";
    const std::string dest = f.Path("v.dll");
    WriteText(dest, c.Installed);
    EXPECT_EQ(f.Exec("CPY:v.dll " + dest), c.Result);
    EXPECT_EQ(ReadText(dest), c.After);
    if (c.Asked) {
      EXPECT_EQ(f.questions, std::vector<std::string>{
                                 "Product|" + dest + "\r\nDestination file is the latest version. Do you want to overwrite? "});
    } else {
      EXPECT_TRUE(f.questions.empty());
    }
  }
}

// A destination that a running program holds open is replaced at the next restart.
TEST_F(Commands, DestinationHeldByARunningProgram) {
  const std::string child = UnixToDos("RUN_CHILD");
  if (child.empty()) GTEST_SKIP() << "RUN_CHILD not set";
  Make({{"a.dll", "new"}});
  const std::string dest = Path("held.dll");
  WriteText(dest, "old");
  const std::string ready = Path("held.ready");
  ASSERT_EQ(Exec("RUN:\"" + child + "\" hold " + dest + " 30000 " + ready + ",0"), 0);
  // The program makes the ready file once it holds the destination, and holds it until the file
  // is deleted again: however slow a loaded machine, the copy meets the destination held.
  for (int i = 0; i < 300 && !Exists(ready); ++i) Sleep(100);
  ASSERT_TRUE(Exists(ready)) << "the program never held " << dest;
  EXPECT_EQ(Exec("CPY:a.dll " + dest), 0);
  EXPECT_TRUE(Reboot);
  DeleteFileA(ready.c_str());
  std::string after;
  for (int i = 0; i < 300 && (after = ReadText(dest)).empty(); ++i) Sleep(100);  // until the program ends
  EXPECT_EQ(after, "old");
}

// Under WOW64 a file registered for the 64-bit system folder lands there, with redirection off
// only while it is placed; an unmarked one lands in the 32-bit folder, and redirection is on
// again. The uninstallation removes each from where it was placed.
TEST_F(Commands, NativeSystemFileBypassesRedirectionForOneFile) {
  if (!foundation::IsWow64()) GTEST_SKIP() << "not under WOW64";
  Make({{"n64.dll", "native"}, {"n32.dll", "wow"}}, false, 0, {"N64.DLL"});
  const std::string system = foundation::GetSystemDir();
  EXPECT_EQ(Exec("CPY:n64.dll " + system + "\\n64.dll"), 0);
  EXPECT_EQ(Exec("CPY:n32.dll " + system + "\\n32.dll"), 0);
  // Redirected (as it is again after each copy): the 32-bit folder.
  EXPECT_FALSE(Exists(system + "\\n64.dll"));
  EXPECT_EQ(ReadText(system + "\\n32.dll"), "wow");
  {
    foundation::Wow64FsRedirectionOff off;
    EXPECT_EQ(ReadText(system + "\\n64.dll"), "native");
    EXPECT_FALSE(Exists(system + "\\n32.dll"));
  }
  Mode = smUninstalling;
  EXPECT_EQ(Exec("CPY:n64.dll " + system + "\\n64.dll"), 0);
  EXPECT_EQ(Exec("CPY:n32.dll " + system + "\\n32.dll"), 0);
  EXPECT_FALSE(Exists(system + "\\n32.dll"));
  foundation::Wow64FsRedirectionOff off;
  EXPECT_FALSE(Exists(system + "\\n64.dll"));
}

// ---- Run ----

std::string RunChild() { return UnixToDos("RUN_CHILD"); }

TEST_F(Commands, RunStartsProgramsAndWaits) {
  const std::string child = RunChild();
  if (child.empty()) GTEST_SKIP() << "RUN_CHILD not set";
  Make({});
  std::vector<int> codes;
  OnAfterRun = [&](foundation::TObject*, int, const std::string&, int code) { codes.push_back(code); };
  struct Case {
    std::string Args;
    std::vector<int> Codes;
  };
  // "+MS" stands for the tick count MS milliseconds after the command starts: the program ends then
  // (or at once when it starts later), so a slow start on a loaded machine cannot make it late.
  const Case cases[] = {
      {" exit 7", {7}},
      {" exit 3,-1", {3}},
      {" sleep 3000 5,0", {259}},          // not waited for: still running
      {" until +1500 4,2", {4}},           // two seconds are two full seconds of waiting
      {" sleep 3000 4,1", {}},             // the wait ends before the program: no exit code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    codes.clear();
    ResultCode = 42;
    std::string args = c.Args;
    if (const std::size_t plus = args.find('+'); plus != std::string::npos) {
      const std::size_t end = args.find(' ', plus);
      const DWORD tick = GetTickCount() + std::stoul(args.substr(plus + 1, end - plus - 1));
      args.replace(plus, end - plus, std::to_string(tick));
    }
    EXPECT_EQ(Exec("RUN:\"" + child + "\"" + args), 0);
    EXPECT_EQ(codes, c.Codes);
    // A wait that saw the program end leaves the result code as it was.
    if (!c.Codes.empty() && c.Codes[0] != 259) {
      EXPECT_EQ(ResultCode, -103);
    }
  }
  EXPECT_EQ(Exec("RUN:C:\\no\\such.exe"), -101);
  EXPECT_EQ(Exec("RUN:"), 0);
}

// A program without a path is the system folder's: one of that name in the current folder is
// never started.
TEST_F(Commands, ProgramsWithoutPathComeFromTheSystemFolder) {
  const std::string child = RunChild();
  if (child.empty()) GTEST_SKIP() << "RUN_CHILD not set";
  Make({});
  ASSERT_TRUE(CopyFileA(child.c_str(), Path("planted.exe").c_str(), FALSE));
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  SetCurrentDirectoryA(dir.Path().c_str());
  int planted = Exec("RUN:planted.exe exit 9");
  std::vector<int> codes;
  OnAfterRun = [&](foundation::TObject*, int, const std::string&, int code) { codes.push_back(code); };
  int cmd = Exec("RUN:cmd.exe /c exit 6");
  SetCurrentDirectoryA(cwd);
  EXPECT_EQ(planted, -101);
  EXPECT_EQ(cmd, 0);
  EXPECT_EQ(codes, std::vector<int>{6});
}

// ---- Registry ----

std::string ReadString(HKEY root, const std::string& key, const std::string& name) {
  DWORD type = 0;
  std::string data;
  if (!ReadValue(root, key, name, type, data)) return "<none>";
  data.append(2, '\0');
  if (type == REG_MULTI_SZ) {
    std::string out;
    for (const char* p = data.c_str(); *p; p += strlen(p) + 1) out += std::string(p) + "|";
    return out;
  }
  return type == REG_SZ ? std::string(data.c_str()) : "<type " + std::to_string(type) + ">";
}

bool KeyExists(HKEY root, const std::string& key) {
  HKEY k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

TEST_F(Commands, RegistryLinesInBothModes) {
  Make({});
  const std::string k = "Software\\CommandsTest";
  const std::string K = "HKEY_CURRENT_USER\\" + k;
  EXPECT_EQ(Exec("REG:" + K + "\\Sub\\Deeper"), 0);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, k + "\\Sub\\Deeper"));
  EXPECT_EQ(Exec("REG:" + K + ",S,1,a,b"), 0);
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, k, "S"), "a,b");
  EXPECT_EQ(Exec("REG:" + K + ",D,2,12"), 0);
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, k, "D"), 12);
  EXPECT_EQ(Exec("REG:" + K + ",M,3,one"), 0);
  EXPECT_EQ(Exec("REG:" + K + ",M,3,two"), 0);
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, k, "M"), "one|two|");
  for (const char* bad : {"REG:HKCU\\Software\\CommandsTest", "REG:HKEY_CURRENT_USER\\Software\\CommandsTest,D,2,x",
                          "REG:HKEY_CURRENT_USER\\Software\\CommandsTest,V,4,x",
                          "REG:HKEY_CURRENT_USER\\Software\\CommandsTest,V,,x",
                          "REG:HKEY_CURRENT_USER\\Software\\CommandsTest,S,3,x"}) {
    EXPECT_EQ(Exec(bad), -110) << bad;  // no root, not an integer, bad types, a string as a list
  }
  EXPECT_EQ(Exec("REG:"), 0);

  Mode = smUninstalling;
  EXPECT_EQ(Exec("REG:" + K + ",M,3,one"), 0);
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, k, "M"), "two|");
  EXPECT_EQ(Exec("REG:" + K + ",D,2,12"), 0);
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, k, "D"), -999);
  EXPECT_EQ(Exec("REG:" + K + ",S,1,whatever"), 0);
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, k, "S"), "<none>");
  EXPECT_EQ(Exec("REG:" + K), 0);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, k));
}

TEST_F(Commands, RegistryKeyAndValueDeletion) {
  Make({});
  const std::string k = "Software\\CommandsDelete";
  HKEY key;
  RegCreateKeyExA(HKEY_CURRENT_USER, (k + "\\Child").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegCloseKey(key);
  EXPECT_EQ(Exec("XRK:HKEY_CURRENT_USER\\" + k), 0);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, k));
  // Gone already: nothing to do, and no failure when the line runs again or is undone.
  EXPECT_EQ(Exec("XRK:HKEY_CURRENT_USER\\" + k), 0);
  Mode = smUninstalling;
  EXPECT_EQ(Exec("XRK:HKEY_CURRENT_USER\\" + k), 0);
  EXPECT_EQ(Exec("XRK:HKEY_CURRENT_USER"), -110);  // the root itself is never deleted
}

// ---- Service ----

TEST_F(Commands, ServiceLinesCreateAndDeleteServices) {
  Make({});
  const std::string line = "SVC:CmdTestSvc,Command Test,16,3,1,C:\\windows\\system32\\svc.exe,,0";
  int created = Exec(line);
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(manager, nullptr);
  auto exists = [&] {
    SC_HANDLE s = OpenServiceA(manager, "CmdTestSvc", SERVICE_QUERY_CONFIG);
    if (s) CloseServiceHandle(s);
    return s != nullptr;
  };
  EXPECT_EQ(created, 0);
  EXPECT_TRUE(exists());
  Mode = smRepairing;
  EXPECT_EQ(Exec("SVC:Other,Other,16,3,1,x.exe,,0"), 0);  // repairing touches no service
  Mode = smUninstalling;
  EXPECT_EQ(Exec(line), 0);
  EXPECT_FALSE(exists());
  EXPECT_EQ(Exec(line), -105);
  EXPECT_EQ(Exec("SVC:CmdTestSvc,Command Test,x,3,1,svc.exe,,0"), -105);
  CloseServiceHandle(manager);
}

// ---- Folder ----

TEST_F(Commands, FolderLinesMakeAndRemoveFolders) {
  Make({});
  const std::string help = Path("Help\\Deep");
  EXPECT_EQ(Exec("DIR:" + help), 0);
  EXPECT_TRUE(Exists(help));
  WriteText(help + "\\a.chm", "x");
  WriteText(help + "\\b.chm", "x");
  Mode = smUninstalling;
  // Without "F" the folder keeps its files and is removed at the restart.
  EXPECT_EQ(Exec("DIR:" + help), 0);
  EXPECT_TRUE(Exists(help + "\\a.chm"));
  EXPECT_TRUE(Reboot);
  Reboot = false;
  std::vector<std::string> deleted;
  OnAfterDelete = [&](foundation::TObject*, int, const std::string& name, bool folder) {
    if (folder) deleted.push_back(name);
  };
  EXPECT_EQ(Exec("DIR:" + help + ",F"), 0);
  EXPECT_FALSE(Exists(help));
  EXPECT_FALSE(Reboot);
  EXPECT_EQ(deleted, std::vector<std::string>{help});
}

// ---- Shortcut ----

TEST_F(Commands, ShortcutLinesWriteAndRemoveLinks) {
  Make({});
  const std::string folder = Path("Menu");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  EXPECT_EQ(Exec("SCT:" + folder + ",Help 1.2,C:\\A\\B\\tool.exe,/x,C:\\A\\B,C:\\A\\icons.dll,3"), 0);
  const std::string link = folder + "\\Help 1.lnk";
  ASSERT_TRUE(Exists(link));
  const std::optional<shelllink::TShellLink> info = shelllink::ReadShellLink(link);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->Target, "C:\\A\\B\\tool.exe");
  EXPECT_EQ(info->Arguments, "/x");
  EXPECT_EQ(info->WorkingDirectory, "C:\\A\\");
  EXPECT_EQ(info->IconFile, "C:\\A\\icons.dll");
  EXPECT_EQ(info->IconIndex, 3);
  // Only the link is left in the folder: no temporary name stays behind.
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*.lnk").c_str(), &data);
  int links = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do ++links;
    while (FindNextFileA(find, &data));
    FindClose(find);
  }
  EXPECT_EQ(links, 1);

  // A link that cannot be saved (its folder is missing) fails the line.
  EXPECT_EQ(Exec("SCT:" + Path("NoFolder") + ",X,C:\\x.exe,,,,0"), -111);

  Mode = smUninstalling;
  EXPECT_EQ(Exec("SCT:" + folder + ",Help 1.2,C:\\A\\B\\tool.exe,/x,C:\\A\\B,C:\\A\\icons.dll,3"), 0);
  EXPECT_FALSE(Exists(link));
}

// ---- Removing files in use ----

// A file in use on the Windows drive is moved into the temporary folder at the restart and
// deleted there right after; the restart ("wineboot -r") leaves neither.
TEST_F(Commands, RemovingAFileInUseFinishesAtRestart) {
  Make({});
  const std::string dest = Path("busy.dll");
  WriteText(dest, "x");
  HANDLE lock = CreateFileA(dest.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  std::vector<std::string> removed;
  OnAfterDelete = [&](foundation::TObject*, int, const std::string& name, bool) { removed.push_back(name); };
  EXPECT_TRUE(engine::RemoveFile(Context(), dest));
  CloseHandle(lock);
  EXPECT_EQ(removed, std::vector<std::string>{dest});
  EXPECT_TRUE(Reboot);
  EXPECT_TRUE(Exists(dest));

  ASSERT_TRUE(Restart());
  EXPECT_FALSE(Exists(dest));
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((TempDir + "busy.dll*").c_str(), &data);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE) << data.cFileName;
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

// ---- Detail lines ----

// Each command writes its detail line at its own step with its table index: the expanded
// destination, command line or key below the root; the service and shortcut lines their
// unexpanded text; a status line only for its handler; a folder line none.
TEST_F(Commands, DetailLinesNameTheCommandAndItsText) {
  Make({{"a.dll", "aaa"}});
  ASSERT_EQ(macros.Add("{Dir}", dir.Path()), engine::rcSuccess);
  std::string shown;
  OnGetStatus = [&](foundation::TObject*, int, std::string& status) { shown = status; };
  ASSERT_TRUE(CreateDirectoryA(Path("Menu").c_str(), nullptr));
  EXPECT_EQ(Exec("CPY:a.dll {Dir}\\a.dll"), 0);
  EXPECT_EQ(Exec("RUN:,0"), 0);
  EXPECT_EQ(Exec("REG:HKEY_CURRENT_USER\\Software\\CommandsDetail,V,1,{Dir}"), 0);
  EXPECT_EQ(Exec("STS:[in {Dir};out]"), 0);
  EXPECT_EQ(Exec("DIR:{Dir}\\Made"), 0);
  EXPECT_EQ(Exec("SCT:{Dir}\\Menu,L,C:\\x.exe,,,,0"), 0);
  EXPECT_EQ(details, (std::vector<std::string>{"0:" + Path("a.dll"), "1:",
                                               "3:Software\\CommandsDetail,V,1," + dir.Path(), "8:in " + dir.Path(),
                                               "10:{Dir}\\Menu,L,C:\\x.exe,,,,0"}));
  EXPECT_EQ(shown, "in " + dir.Path());
  EXPECT_TRUE(failures.empty());
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\CommandsDetail");
}

// ---- In the engine ----

// The engine runs a line's command with its own frame, events and result code: the frame shows
// the copy, a failure reaches OnError and ResultCode and ends the line, or, forced, does not;
// a removal left to the restart sets the engine's restart flag.
TEST(CommandsInTheEngine, LinesReportThroughTheEnginesFrameAndEvents) {
  for (bool forced : {false, true}) {
    SCOPED_TRACE(forced ? "forced" : "not forced");
    CommandFixture f(TestName() + (forced ? "-forced" : ""));
    f.Make({{"a.dll", "aaa"}}, {}, forced ? std::vector<std::string>{"/f"} : std::vector<std::string>{});
    std::vector<int> errors;
    f.setup->Events.OnError = [&](foundation::TObject*, int, int, int code) { errors.push_back(code); };
    EXPECT_EQ(f.Exec("CPY:a.dll " + f.Path("a.dll")), 0);
    EXPECT_EQ(f.setup->ResultCode(), -103);
    EXPECT_EQ(f.setup->Frame().pgb->Position(), 3);
    EXPECT_EQ(f.setup->Frame().Status(), "Copying file: " + f.Path("a.dll") + "...");
    const std::string line = "CPY:none.dll " + f.Path("none.dll");
    const engine::TStepResult result = f.setup->Script().ExecuteCommand(line);
    EXPECT_EQ(result.Code, -100);
    EXPECT_EQ(result.Ended, !forced);
    EXPECT_EQ(result.Message, line);
    EXPECT_EQ(f.setup->ResultCode(), -100);
    EXPECT_EQ(errors, std::vector<int>{-100});
    EXPECT_FALSE(f.setup->Reboot());
    if (forced) continue;
    // A file in use that the engine removes asks for the restart.
    WriteText(f.Path("busy.dll"), "x");
    HANDLE lock = CreateFileA(f.Path("busy.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_TRUE(f.setup->Script().RemoveFile(f.Path("busy.dll")));
    CloseHandle(lock);
    EXPECT_TRUE(f.setup->Reboot());
    ASSERT_TRUE(Restart());
    EXPECT_FALSE(Exists(f.Path("busy.dll")));
  }
}

}  // namespace
