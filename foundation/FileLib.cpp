#include "foundation/FileLib.h"

#include <shellapi.h>

#include <memory>
#include <vector>

namespace foundation {

namespace {

constexpr DWORD kMoveNow = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED;
constexpr DWORD kMoveAtRestart = MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT;
constexpr DWORD kDeleteAtRestart = MOVEFILE_DELAY_UNTIL_REBOOT;

struct FindCloser {
  void operator()(HANDLE h) const noexcept { FindClose(h); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(n, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// Dispatches the calling thread's waiting messages, so a long walk keeps the wizard responsive.
void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Windows 9x and Win32s defer work to the restart through WININIT.INI; NT through MoveFileEx.
// Decided by the platform id, never by the order of version numbers.
bool UsesWininit() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return !GetVersionExW(&info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT;
}

// Writes Key = Value into the "Rename" section of WININIT.INI in the Windows folder.
bool WriteWininitRename(const std::wstring& Key, const std::wstring& Value) {
  wchar_t dir[MAX_PATH];
  UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  std::wstring ini(dir, n);
  if (ini.back() == L'\\') ini.pop_back();
  ini += L"\\WININIT.INI";
  return WritePrivateProfileStringW(L"Rename", Key.c_str(), Value.c_str(), ini.c_str()) != 0;
}

bool IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) { return IsFolder(GetFileAttributesW(path.c_str())); }

// Deletes a file after clearing its read-only attribute, which would make the deletion fail.
bool DeleteFileClearingReadOnly(const std::wstring& path, DWORD attributes) {
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  return DeleteFileW(path.c_str()) != 0;
}

bool IsDotEntry(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

std::wstring WithBackslash(std::wstring path) {
  if (path.empty() || path.back() != L'\\') path += L'\\';
  return path;
}

// Empties Dir (with trailing backslash) depth first. A link (reparse point) is removed, never
// entered. The first failure ends the walk: its code goes to Error, replacing an earlier one.
bool EmptyFolder(const std::wstring& Dir, DWORD& Error) {
  WIN32_FIND_DATAW data;
  FindHandle find(FindFirstFileW((Dir + L"*.*").c_str(), &data));
  if (find.get() == INVALID_HANDLE_VALUE) {
    find.release();
    return true;
  }
  do {
    PumpMessages();
    if (IsDotEntry(data.cFileName)) continue;
    std::wstring path = Dir + data.cFileName;
    bool ok;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A failed inner walk leaves the subfolder non-empty; its removal then fails and ends
      // this walk too, with the removal's code.
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) EmptyFolder(path + L'\\', Error);
      ok = RemoveDirectoryW(path.c_str()) != 0;
    } else {
      ok = DeleteFileClearingReadOnly(path, data.dwFileAttributes);
    }
    if (!ok) {
      Error = GetLastError();
      return false;
    }
  } while (FindNextFileW(find.get(), &data));
  return true;
}

// True when the tree below Dir (with trailing backslash) holds a junction or symbolic link.
bool ContainsLink(const std::wstring& Dir) {
  WIN32_FIND_DATAW data;
  FindHandle find(FindFirstFileW((Dir + L"*.*").c_str(), &data));
  if (find.get() == INVALID_HANDLE_VALUE) {
    find.release();
    return false;
  }
  do {
    if (IsDotEntry(data.cFileName)) continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && ContainsLink(Dir + data.cFileName + L'\\'))
      return true;
  } while (FindNextFileW(find.get(), &data));
  return false;
}

bool MoveFileOrDelayW(const std::wstring& NewName, const std::wstring& ExistingName, bool& Delayed) {
  Delayed = false;
  DWORD attributes = GetFileAttributesW(ExistingName.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || IsFolder(attributes)) return false;
  if (UsesWininit()) {
    if (MoveFileW(ExistingName.c_str(), NewName.c_str())) return true;
    Delayed = true;
    return WriteWininitRename(NewName, ExistingName);
  }
  if (MoveFileExW(ExistingName.c_str(), NewName.c_str(), kMoveNow)) return true;
  Delayed = true;
  return MoveFileExW(ExistingName.c_str(), NewName.c_str(), kMoveAtRestart) != 0;
}

}  // namespace

bool DeleteFileOrFolderExW(const std::wstring& Path, bool& Delayed) {
  Delayed = false;
  DWORD attributes = GetFileAttributesW(Path.c_str());
  if (IsFolder(attributes)) {
    if (RemoveDirectoryW(Path.c_str())) return true;
  } else {
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (DeleteFileClearingReadOnly(Path, attributes)) return true;
  }
  Delayed = true;
  if (UsesWininit()) return WriteWininitRename(L"NUL", Path);
  return MoveFileExW(Path.c_str(), nullptr, kDeleteAtRestart) != 0;
}

bool DeleteFileOrFolderW(const std::wstring& Path) {
  bool delayed;
  return DeleteFileOrFolderExW(Path, delayed);
}

bool DeleteFileOrFolderEx(const std::string& Path, bool& Delayed) { return DeleteFileOrFolderExW(Widen(Path), Delayed); }

bool DeleteFileOrFolder(const std::string& Path) {
  bool delayed;
  return DeleteFileOrFolderEx(Path, delayed);
}

bool MoveFileOrDelay(const std::string& NewName, const std::string& ExistingName, bool& Delayed) {
  return MoveFileOrDelayW(Widen(NewName), Widen(ExistingName), Delayed);
}

bool DeleteFolderTreeW(const std::wstring& Path) {
  DWORD error = ERROR_SUCCESS;
  std::wstring dir = WithBackslash(Path);
  std::wstring folder = dir.substr(0, dir.size() - 1);
  // A folder that is itself a link loses only the link.
  DWORD attributes = GetFileAttributesW(folder.c_str());
  bool walked = (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) ||
                EmptyFolder(dir, error);
  if (!RemoveDirectoryW(folder.c_str()) && walked) error = GetLastError();
  // Wine's and older Windows' shell delete follows links into their targets: never hand it a
  // tree that still holds one.
  if (FolderExists(folder) && !ContainsLink(dir)) ShellDeleteW(nullptr, folder, FOF_SILENT | FOF_NOCONFIRMATION);
  bool gone = !FolderExists(folder);
  SetLastError(gone && walked ? ERROR_SUCCESS : error);
  return gone;
}

bool ShellDeleteW(HWND Wnd, const std::wstring& Path, WORD Flags) {
  // The source is a list of names, each ended by a zero, the list by another zero.
  std::vector<wchar_t> from(Path.begin(), Path.end());
  from.push_back(L'\0');
  from.push_back(L'\0');
  SHFILEOPSTRUCTW op{};
  op.hwnd = Wnd;
  op.wFunc = FO_DELETE;
  op.pFrom = from.data();
  op.fFlags = Flags;
  SHFileOperationW(&op);
  return !FolderExists(Path);
}

}  // namespace foundation
