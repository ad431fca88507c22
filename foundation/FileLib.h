// File helpers: deleting and moving files with a fallback to the next restart of Windows,
// folder-tree deletion, and folder search, copy and size.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/StringList.h"

namespace foundation {

// The 8-bit text in the system's code page as a wide text, as the 8-bit file functions read it.
std::wstring AnsiToWide(const std::string& Text);

// Path names an existing folder (Folder) or an existing file that is no folder (not Folder).
bool PathExists(const std::string& Path, bool Folder);
bool PathExists(const std::wstring& Path, bool Folder);

// ---- Folder search, copy and size ----

// Set to end a running search before its next entry (from a message handler or callback); every
// search clears it when it begins. User-interface thread only.
extern bool StopFileSearch;

// A copy of the system's find record of a listed entry.
struct TFindRecord : TObject {
  explicit TFindRecord(const WIN32_FIND_DATAA& data) : Data(data) {}
  WIN32_FIND_DATAA Data;
};
using TFindRecords = std::vector<std::unique_ptr<TFindRecord>>;
using TWideStrings = std::vector<std::wstring>;

using TFolderEvent = std::function<void(const std::string& Folder)>;
using TFolderEventW = std::function<void(const std::wstring& Folder)>;
using TProgressEventW = std::function<void(const std::wstring& Entry, std::int64_t Number, std::int64_t Count)>;

// Appends to List every entry of Dir (and of its subfolders when Recursive) whose attributes
// share a bit with Attr and whose name matches the pattern list Mask (ignoring case), as the
// folder path with trailing backslash plus the name; a folder comes before what is found in it.
// Names of a dot and at most one more character are skipped. With FindData, each item's object
// is a copy of its find record, owned by FindData. OnFolder gets every folder entered, the top
// first. Waiting messages are dispatched before every entry. Links (junctions, symbolic links)
// are listed but never entered. False when an exception of the list or a callback ended the search.
bool FindFiles(const std::string& Dir, TStringList& List, std::string_view Mask, bool Recursive,
               int Attr, TFindRecords* FindData = nullptr, const TFolderEvent& OnFolder = nullptr);
// The same with wide names; the names are matched in the system's 8-bit code page.
bool FindFilesW(const std::wstring& Dir, TWideStrings& List, std::string_view Mask, bool Recursive, int Attr,
                const TFolderEventW& OnFolder = nullptr);

// Total size in bytes of what FindFiles lists; 0 when the search fails.
std::uint64_t GetFolderSize(const std::string& Dir, std::string_view Mask, bool Recursive, int Attr);

// Copies the tree Src into Dest: every entry that FindFilesW lists with Mask and Attr, except
// those whose full path matches the pattern list Exclude. Folders are created with their
// parents and get their source's attributes; files replace existing ones. Returns the number of
// folders handled plus the number of files copied.
int CopyFolderW(const std::wstring& Dest, const std::wstring& Src, const std::wstring& Mask,
                const std::wstring& Exclude, int Attr, const TFolderEventW& OnFolder = nullptr,
                const TProgressEventW& OnProgress = nullptr);

// Creates a folder with all missing parent folders; true when it exists afterwards.
bool ForceDirectoriesW(const std::wstring& Path);
bool ForceDirectories(const std::string& Path);

// ---- Deleting and moving ----

// Deletes a file or an empty folder. When that fails now, schedules the deletion for the next
// restart and sets Delayed. True when the path is gone, was never there, or its deletion was
// scheduled. A read-only file loses its read-only attribute first.
bool DeleteFileOrFolderEx(const std::string& Path, bool& Delayed);
bool DeleteFileOrFolder(const std::string& Path);
bool DeleteFileOrFolderExW(const std::wstring& Path, bool& Delayed);
bool DeleteFileOrFolderW(const std::wstring& Path);

// Deletes the file Path now, clearing its read-only attribute first; no fallback to the restart.
// True when it was deleted.
bool DeleteFileNow(const std::string& Path);

// Schedules the deletion of Path for the next restart, whether or not it exists now (it may be
// moved there by an operation scheduled before). True when scheduled.
bool DeleteAtRestart(const std::string& Path);

// Takes back the last operation scheduled for the next restart that moves ExistingName onto
// NewName, or deletes ExistingName when NewName is empty (the entry of PendingFileRenameOperations,
// or of WININIT.INI on Windows 9x). True when no such operation is left, also when there was
// none; false when the list could not be read or written.
bool CancelAtRestart(const std::string& ExistingName, const std::string& NewName);

// Moves ExistingName onto NewName (replacing it on NT, copying across volumes). When that fails
// now, schedules the move for the next restart and sets Delayed. True when the file was moved or
// its move was scheduled; false when ExistingName names no file.
bool MoveFileOrDelay(const std::string& NewName, const std::string& ExistingName, bool& Delayed);

// Deletes a folder with everything in it, depth first, falling back on the shell's delete. The
// walk never enters a junction or symbolic link (it removes the link itself), and the shell is
// not asked while such a link remains in the tree. True when the folder no longer exists; after
// a failed step the thread's last error is the code of the last failure.
bool DeleteFolderTreeW(const std::wstring& Path);

// Runs the shell's delete operation on Path with the given FOF_ flags. True when no folder of
// that name exists afterwards, whatever the shell reported.
bool ShellDeleteW(HWND Wnd, const std::wstring& Path, WORD Flags);

}  // namespace foundation
#endif
