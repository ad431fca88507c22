// File helpers: deleting and moving files with a fallback to the next restart of Windows,
// folder-tree deletion, and folder search, copy and size.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <string>

namespace foundation {

// Deletes a file or an empty folder. When that fails now, schedules the deletion for the next
// restart and sets Delayed. True when the path is gone, was never there, or its deletion was
// scheduled. A read-only file loses its read-only attribute first.
bool DeleteFileOrFolderEx(const std::string& Path, bool& Delayed);
bool DeleteFileOrFolder(const std::string& Path);
bool DeleteFileOrFolderExW(const std::wstring& Path, bool& Delayed);
bool DeleteFileOrFolderW(const std::wstring& Path);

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
