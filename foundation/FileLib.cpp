#include "foundation/FileLib.h"

#include <shellapi.h>

#include <memory>
#include <vector>

#include "foundation/PatternList.h"
#include "foundation/WinLib.h"

namespace foundation {

bool StopFileSearch = false;

std::wstring AnsiToWide(const std::string& Text) {
  if (Text.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), wide.data(), n);
  return wide;
}

namespace {

bool IsKind(DWORD attributes, bool folder) {
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return folder == ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
}

}  // namespace

bool PathExists(const std::string& Path, bool Folder) {
  return IsKind(GetFileAttributesA(Path.c_str()), Folder);
}
bool PathExists(const std::wstring& Path, bool Folder) {
  return IsKind(GetFileAttributesW(Path.c_str()), Folder);
}

namespace {

constexpr DWORD kMoveNow = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED;
constexpr DWORD kMoveAtRestart = MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT;
constexpr DWORD kDeleteAtRestart = MOVEFILE_DELAY_UNTIL_REBOOT;

struct FindCloser {
  void operator()(HANDLE h) const noexcept { FindClose(h); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;


std::string NarrowToAnsi(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

// The 8-bit and the wide forms of the system's folder enumeration, for the one search below.
struct AnsiFind {
  using String = std::string;
  using Data = WIN32_FIND_DATAA;
  static constexpr const char* kAll = "*.*";
  static HANDLE First(const String& pattern, Data* data) { return FindFirstFileA(pattern.c_str(), data); }
  static bool Next(HANDLE find, Data* data) { return FindNextFileA(find, data) != 0; }
  static std::string MatchName(const char* name) { return name; }
};
struct WideFind {
  using String = std::wstring;
  using Data = WIN32_FIND_DATAW;
  static constexpr const wchar_t* kAll = L"*.*";
  static HANDLE First(const String& pattern, Data* data) { return FindFirstFileW(pattern.c_str(), data); }
  static bool Next(HANDLE find, Data* data) { return FindNextFileW(find, data) != 0; }
  static std::string MatchName(const wchar_t* name) { return NarrowToAnsi(name); }
};

// A name of a dot and at most one more character: "." and "..", but also ".x".
template <class Char>
bool IsShortDotName(const Char* name) {
  return name[0] == '.' && (name[1] == 0 || name[2] == 0);
}

template <class Find>
struct Search {
  std::string_view Mask;
  bool Recursive;
  DWORD Attr;
  const std::function<void(const typename Find::String&)>& OnFolder;
  const std::function<void(typename Find::String, const typename Find::Data&)>& Add;

  // Searches the folder Dir (with trailing backslash); false once StopFileSearch ended it.
  bool Run(const typename Find::String& Dir) {
    if (OnFolder) OnFolder(Dir);
    typename Find::Data data;
    FindHandle find(Find::First(Dir + Find::kAll, &data));
    if (find.get() == INVALID_HANDLE_VALUE) {
      find.release();
      return true;
    }
    do {
      if (StopFileSearch) return false;
      ProcessMessages();  // keeps the wizard responsive during long walks
      if (IsShortDotName(data.cFileName)) continue;
      if ((data.dwFileAttributes & Attr) && MatchesPatternList(Find::MatchName(data.cFileName), Mask, false))
        Add(Dir + data.cFileName, data);
      bool folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
      bool link = data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
      if (Recursive && folder && !link && !Run(Dir + data.cFileName + typename Find::String(1, '\\')))
        return false;
    } while (Find::Next(find.get(), &data));
    return true;
  }
};

template <class Find>
bool RunSearch(typename Find::String Dir, std::string_view Mask, bool Recursive, int Attr,
               const std::function<void(const typename Find::String&)>& OnFolder,
               const std::function<void(typename Find::String, const typename Find::Data&)>& Add) {
  StopFileSearch = false;
  if (Dir.empty() || Dir.back() != '\\') Dir += '\\';
  try {
    Search<Find>{Mask, Recursive, static_cast<DWORD>(Attr), OnFolder, Add}.Run(Dir);
    return true;
  } catch (...) {
    // A failing list or callback ends the search; what was listed stays.
    return false;
  }
}

// Windows 9x and Win32s defer work to the restart through WININIT.INI; NT through MoveFileEx.
bool UsesWininit() { return !IsWindowsNT(); }

// WININIT.INI in the Windows folder; empty when the folder is not known.
std::wstring WininitPath() {
  wchar_t dir[MAX_PATH];
  UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  std::wstring ini(dir, n);
  if (ini.back() == L'\\') ini.pop_back();
  return ini + L"\\WININIT.INI";
}

// Writes Key = Value into the "Rename" section of WININIT.INI in the Windows folder.
bool WriteWininitRename(const std::wstring& Key, const std::wstring& Value) {
  const std::wstring ini = WininitPath();
  return !ini.empty() && WritePrivateProfileStringW(L"Rename", Key.c_str(), Value.c_str(), ini.c_str()) != 0;
}

bool SamePath(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

// Path as a full path, the form in which the system keeps what it is asked to do at restart.
std::wstring FullPath(const std::wstring& path) {
  if (path.empty()) return path;
  std::vector<wchar_t> full(MAX_PATH);
  for (;;) {
    DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;
    if (n < full.size()) return std::wstring(full.data(), n);
    full.resize(n + 1);
  }
}

// Removes the last "Rename" entry of WININIT.INI that moves Existing to New ("NUL" = Existing
// for a deletion). The section allows a key more than once, so it is rewritten whole.
bool CancelWininitRename(const std::wstring& Existing, const std::wstring& New) {
  const std::wstring ini = WininitPath();
  if (ini.empty()) return false;
  std::vector<wchar_t> section(4096);
  DWORD n = 0;
  while ((n = GetPrivateProfileSectionW(L"Rename", section.data(), static_cast<DWORD>(section.size()),
                                        ini.c_str())) == section.size() - 2)
    section.resize(section.size() * 2);
  std::vector<std::wstring> entries;
  for (const wchar_t* entry = section.data(); *entry; entry += wcslen(entry) + 1) entries.emplace_back(entry);
  auto matches = [&](const std::wstring& entry) {
    const std::size_t equals = entry.find(L'=');
    if (equals == std::wstring::npos) return false;
    const std::wstring key = entry.substr(0, equals);
    return (New.empty() ? SamePath(key, L"NUL") : SamePath(FullPath(key), FullPath(New))) &&
           SamePath(FullPath(entry.substr(equals + 1)), FullPath(Existing));
  };
  for (std::size_t i = entries.size(); i-- > 0;) {
    if (!matches(entries[i])) continue;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    if (entries.empty()) return WritePrivateProfileStringW(L"Rename", nullptr, nullptr, ini.c_str()) != 0;
    std::wstring rebuilt;
    for (const std::wstring& e : entries) rebuilt.append(e).push_back(L'\0');
    rebuilt.push_back(L'\0');
    return WritePrivateProfileSectionW(L"Rename", rebuilt.c_str(), ini.c_str()) != 0;
  }
  return true;
}

// Removes the last pair of PendingFileRenameOperations that moves Existing to New (deletes it
// when New is empty). The value is a list of pairs of "\??\" paths, each ended by a zero; the
// target of a deletion is empty, and a target that replaces is marked with a leading "!".
bool CancelPendingRename(const std::wstring& Existing, const std::wstring& New) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return false;
  constexpr const wchar_t* kValue = L"PendingFileRenameOperations";
  DWORD type = 0, size = 0;
  LONG status = RegQueryValueExW(key, kValue, nullptr, &type, nullptr, &size);
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
  if (status == ERROR_SUCCESS)
    status = RegQueryValueExW(key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
  bool ok = status == ERROR_FILE_NOT_FOUND;
  if (status == ERROR_SUCCESS) {
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    const wchar_t* end = data.data() + size / sizeof(wchar_t);
    for (const wchar_t* p = data.data(); p < end && *p;) {
      std::wstring source = p;
      p += source.size() + 1;
      std::wstring target = p < end ? p : L"";
      p += target.size() + 1;
      pairs.emplace_back(std::move(source), std::move(target));
    }
    auto listed = [](std::wstring path) {
      if (!path.empty() && path[0] == L'!') path.erase(0, 1);
      if (path.rfind(L"\\??\\", 0) == 0) path.erase(0, 4);
      return path;
    };
    ok = true;
    for (std::size_t i = pairs.size(); i-- > 0;) {
      if (!SamePath(listed(pairs[i].first), FullPath(PathAtRestart(Existing))) ||
          !SamePath(listed(pairs[i].second), FullPath(PathAtRestart(New))))
        continue;
      pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
      std::wstring rebuilt;
      for (const auto& [source, target] : pairs) rebuilt.append(source).append(1, L'\0').append(target).append(1, L'\0');
      rebuilt.push_back(L'\0');
      ok = pairs.empty() ? RegDeleteValueW(key, kValue) == ERROR_SUCCESS
                         : RegSetValueExW(key, kValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(rebuilt.data()),
                                          static_cast<DWORD>(rebuilt.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
      break;
    }
  }
  RegCloseKey(key);
  return ok;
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
    ProcessMessages();  // keeps the wizard responsive during long walks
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

// Asks the system to move Existing onto New at the next restart (to delete it when New is
// empty). The same operation asked for before is taken out of the list first: several steps may
// ask for one deletion (lines that repeat a folder, a folder removed as the last step), and each
// operation stands in the list once, where the latest request puts it, after everything asked
// for before that request.
bool ScheduleAtRestart(const std::wstring& Existing, const std::wstring& New, DWORD Flags) {
  CancelPendingRename(Existing, New);
  return MoveFileExW(PathAtRestart(Existing).c_str(), New.empty() ? nullptr : PathAtRestart(New).c_str(),
                     Flags) != 0;
}

bool DeleteAtRestartW(const std::wstring& Path) {
  if (UsesWininit()) return WriteWininitRename(L"NUL", Path);
  return ScheduleAtRestart(Path, L"", kDeleteAtRestart);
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
  return ScheduleAtRestart(ExistingName, NewName, kMoveAtRestart);
}

}  // namespace

bool FindFiles(const std::string& Dir, TStringList& List, std::string_view Mask, bool Recursive,
               int Attr, TFindRecords* FindData, const TFolderEvent& OnFolder) {
  std::function<void(std::string, const WIN32_FIND_DATAA&)> add = [&](std::string path,
                                                                      const WIN32_FIND_DATAA& data) {
    if (!FindData) {
      List.Add(std::move(path));
      return;
    }
    FindData->push_back(std::make_unique<TFindRecord>(data));
    List.AddObject(std::move(path), FindData->back().get());
  };
  return RunSearch<AnsiFind>(Dir, Mask, Recursive, Attr, OnFolder, add);
}

bool FindFilesW(const std::wstring& Dir, TWideStrings& List, std::string_view Mask, bool Recursive, int Attr,
                const TFolderEventW& OnFolder) {
  std::function<void(std::wstring, const WIN32_FIND_DATAW&)> add = [&](std::wstring path, const WIN32_FIND_DATAW&) {
    List.push_back(std::move(path));
  };
  return RunSearch<WideFind>(Dir, Mask, Recursive, Attr, OnFolder, add);
}

std::uint64_t GetFolderSize(const std::string& Dir, std::string_view Mask, bool Recursive, int Attr) {
  TStringList list;
  TFindRecords records;
  if (!FindFiles(Dir, list, Mask, Recursive, Attr, &records)) return 0;
  std::uint64_t total = 0;
  for (const auto& record : records)
    total += (static_cast<std::uint64_t>(record->Data.nFileSizeHigh) << 32) | record->Data.nFileSizeLow;
  return total;
}

bool ForceDirectoriesW(const std::wstring& Path) {
  std::wstring path = Path;
  while (path.size() > 1 && path.back() == L'\\') path.pop_back();
  if (path.empty()) return false;
  if (FolderExists(path)) return true;
  size_t slash = path.find_last_of(L'\\');
  // The parent first; a drive root ("C:") or a share has no parent to make.
  if (slash != std::wstring::npos && slash > 0 && path[slash - 1] != L':' && path[slash - 1] != L'\\')
    ForceDirectoriesW(path.substr(0, slash));
  return CreateDirectoryW(path.c_str(), nullptr) || FolderExists(path);
}

bool ForceDirectories(const std::string& Path) { return ForceDirectoriesW(AnsiToWide(Path)); }

int CopyFolderW(const std::wstring& Dest, const std::wstring& Src, const std::wstring& Mask,
                const std::wstring& Exclude, int Attr, const TFolderEventW& OnFolder,
                const TProgressEventW& OnProgress) {
  std::wstring dest = WithBackslash(Dest);
  std::wstring src = WithBackslash(Src);
  TWideStrings entries;
  FindFilesW(src, entries, NarrowToAnsi(Mask), true, Attr, OnFolder);
  std::string exclude = NarrowToAnsi(Exclude);
  int count = 0;
  const std::int64_t total = static_cast<std::int64_t>(entries.size());
  for (std::int64_t number = 1; number <= total; ++number) {
    const std::wstring& entry = entries[number - 1];
    if (OnProgress) OnProgress(entry, number, total);
    if (MatchesPatternList(NarrowToAnsi(entry), exclude, false)) continue;
    std::wstring target = dest + entry.substr(src.size());
    DWORD attributes = GetFileAttributesW(entry.c_str());
    if (IsFolder(attributes)) {
      if (ForceDirectoriesW(target)) SetFileAttributesW(target.c_str(), attributes);
      ++count;
    } else if (CopyFileW(entry.c_str(), target.c_str(), FALSE)) {
      ++count;
    }
  }
  return count;
}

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
  return DeleteAtRestartW(Path);
}

bool DeleteFileOrFolderW(const std::wstring& Path) {
  bool delayed;
  return DeleteFileOrFolderExW(Path, delayed);
}

bool DeleteFileOrFolderEx(const std::string& Path, bool& Delayed) { return DeleteFileOrFolderExW(AnsiToWide(Path), Delayed); }

bool DeleteFileOrFolder(const std::string& Path) {
  bool delayed;
  return DeleteFileOrFolderEx(Path, delayed);
}

bool DeleteFileNow(const std::string& Path) {
  const std::wstring path = AnsiToWide(Path);
  return DeleteFileClearingReadOnly(path, GetFileAttributesW(path.c_str()));
}

bool DeleteAtRestart(const std::string& Path) { return DeleteAtRestartW(AnsiToWide(Path)); }

bool CancelAtRestart(const std::string& ExistingName, const std::string& NewName) {
  const std::wstring existing = AnsiToWide(ExistingName), renamed = AnsiToWide(NewName);
  return UsesWininit() ? CancelWininitRename(existing, renamed) : CancelPendingRename(existing, renamed);
}

bool MoveFileOrDelay(const std::string& NewName, const std::string& ExistingName, bool& Delayed) {
  return MoveFileOrDelayW(AnsiToWide(NewName), AnsiToWide(ExistingName), Delayed);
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
