#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/FileLib.h"
#include "foundation/LibrarySearch.h"
#include "foundation/RegLib.h"
#include "foundation/WinLib.h"
#include "tests/support/ProgramRun.h"

namespace {

// The libraries a run of the setup program looks up by bare name in a search that includes its
// own folder, and the system libraries it loads itself. Taken from Wine's loader trace
// (WINEDEBUG=+pid,+module: each "looking for <name> in <path>" of the setup.exe process) of a
// windowed install, repair and uninstall, a silent install and a silent uninstall of the real
// suite: once the program runs, the names looked up by the default search (which begins with the
// program's folder) are the Known DLLs (kernel32, user32, gdi32, advapi32, ole32, imm32, rpcrt4,
// which Windows never looks for beside a program), the theme library, and in the windowed runs
// msimg32.dll, which the theme library delay-loads when a themed control first paints; every
// other name is looked up in the system folder only. With them the libraries the program loads
// by full path (version, winmm, hhctrl.ocx, msi, comctl32). Before the program's first
// instruction Wine's own system libraries look up their imports (version, kernelbase, ucrtbase,
// combase, shcore, win32u, zlib1), beside the program too when told to prefer native files, where
// Windows takes Known DLLs or imports none of them: no program can keep those out, and only
// version.dll, which user32 imports under Wine, is planted, and excepted below.
const wchar_t* const kPlantedNames[] = {L"msimg32.dll", L"uxtheme.dll", L"version.dll", L"winmm.dll",
                                        L"hhctrl.ocx",  L"msi.dll",     L"comctl32.dll"};

std::wstring Env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return {};
  // Unix paths reach a Wine program as Z: drive paths.
  std::string text = value;
  if (!text.empty() && text[0] == '/') {
    for (char& c : text) c = c == '/' ? '\\' : c;
    text = "Z:" + text;
  }
  return std::wstring(text.begin(), text.end());
}

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L'\\'));
}

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  return std::wstring(path, n);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Plants the marking library under every name into Folder (when it is not loaded, it leaves no
// "<name>.loaded" beside itself).
void Plant(const std::wstring& Folder) {
  const std::wstring planted = Env("PLANTED_DLL");
  ASSERT_FALSE(planted.empty()) << "PLANTED_DLL not set";
  for (const wchar_t* name : kPlantedNames) {
    const std::wstring target = Folder + L'\\' + name;
    DeleteFileW((target + L".loaded").c_str());
    ASSERT_TRUE(CopyFileW(planted.c_str(), target.c_str(), FALSE)) << GetLastError();
  }
}

void RemovePlanted(const std::wstring& Folder) {
  for (const wchar_t* name : kPlantedNames) {
    const std::wstring target = Folder + L'\\' + name;
    DeleteFileW(target.c_str());
    DeleteFileW((target + L".loaded").c_str());
  }
}

// Except: names the system's own Known DLLs import, which Windows resolves in the system folder
// and Wine, told to prefer native files, looks for beside the program first.
void ExpectNoneLoaded(const std::wstring& Folder, std::initializer_list<const wchar_t*> except = {}) {
  for (const wchar_t* name : kPlantedNames) {
    bool excepted = false;
    for (const wchar_t* e : except) excepted = excepted || lstrcmpiW(e, name) == 0;
    if (excepted) continue;
    EXPECT_FALSE(Exists(Folder + L'\\' + name + L".loaded"))
        << "planted " << std::string(name, name + wcslen(name)) << " was loaded in "
        << std::string(Folder.begin(), Folder.end());
  }
}

// The marking library planted under every name beside this program, and removed again.
class LibraryPlanting : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = OwnFolder();
    ASSERT_NO_FATAL_FAILURE(Plant(folder_));
  }
  void TearDown() override { RemovePlanted(folder_); }
  void ExpectNoneLoaded(std::initializer_list<const wchar_t*> except = {}) const {
    ::ExpectNoneLoaded(folder_, except);
  }
  std::wstring folder_;
};

// The planting is real: a plain load by name takes the planted file from the program's folder.
// Without this the other tests would prove nothing.
TEST_F(LibraryPlanting, APlainLoadByNameTakesThePlantedFile) {
  HMODULE module = LoadLibraryW(L"winmm.dll");  // one no library of this program imports
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(ModulePath(module), folder_ + L"\\winmm.dll");
  EXPECT_TRUE(Exists(folder_ + L"\\winmm.dll.loaded"));
  FreeLibrary(module);
}

