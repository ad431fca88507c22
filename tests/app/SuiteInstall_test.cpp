// The real setup.exe installs the stand-in suite silently in a private prefix (one prefix kind per
// test run: the default 64-bit prefix, XP, Server 2003): the files where the scripts put them,
// byte for byte; the shortcuts read back through the shell; the product key, the shared-file
// counts and the uninstall entry as Wine's uninstaller lists it; the programs the scripts and the
// main form start; no journal left; and nothing else on drive C.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "foundation/FileLib.h"
#include "foundation/RegLib.h"
#include "resources/TextIds.h"
#include "tests/app/SuiteRun.h"
#include "tests/devices/StandinFixture.h"
#include "tests/foundation/FileLibTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/StringTable.h"

namespace {

using namespace suiterun;

constexpr char kSource[] = "C:\\Download\\Suite";
constexpr char kNavigationKey[] = "SOFTWARE\\Authentec\\AT75\\Navigation";

// The part of a state entry's name after its kind ("file C:\..." gives "C:\...").
// The path of a state entry ("file C:\\..." gives "C:\\...").
std::string PathOf(const std::string& Entry) { return Entry.substr(Entry.find(' ') + 1); }

bool SameTextNoCase(const std::string& A, const std::string& B) {
  return lstrcmpiA(A.c_str(), B.c_str()) == 0;
}

// A placed file's path as a capture of the whole drive names it: under WOW64 the 32-bit system
// folder is "syswow64" there.
std::string DrivePath(const TPlacedFile& File, const TSystem& System) {
  const std::string system = SystemDir();
  if (!System.Is64 || File.NativeSystem || File.Destination.rfind(system + "\\", 0) != 0)
    return File.Destination;
  return system.substr(0, system.rfind('\\')) + "\\syswow64" + File.Destination.substr(system.size());
}

class SuiteInstall : public testing::Test {
 protected:
  void Install() {
    program_ = PrepareSource(kSource);
    before_ = Capture();
    const programrun::TRunResult run = RunSetup(program_, "/s");
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(static_cast<int>(run.ExitCode), 0);
    EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
    after_ = Capture();
  }
  std::string program_;
  prefixstate::TState before_, after_;
};

TEST_F(SuiteInstall, SilentInstallPlacesTheSuiteAndRecordsIt) {
  ASSERT_NO_FATAL_FAILURE(Install());
  const TSystem system = PrefixSystem();
  const std::string dir = InstallDir();

  // Every file where its script line puts it, with the bytes of its package file.
  std::set<std::string> placed;
  for (const TPlacedFile& file : ExpectedFiles(system, dir)) {
    const std::string bytes = ReadFileBytes(file.Destination, file.NativeSystem);
    EXPECT_EQ(bytes.size(), StandinBytes(file.PackageFile).size()) << file.Destination;
    EXPECT_TRUE(bytes == StandinBytes(file.PackageFile))
        << file.Destination << " is not " << file.PackageFile;
    placed.insert(file.NativeSystem ? "native " + file.Destination : file.Destination);
  }
  EXPECT_EQ(placed.size(), 42u);
  if (system.Is64) {
    // The 64-bit libraries are in the real 64-bit system folder and nowhere else.
    for (const char* name : {"SCryptAPI_64.dll", "SKX5KAPI_64.dll"})
      EXPECT_FALSE(FileExists(SystemDir() + "\\" + name)) << name << " in the 32-bit system folder";
  }
  // The installed copies: the program, its package, the loaded resource library and the documents.
  const std::string dist = std::string(getenv("SETUP_DIST"));
  for (const char* name : {"setup.exe", "Setup.bin", "CustomRes.dll"})
    EXPECT_TRUE(ReadFileBytes(dir + "\\" + name) == ReadFileBytes(dist + "\\" + name)) << name;
  EXPECT_TRUE(ReadFileBytes(dir + "\\ReadMe.txt") == ReadFileBytes(dist + "\\doc\\ReadMe.txt"));

  // Nothing else on drive C: every new file is one of these, or the restart marker.
  std::set<std::string> known;
  for (const TPlacedFile& file : ExpectedFiles(system, dir)) known.insert(DrivePath(file, system));
  for (const char* name :
       {"setup.exe", "Setup.bin", "CustomRes.dll", "ReadMe.txt", "Guide\\Getting started.txt"})
    known.insert(dir + "\\" + name);
  const std::string links = StartMenuFolder();
  for (const char* name : {"System Settings", "Uninstall", "About", "Online Help"})
    known.insert(links + "\\" + name + ".lnk");
  known.insert(std::string(kRunLog));
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  known.insert(std::string(windows) + "\\" + kLongName + "5.0.1.2");  // the restart marker
  for (const auto& [entry, change] : Differences(before_, after_, {})) {
    if (entry.rfind("file ", 0) != 0) continue;
    const std::string path = PathOf(entry);
    if (path.rfind(std::string(kSource), 0) == 0) continue;
    const bool expected = std::any_of(known.begin(), known.end(),
                                      [&](const std::string& k) { return SameTextNoCase(k, path); });
    EXPECT_TRUE(expected) << entry << ": " << change;
  }

  // The shortcuts, read back through the shell.
  const struct {
    const char* name;
    std::string target, args, icon;
  } shortcuts[] = {
      {"System Settings", dir + "\\SysSet.exe", "", dir + "\\SysSet.exe"},
      {"Uninstall", dir + "\\setup.exe", "/u", dir + "\\setup.exe"},
      {"About", dir + "\\About.exe", "", dir + "\\About.exe"},
      {"Online Help", dir + "\\Help\\OnlineHelp_ENU.chm", "", dir + "\\Help\\OnlineHelp_ENU.chm"},
  };
  for (const auto& s : shortcuts) {
    const std::optional<TShellLink> link = ReadShellLink(links + "\\" + s.name + ".lnk");
    ASSERT_TRUE(link.has_value()) << s.name;
    EXPECT_TRUE(SameTextNoCase(link->Target, s.target)) << s.name << ": " << link->Target;
    EXPECT_EQ(link->Arguments, s.args) << s.name;
    EXPECT_TRUE(SameTextNoCase(link->IconFile, s.icon)) << s.name << ": " << link->IconFile;
    EXPECT_EQ(link->IconIndex, 0) << s.name;
    // The working folder is everything of the script's folder up to its last backslash.
    const std::string work =
        std::string(s.name) == "Online Help" ? dir + "\\" : InstallDir().substr(0, dir.rfind('\\') + 1);
    EXPECT_TRUE(SameTextNoCase(link->WorkingDirectory, work)) << s.name << ": " << link->WorkingDirectory;
  }

  // The navigation mode the driver's script writes for the user: the main form sets none over it.
  EXPECT_EQ(foundation::ReadRegInteger(HKEY_CURRENT_USER, kNavigationKey, "NavigationMode", -1), 3);

  // The product key, the shared-file counts, the uninstall entry, no journal.
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", ""), dir);
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "Version", ""), "5.0.1.2");
  std::vector<std::string> counted = {SystemDir() + "\\ATSC70PBA.dll", SystemDir() + "\\PBAGUI.dll",
                                      dir + "\\INT15.dll", dir + "\\INT15.sys", SystemDir() + "\\ShlCmd.exe"};
  for (const char* name : {"SCryptAPI", "SKX5KAPI"})
    counted.push_back(SystemDir() + "\\" + name + (system.Is64 ? "_64.dll" : ".dll"));
  for (const std::string& path : counted)
    EXPECT_EQ(foundation::ReadRegInteger(HKEY_LOCAL_MACHINE, kSharedDlls, path, -1), 1) << path;
  const std::string entry = std::string("Ysel ") + kLongName + " 5.0.1.2";
  const std::vector<std::string> listed = UninstallerList();
  EXPECT_NE(std::find_if(listed.begin(), listed.end(),
                         [&](const std::string& line) { return line.rfind(entry + "|||", 0) == 0; }),
            listed.end())
      << "not listed by Wine's uninstaller";
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, std::string(kUninstallRoot) + "\\" + entry,
                                      "UninstallString", ""),
            "\"" + dir + "\\setup.exe\" /u");
  // No run's journal is left: only the record of what the lines created stays, for the uninstall.
  const auto journal = foundation::OpenRegKey(
      HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\VEMK\\Installer\\") + kLongName + "\\5.0.1.2", false, true);
  ASSERT_TRUE(journal);
  EXPECT_EQ(journal->GetKeyNames(), std::vector<std::string>{"Created"});

  // The programs the scripts and the main form started, with their command lines.
  EXPECT_EQ(RunLog(), (std::vector<std::string>{
                          "tpmsvr.exe\t\"" + dir + "\\tpmsvr.exe\"  /regserver",
                          "Int15DriverSetup.exe\t\"" + dir + "\\Int15DriverSetup.exe\"" +
                              (system.Is64 ? " x64" : " x86"),
                      }));
  // The libraries regsvr32 registered: the launcher's cache, and on Vista the logon library.
  const std::string registered = "SOFTWARE\\SuiteStandins\\Registered\\";
  EXPECT_TRUE(foundation::OpenRegKey(HKEY_LOCAL_MACHINE,
                                     registered + (system.Is64 ? "FPLaunchCache64.dll" : "FPLaunchCache.dll"),
                                     false, true));
  EXPECT_EQ(static_cast<bool>(
                foundation::OpenRegKey(HKEY_LOCAL_MACHINE, registered + "CompPtcV64.dll", false, true)),
            system.Is64);
}

