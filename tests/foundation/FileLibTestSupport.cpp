/*
 * Gives the file helper tests real files, locks and registry state to work on. A test builds its
 * tree in a scratch folder, holds files open to force the delayed path, then compares the disk and
 * the pending restart list with what it expects. Locks have to be released before the scratch
 * folder goes, because its cleanup ignores deletion errors.
 */
#include "FileLibTestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace filelib_test {

ScratchDir::ScratchDir() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  static int serial = 0;
  // The serial separates folders made by one process within the same tick; the process id
  // separates parallel runs.
  Path_ = std::wstring(temp) + L"filelib-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(++serial) + L"-" + std::to_wstring(GetTickCount());
  std::filesystem::create_directories(Path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Read-only files would otherwise resist deletion.
  for (auto& entry : std::filesystem::recursive_directory_iterator(Path_, ec))
    SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  std::filesystem::remove_all(Path_, ec);
}

void WriteFile(const std::wstring& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so the file can be locked or moved
  // at once.
  std::ofstream(std::filesystem::path(path), std::ios::binary) << content;
}

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  // The failure value has all bits set, so the folder bit alone would call a missing path a
  // folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

LockedFile::LockedFile(const std::wstring& path)
    : Handle_(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}

void LockedFile::Close() {
  if (Handle_ != INVALID_HANDLE_VALUE) CloseHandle(Handle_);
  Handle_ = INVALID_HANDLE_VALUE;
}

std::vector<std::pair<std::wstring, std::wstring>> PendingRestartOperations() {
  std::vector<std::pair<std::wstring, std::wstring>> result;
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ,
                    &key) != ERROR_SUCCESS)
    return result;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    // The two spare zeros end the last string even if the stored data lacks its terminator.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                     &size);
    std::vector<std::wstring> items;
    // Empty strings are kept because they mark deletions: A, "", B, C and the closing "" give (A,
    // "") and (B, C), and the unpaired last one is dropped.
    for (size_t i = 0; i < size / sizeof(wchar_t);) {
      std::wstring item(data.data() + i);
      items.push_back(item);
      i += item.size() + 1;
    }
    for (size_t i = 0; i + 1 < items.size(); i += 2) result.emplace_back(items[i], items[i + 1]);
  }
  RegCloseKey(key);
  return result;
}

std::string Narrow(const std::wstring& wide) {
  int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n, nullptr, nullptr);
  return s;
}

}  // namespace filelib_test
