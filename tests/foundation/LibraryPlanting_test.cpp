#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/LibrarySearch.h"

namespace {

// The system libraries that are not Known DLLs and that the programs use at run time.
const wchar_t* const kPlantedNames[] = {L"version.dll", L"winmm.dll",  L"msimg32.dll", L"uxtheme.dll",
                                         L"hhctrl.ocx",  L"msi.dll",    L"comctl32.dll"};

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

// Plants the marking library under every name beside this program, and removes it again.
class LibraryPlanting : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = OwnFolder();
    const std::wstring planted = Env("PLANTED_DLL");
    ASSERT_FALSE(planted.empty()) << "PLANTED_DLL not set";
    for (const wchar_t* name : kPlantedNames) {
      const std::wstring target = folder_ + L'\\' + name;
      DeleteFileW((target + L".loaded").c_str());
      ASSERT_TRUE(CopyFileW(planted.c_str(), target.c_str(), FALSE)) << GetLastError();
    }
  }
  void TearDown() override {
    for (const wchar_t* name : kPlantedNames) {
      const std::wstring target = folder_ + L'\\' + name;
      DeleteFileW(target.c_str());
      DeleteFileW((target + L".loaded").c_str());
    }
  }
  // Except: names the system's own Known DLLs import, which Windows resolves in the system
  // folder and Wine, told to prefer native files, looks for beside the program first.
  void ExpectNoneLoaded(std::initializer_list<const wchar_t*> except = {}) const {
    for (const wchar_t* name : kPlantedNames) {
      bool excepted = false;
      for (const wchar_t* e : except) excepted = excepted || lstrcmpiW(e, name) == 0;
      if (excepted) continue;
      EXPECT_FALSE(Exists(folder_ + L'\\' + name + L".loaded")) << "planted " << std::string(name, name + wcslen(name)) << " was loaded";
    }
  }
  std::wstring folder_;
};

// The planting is real: a plain load by name takes the planted file from the program's folder.
// Without this the other tests would prove nothing.
TEST_F(LibraryPlanting, APlainLoadByNameTakesThePlantedFile) {
  HMODULE module = LoadLibraryW(L"version.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(ModulePath(module), folder_ + L"\\version.dll");
  EXPECT_TRUE(Exists(folder_ + L"\\version.dll.loaded"));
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

// With a display its windows are made and painted, and the system's window and control code
// loads its own helpers (the theme library) by bare name.
TEST_F(LibraryPlanting, TheSetupProgramWithWindowsLoadsNoPlantedLibrary) {
  RunPlantedSetup(folder_, L"/u /s");
  ExpectNoneLoaded({L"version.dll"});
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