// Over a navigation mode the user chose before, the script's line writes its own and the main form
// writes nothing after it: the user's navigation key holds the script's values alone.
TEST_F(SuiteInstall, OverTheUsersNavigationModeTheScriptsValueStays) {
  ASSERT_TRUE(foundation::WriteRegInteger(HKEY_CURRENT_USER, kNavigationKey, "NavigationMode", 1));
  ASSERT_NO_FATAL_FAILURE(Install());
  EXPECT_EQ(foundation::ReadRegInteger(HKEY_CURRENT_USER, kNavigationKey, "NavigationMode", -1), 3);
  // The user's navigation key changed by the script's four values alone, the mode among them.
  std::set<std::string> changed;
  for (const auto& [entry, change] : Differences(before_, after_, {})) {
    std::string lower = entry;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const std::string::size_type at = lower.find("\\authentec\\at75\\navigation : ");
    if (lower.rfind("reg hku\\", 0) == 0 && at != std::string::npos)
      changed.insert(entry.substr(entry.rfind(' ') + 1));
  }
  EXPECT_EQ(changed, (std::set<std::string>{"\"KeyRepeatDelay\"", "\"MotionSensitivity\"",
                                            "\"NavSecondMode\"", "\"NavigationMode\""}));
}

// Writes Text into a new file at Path, making its folders.
void Plant(const std::string& Path, const std::string& Text = "x") {
  foundation::ForceDirectories(Path.substr(0, Path.rfind('\\')));
  HANDLE file = CreateFileA(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << Path;
  DWORD written = 0;
  WriteFile(file, Text.data(), static_cast<DWORD>(Text.size()), &written, nullptr);
  CloseHandle(file);
}

std::string UserProfile() {
  char profile[MAX_PATH] = {};
  GetEnvironmentVariableA("USERPROFILE", profile, MAX_PATH);
  return profile;
}

std::string AppData() {
  char folder[MAX_PATH] = {};
  SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, FALSE);
  return folder;
}