TEST_F(LibraryPlanting, SystemLibrariesLoadFromTheSystemFolderOnly) {
  foundation::NarrowLibrarySearch();
  const std::wstring system = foundation::SystemFolder();
  for (const wchar_t* name : kPlantedNames) {
    HMODULE module = foundation::LoadSystemLibrary(name);
    if (!module) continue;  // not every system has every library
    const std::wstring path = ModulePath(module);
    EXPECT_EQ(CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(), -1,
                             (system + L'\\' + name).c_str(), -1),
              CSTR_EQUAL)
        << std::string(path.begin(), path.end());
    FreeLibrary(module);
  }
  ExpectNoneLoaded();
}

// Starts the setup program from the folder full of planted libraries and gives its exit code.
DWORD RunPlantedSetup(const std::wstring& folder, const wchar_t* switches) {
  const std::wstring source = Env("SETUP_EXE");
  EXPECT_FALSE(source.empty()) << "SETUP_EXE not set";
  const std::wstring program = folder + L"\\setup.exe";
  EXPECT_TRUE(CopyFileW(source.c_str(), program.c_str(), FALSE)) << GetLastError();
  std::wstring commandLine = L"\"" + program + L"\" " + switches;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  DWORD code = 1;
  if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     folder.c_str(), &si, &pi)) {
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  } else {
    ADD_FAILURE() << "CreateProcess " << GetLastError();
  }
  DeleteFileW(program.c_str());
  return code;
}

// The setup program, started from a folder full of planted libraries, loads none of them.
// Wine's user32 imports version.dll (the system's user32 does not), so under Wine a planted
// version.dll is mapped before the program's first instruction; the program's own use of
// version.dll is covered by SystemLibrariesLoadFromTheSystemFolderOnly.
TEST_F(LibraryPlanting, TheSetupProgramLoadsNoPlantedLibrary) {
  // Without a display the program runs up to its first window and ends there with -106.
  EXPECT_EQ(static_cast<int>(RunPlantedSetup(folder_, L"/u /e")), -106);
  ExpectNoneLoaded({L"version.dll"});
}

std::string Narrow(const std::wstring& Text) { return std::string(Text.begin(), Text.end()); }

// The build's distribution folder (SETUP_DIST: setup.exe, Setup.bin, CustomRes.dll, doc) copied
// into Folder.
void CopyDistribution(const std::wstring& Folder) {
  const std::wstring dist = Env("SETUP_DIST");
  ASSERT_FALSE(dist.empty()) << "SETUP_DIST not set";
  CreateDirectoryW(Folder.c_str(), nullptr);
  for (const wchar_t* name : {L"setup.exe", L"Setup.bin", L"CustomRes.dll"})
    ASSERT_TRUE(CopyFileW((dist + L'\\' + name).c_str(), (Folder + L'\\' + name).c_str(), FALSE))
        << GetLastError();
  ASSERT_GT(foundation::CopyFolderW(Folder + L"\\doc", dist + L"\\doc", L"*", L"", -1), 0);
}

// Program with Switches, started from its own folder; ended by itself, its exit code.
DWORD RunSuiteSetup(const std::string& Program, const std::string& Switches,
                    programrun::TRunOptions Options = {}) {
  Options.Folder = Program.substr(0, Program.rfind('\\'));
  const programrun::TRunResult run = programrun::Run("\"" + Program + "\" " + Switches, Options);
  EXPECT_TRUE(run.Ended) << Program << " " << Switches << " did not end";
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  return run.ExitCode;
}

// The restart as Wine makes it, after which the next run may start.
void Restart() {
  std::string command(1, '"');  // built by appending: GCC 12 warns wrongly on "..." + string here
  command += foundation::GetSystemDir();
  command += "\\wineboot.exe\" -r";
  programrun::Run(command);
}

// The wizard clicked through as a user installs: each page, once a text of it shows, gets its
// clicks in order; the number of pages done is counted.
struct TWizardInstall {
  struct TPage {
    const char* Shows;
    std::vector<const char*> Clicks;
  };
  std::vector<TPage> Pages = {{"&Next", {"&Next"}},
                              {"License agreement", {"Accept", "&Next"}},
                              {"Select destination folder", {"&Next"}},
                              {"Installation successful!", {"Restart the computer later", "&Finish"}}};
  std::size_t Done = 0;

