#include "app/UninstallCleanup.h"

#include <windows.h>

#include <cwchar>
#include <functional>

#include "foundation/StringList.h"
#include "devices/FPBase.h"
#include "devices/PBABase.h"
#include "engine/ShellFolder.h"
#include "foundation/FileLib.h"
#include "foundation/RegLib.h"

namespace app {

namespace {

constexpr int kCacheFileAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;  // $2020
constexpr int kProfileEntryAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                        FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;  // $17
// The key path as the suite has always written it, leading backslash included.
constexpr char kInternetExplorerMain[] = "\\Software\\Microsoft\\Internet Explorer\\Main";
constexpr char kProfileList[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
// Fixed here, not the product constants: the suite's own programs keep their caches there.
constexpr wchar_t kCacheRoot[] = L"Ysel\\Senkora KX5100";

// Runs one step; an exception of the step ends only that step.
void Silently(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
  }
}

bool IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

using GetFinalPathFn = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);

// GetFinalPathNameByHandleW, which systems before Vista lack.
GetFinalPathFn FinalPathFunction() {
  static const auto function = reinterpret_cast<GetFinalPathFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
  return function;
}

bool HasFinalPaths() { return FinalPathFunction() != nullptr; }

// Where Path lies once every link on it is followed ("\\?\C:\..."); empty when the system cannot
// tell.
std::wstring FinalPath(const std::wstring& Path) {
  const GetFinalPathFn getFinalPath = FinalPathFunction();
  if (getFinalPath == nullptr) return {};
  HANDLE file =
      CreateFileW(Path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::wstring result(MAX_PATH, L'\0');
  DWORD length = getFinalPath(file, result.data(), static_cast<DWORD>(result.size()), 0);
  if (length >= result.size()) {  // the buffer was short: the length includes the terminator
    result.assign(length, L'\0');
    length = getFinalPath(file, result.data(), static_cast<DWORD>(result.size()), 0);
  }
  CloseHandle(file);
  if (length == 0 || length >= result.size()) return {};
  result.resize(length);
  return result;
}

bool IsBlank(const std::string& Text) { return Text.find_first_not_of(" \t") == std::string::npos; }

bool IsFolder(const std::wstring& Path) {
  const DWORD attributes = GetFileAttributesW(Path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string ProcessEnvironmentVariable(const std::string& Name) {
  std::string value(256, '\0');
  DWORD length = GetEnvironmentVariableA(Name.c_str(), value.data(), static_cast<DWORD>(value.size()));
  if (length >= value.size()) {  // too small: the length includes the terminator
    value.assign(length, '\0');
    length = GetEnvironmentVariableA(Name.c_str(), value.data(), static_cast<DWORD>(value.size()));
  }
  if (length == 0 || length >= value.size()) return {};
  value.resize(length);
  return value;
}

bool StaysInside(const std::wstring& Base, const std::wstring& Below) {
  std::wstring path = Base;
  bool linked = false;
  for (std::size_t begin = 0; begin <= Below.size();) {
    std::size_t end = Below.find(L'\\', begin);
    if (end == std::wstring::npos) end = Below.size();
    if (end > begin) {
      path += L'\\';
      path.append(Below, begin, end - begin);
      const DWORD attributes = GetFileAttributesW(path.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return false;
      linked = linked || IsLink(attributes);
    }
    begin = end + 1;
  }
  // Resolved wherever the system can: not every link shows as one (Wine's Unix links to files).
  const std::wstring base = FinalPath(Base);
  const std::wstring target = FinalPath(path);
  if (base.empty() || target.empty()) return !linked && !HasFinalPaths();
  return target.size() > base.size() + 1 && target[base.size()] == L'\\' &&
         _wcsnicmp(target.c_str(), base.c_str(), base.size()) == 0;
}

void RemoveSuiteAdditions(const std::string& InstallDir) {
  foundation::DeleteFolderTreeW(foundation::AnsiToWide(InstallDir + "\\Help"));
  for (const char* program : {"FingerprintTutorial.exe", "Function.exe", "SystemWizard.exe"})
    foundation::DeleteFileOrFolder(InstallDir + "\\" + program);
}

void ClearPreBootStore(devices::TPBABase& Store) {
  if (Store.Initialize()) {
    std::uint8_t status1 = 0, status2 = 0, status3 = 0;
    Store.GetStatus(&status1, &status2, &status3);  // read as the store expects; not looked at
    Store.DeleteAllTemplates();
  }
  // The store opens the sensor for its first call and leaves it open, usable or not.
  devices::TFPBase* device = Store.FPVcl();
  if (device != nullptr && device->IsOpened()) device->Close();
}

void ResetFormSuggestValues() {
  for (const char* name : {"FormSuggest Passwords", "FormSuggest PW Ask"})
    foundation::WriteRegString(HKEY_CURRENT_USER, kInternetExplorerMain, name, "yes");
}

void EmptyCacheFolders(const std::wstring& AppDataDir) {
  if (AppDataDir.empty()) return;
  for (const wchar_t* cache : {L"FPLaunchCache", L"ShortCut", L"Webs"}) {
    const std::wstring below = std::wstring(kCacheRoot) + L"\\" + cache;
    // A link on the way is followed only while it stays among the user's own data: the listed
    // files are deleted wherever the folder really is.
    if (!IsFolder(AppDataDir + L"\\" + below) || !StaysInside(AppDataDir, below)) continue;
    foundation::TWideStrings entries;
    foundation::FindFilesW(AppDataDir + L"\\" + below + L"\\", entries, "*.*", false, kCacheFileAttributes);
    for (const std::wstring& entry : entries) foundation::DeleteFileOrFolderW(entry);
  }
}

void DeleteUserDataFiles(const std::string& AppDataSubPath, const TEnvironmentLookup& Lookup) {
  const std::string profiles =
      foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProfileList, "ProfilesDirectory", "");
  if (IsBlank(profiles)) return;
  const std::optional<std::string> folder = ExpandEnvironmentReferences(profiles, Lookup);
  if (!folder || IsBlank(*folder)) return;
  foundation::TStringList entries;
  foundation::FindFiles(*folder, entries, "*", false, kProfileEntryAttributes);
  const std::wstring below = foundation::AnsiToWide(AppDataSubPath + kUserDataFileName);
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    const std::string& profile = entries.Strings(i);
    // Vista's compatibility junctions ("All Users", "Default User") are no profiles of their own.
    if (IsLink(GetFileAttributesA(profile.c_str()))) continue;
    const std::string file = profile + "\\" + AppDataSubPath + kUserDataFileName;
    const DWORD attributes = GetFileAttributesA(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      continue;
    if (StaysInside(foundation::AnsiToWide(profile), below)) foundation::DeleteFileNow(file);
  }
}

void RunUninstallCleanup(const std::string& InstallDir, const std::string& AppDataSubPath,
                         devices::TPBABase* PreBootStore) {
  Silently([&] { RemoveSuiteAdditions(InstallDir); });
  if (PreBootStore != nullptr) Silently([&] { ClearPreBootStore(*PreBootStore); });
  Silently(ResetFormSuggestValues);
  Silently([] { EmptyCacheFolders(engine::GetSpecialFolderPathW(engine::kCsidlAppData)); });
  Silently([&] { DeleteUserDataFiles(AppDataSubPath, ProcessEnvironmentVariable); });
}

}  // namespace app