// What stays after an uninstallation on purpose: what the clean-up and the scripts leave, what the
// test itself made in the suite's place, and what the stand-ins record.
prefixstate::TAllowList UninstallRemainder() {
  return {
      {"reg HKU\\*\\Software\\Microsoft\\Internet Explorer*",
       "the clean-up sets the browser's two form-suggest values for passwords to \"yes\""},
      {"* C:\\Program Files*\\Ysel", "the documents' folder: the copy of \"doc\" is known to no script line"},
      {"* C:\\Program Files*\\Ysel\\" + std::string(kLongName) + "*",
       "the documents copied from \"doc\" into the install folder after the installation"},
      {"* C:\\users\\*\\Ysel*",
       "the suite's cache folders, made here by the test in the suite's place; "
       "the clean-up empties them and leaves the folders"},
      {"* C:\\users\\other*", "a second profile made by the test"},
      {"* " + UserProfile() + "\\Application Data*", "the data file's folders, made by the test"},
      {"* C:\\SuiteStandinRuns.log", "the stand-in suite programs' run log"},
      {"* C:\\windows\\syswow64\\ATSC70.dll", "the stand-in sensor SDK the test installed"},
      {"* C:\\windows\\system32\\ATSC70.dll", "the stand-in sensor SDK the test installed"},
      {"* " + UserProfile() + "\\Temp\\*", "the stand-ins' script and call log"},
  };
}