  void Step(const PROCESS_INFORMATION& Process) {
    if (Done >= Pages.size()) return;
    const std::vector<HWND> windows = programrun::WindowsOf(Process.dwProcessId, "TfrmSetupSenkora KX5100");
    if (windows.empty() || !programrun::FindChildByText(windows.front(), Pages[Done].Shows)) return;
    for (const char* text : Pages[Done].Clicks) {
      HWND control = programrun::FindChildByText(windows.front(), text);
      if (!control || !IsWindowEnabled(control)) return;  // the page is not ready: again later
      PostMessageA(control, BM_CLICK, 0, 0);
      Sleep(300);
    }
    ++Done;
  }
};

// The setup program of the suite, run as users run it from a folder full of planted libraries:
// a windowed install through the wizard, the uninstall by the installed copy (with the same
// libraries planted beside it), and a silent install. None takes a planted library. With a display:
// the program makes its windows in every run, and the system's window and control code loads its
// own helpers (the theme library and what it delay-loads) by bare name when they paint.
TEST(LibraryPlantingSuite, TheSuiteRunsWithWindowsLoadNoPlantedLibrary) {
  const std::wstring source = OwnFolder() + L"\\suite";
  foundation::DeleteFolderTreeW(source);  // whatever an earlier run left
  ASSERT_NO_FATAL_FAILURE(CopyDistribution(source));
  ASSERT_NO_FATAL_FAILURE(Plant(source));
  const std::string program = Narrow(source) + "\\setup.exe";

  TWizardInstall wizard;
  programrun::TRunOptions options;
  options.BoundMs = 90000;
  options.Step = [&](const PROCESS_INFORMATION& process) { wizard.Step(process); };
  EXPECT_EQ(static_cast<int>(RunSuiteSetup(program, "", options)), 0);
  EXPECT_EQ(wizard.Done, wizard.Pages.size()) << "the wizard stopped";
  ExpectNoneLoaded(source, {L"version.dll"});
  Restart();

  const std::string installed =
      foundation::ReadRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ysel\\Senkora KX5100", "RootDir", "");
  ASSERT_FALSE(installed.empty()) << "not installed";
  const std::wstring installedW(installed.begin(), installed.end());
  ASSERT_NO_FATAL_FAILURE(Plant(installedW));
  EXPECT_EQ(static_cast<int>(RunSuiteSetup(installed + "\\setup.exe", "/u /s")), 0);
  ExpectNoneLoaded(installedW, {L"version.dll"});
  Restart();

  EXPECT_EQ(static_cast<int>(RunSuiteSetup(program, "/s")), 0);
  ExpectNoneLoaded(source, {L"version.dll"});
  RemovePlanted(source);
  foundation::DeleteFolderTreeW(source);
}

// Without SetDefaultDllDirectories (Windows 2000, XP and 2003 without its update) the search is
// narrowed by SetDllDirectoryW(L""), which takes the current folder out of it: a library planted
// there under a name the system folder lacks is then not loaded. Alone in its process: a search
// once narrowed cannot be widened again.
TEST(LibrarySearchFallback, ALibraryPlantedInTheCurrentFolderIsNotLoaded) {
  const std::wstring planted = Env("PLANTED_DLL");
  ASSERT_FALSE(planted.empty()) << "PLANTED_DLL not set";
  const std::wstring folder = OwnFolder() + L"\\current";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring library = folder + L"\\plantedincurrent.dll", marker = library + L".loaded";
  DeleteFileW(marker.c_str());
  ASSERT_TRUE(CopyFileW(planted.c_str(), library.c_str(), FALSE)) << GetLastError();
  wchar_t ours[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, ours);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));

  // The planting is real: before the search is narrowed, a load by the bare name takes it.
  HMODULE plain = LoadLibraryW(L"plantedincurrent.dll");
  EXPECT_NE(plain, nullptr);
  EXPECT_TRUE(Exists(marker));
  if (plain) FreeLibrary(plain);
  DeleteFileW(marker.c_str());

  const foundation::LibrarySearchCalls system = foundation::LibrarySearchApi();
  foundation::LibrarySearchApi().SetDefaultDllDirectories = nullptr;  // a system without it
  foundation::NarrowLibrarySearch();
  foundation::LibrarySearchApi() = system;
  HMODULE narrowed = LoadLibraryW(L"plantedincurrent.dll");
  EXPECT_EQ(narrowed, nullptr);
  EXPECT_FALSE(Exists(marker)) << "the planted library was loaded";

  if (narrowed) FreeLibrary(narrowed);
  SetCurrentDirectoryW(ours);
  DeleteFileW(library.c_str());
  DeleteFileW(marker.c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