TEST_F(SuiteInstall, SilentUninstallFromTheInstalledCopyLeavesThePrefixAsBefore) {
  ASSERT_NO_FATAL_FAILURE(Install());
  Restart();
  const std::string dir = InstallDir();
  // Meanwhile the suite's own programs made their caches and data files, and added programs and
  // help; the sensor's SDK is on the system with a usable pre-boot store.
  const std::string caches = AppData() + "\\Ysel\\Senkora KX5100\\";
  for (const char* file : {"FPLaunchCache\\launch.dat", "ShortCut\\Reminder.lnk", "Webs\\start.htm"})
    Plant(caches + file);
  Plant(caches + "FPLaunchCache\\noext");
  const std::string data = "\\Application Data\\Ysel\\Senkora KX5100\\BioUser.ud5";
  Plant(UserProfile() + data);
  Plant("C:\\users\\other" + data);
  Plant(dir + "\\Help\\Tutorial\\lesson.htm");
  Plant(dir + "\\FingerprintTutorial.exe");
  ASSERT_TRUE(devtest::InstallStandin(L"ATSC70.dll"));
  ASSERT_TRUE(devtest::InstallStandin(L"ATSC70PBA.dll"));
  devtest::StandinSession sensor;
  sensor.Script("PBAGetStatus 40\nPBADeleteAllTemplates 0");

  const programrun::TRunResult run = RunSetup(dir + "\\setup.exe", "/u /s");
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(static_cast<int>(run.ExitCode), 0);
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  // The pre-boot store cleared through the sensor, which is closed again; then the end of the
  // program tears the device down.
  EXPECT_EQ(sensor.Log(),
            (std::vector<std::string>{"ATOpenSensorA 0 1", "PBAGetStatus 1 1 1", "PBAGetStatus 1 1 1",
                                      "PBADeleteAllTemplates", "ATCloseSensor", "ATClose",
                                      "ATAbortTransaction", "ATClose"}));
  for (const char* file : {"FPLaunchCache\\launch.dat", "ShortCut\\Reminder.lnk", "Webs\\start.htm"})
    EXPECT_FALSE(FileExists(caches + file)) << file;
  EXPECT_TRUE(FileExists(caches + "FPLaunchCache\\noext"));
  EXPECT_FALSE(FileExists(UserProfile() + data));
  EXPECT_FALSE(FileExists("C:\\users\\other" + data));
  EXPECT_FALSE(FileExists(dir + "\\Help"));
  EXPECT_FALSE(FileExists(dir + "\\FingerprintTutorial.exe"));
  EXPECT_EQ(foundation::ReadRegString(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Main",
                                      "FormSuggest PW Ask", ""),
            "yes");
  EXPECT_EQ(RunLog().back(), "tpmsvr.exe\t\"" + dir + "\\tpmsvr.exe\"  /unregserver");
  EXPECT_EQ(GlobalFindAtomA("FPAES1610"), 0) << "the sensor is still marked as taken";
  // Each operation left to the restart is asked for once.
  const auto pending = filelib_test::PendingRestartOperations();
  std::string listed;
  for (const auto& [source, target] : pending)
    listed += "\n  " + filelib_test::Narrow(source) + " -> " + filelib_test::Narrow(target);
  const std::set<std::pair<std::wstring, std::wstring>> distinct(pending.begin(), pending.end());
  EXPECT_EQ(distinct.size(), pending.size()) << listed;

  // The running copy and the restart marker go at the restart; then the prefix is as before.
  Restart();
  const prefixstate::TState left = Differences(before_, Capture(), UninstallRemainder());
  EXPECT_TRUE(left.empty()) << prefixstate::Describe(left);
}

// A silent run of Program, from the current folder when Program is relative, that must end by
// itself with 0 and without a message box.
void RunSilent(const std::string& Program, const std::string& Args) {
  const programrun::TRunResult run = RunSetup(Program, Args);
  ASSERT_TRUE(run.Ended) << Program << " " << Args << " did not end";
  EXPECT_EQ(static_cast<int>(run.ExitCode), 0) << Program << " " << Args;
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
}

// The changes of an uninterrupted silent install ("install") or install and uninstall
// ("uninstall") from the build's distribution folder in a fresh prefix, as the crash-safety
// reference runs left them; empty when there are none.
prefixstate::TState Reference(const std::string& Name) {
  const std::string folder = testsupport::UnixToDos("SUITE_KILL_REFERENCES");
  if (folder.empty()) return {};
  return prefixstate::FromText(testsupport::ReadText(folder + "\\" + Name + ".txt"));
}

// A distribution folder whose name lies outside the ANSI code page ("日本語フォルダ" under an
// English locale, where the ANSI form of the program's path holds "?" and names no folder): the
// silent install from it ends with 0 and changes the prefix exactly as an install from the plain
// distribution folder does, and so does the uninstall after it.
TEST(SuiteWideFolder, InstallsAndUninstallsAsFromAPlainFolder) {
  const std::wstring name = L"\u65e5\u672c\u8a9e\u30d5\u30a9\u30eb\u30c0";
  char ansi[64] = {};
  WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr);
  ASSERT_NE(std::string(ansi).find('?'), std::string::npos)
      << "the folder's name fits the ANSI code page here";
  const prefixstate::TState install = Reference("install"), uninstall = Reference("uninstall");
  ASSERT_FALSE(install.empty()) << "no reference run (SUITE_KILL_REFERENCES)";
  prefixstate::TAllowList allow = RunToRun();
  allow.push_back({"* C:\\Download*", "the distribution folder"});
  const prefixstate::TState before = CaptureState();

  // Made under a plain name, then given the wide one.
  const std::wstring folder = L"C:\\Download\\" + name;
  PrepareSource(kSource);
  ASSERT_TRUE(MoveFileW(L"C:\\Download\\Suite", folder.c_str())) << GetLastError();
  wchar_t ours[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, ours);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
  RunSilent(".\\setup.exe", "/s");
  SetCurrentDirectoryW(ours);
  Restart();
  EXPECT_EQ(prefixstate::Describe(Differences(before, CaptureState(), allow)),
            prefixstate::Describe(install));

  RunSilent(InstallDir() + "\\setup.exe", "/u /s");
  Restart();
  EXPECT_EQ(prefixstate::Describe(Differences(before, CaptureState(), allow)),
            prefixstate::Describe(uninstall));
}

// Text as UTF-8, for the test's output.
std::string Utf8(const std::wstring& Text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

// The names of the ".lnk" files in Folder, as the file system spells them.
std::set<std::wstring> LinkNames(const std::wstring& Folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((Folder + L"\\*.lnk").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.insert(found.cFileName);
  while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

// In the language of the user (the run's LC_ALL): the Start-menu shortcuts carry the names of the
// suite's string table of that language (SETUP_SUITE_LANGUAGE, hexadecimal), read back through the
// shell; the uninstallation from the installed copy then leaves the prefix as before.
TEST_F(SuiteInstall, InTheUsersLanguage) {
  const char* language = getenv("SETUP_SUITE_LANGUAGE");
  ASSERT_NE(language, nullptr);
  ASSERT_NO_FATAL_FAILURE(Install());
  const std::string dir = InstallDir();
  HMODULE program = LoadLibraryExA(program_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  const struct {
    int id;
    std::string target, args;
  } shortcuts[] = {
      {IDS_SYSTEM_SETTINGS, dir + "\\SysSet.exe", ""},
      {IDS_UNINSTALL_SHORTCUT, dir + "\\setup.exe", "/u"},
      {IDS_ABOUT, dir + "\\About.exe", ""},
      {IDS_ONLINE_HELP, "", ""},  // the help file of the language, or the English one
  };
  const std::wstring folder = foundation::AnsiToWide(StartMenuFolder());
  std::set<std::wstring> expected;
  for (const auto& s : shortcuts) {
    const auto name =
        foundation::StringTableText(program, static_cast<LANGID>(std::strtoul(language, nullptr, 16)), s.id);
    ASSERT_TRUE(name.has_value()) << "no text " << s.id << " in table " << language;
    expected.insert(*name + L".lnk");
    std::printf("shortcut %d: %s\n", s.id, Utf8(*name).c_str());
    const std::optional<TShellLink> link = ReadShellLink(folder + L"\\" + *name + L".lnk");
    ASSERT_TRUE(link.has_value()) << Utf8(*name);
    if (s.target.empty()) {
      EXPECT_TRUE(FileExists(link->Target)) << Utf8(*name) << ": " << link->Target;
    } else {
      EXPECT_TRUE(SameTextNoCase(link->Target, s.target)) << Utf8(*name) << ": " << link->Target;
    }
    EXPECT_EQ(link->Arguments, s.args) << Utf8(*name);
  }
  FreeLibrary(program);
  EXPECT_EQ(LinkNames(folder), expected);

  Restart();
  const programrun::TRunResult run = RunSetup(dir + "\\setup.exe", "/u /s");
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(static_cast<int>(run.ExitCode), 0);
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  Restart();
  const prefixstate::TState left = Differences(before_, Capture(), UninstallRemainder());
  EXPECT_TRUE(left.empty()) << prefixstate::Describe(left);
}

}  // namespace
