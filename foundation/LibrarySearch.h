// Library loading that cannot be redirected by files planted beside the program.
#pragma once
#ifdef _WIN32
#include <windows.h>
#include <string>

namespace foundation {

// The system calls that narrow the library search, looked up at run time in kernel32: a member
// is null where the system lacks the call (SetDefaultDllDirectories before Windows 8 without
// its update, SetDllDirectoryW before XP SP1). Replaceable by tests, so that the fallback of a
// system without SetDefaultDllDirectories runs on any system.
struct LibrarySearchCalls {
  BOOL(WINAPI* SetDefaultDllDirectories)(DWORD DirectoryFlags);
  BOOL(WINAPI* SetDllDirectoryW)(LPCWSTR PathName);
};
// The table in use; tests assign their own entries and restore it afterwards.
LibrarySearchCalls& LibrarySearchApi();
LibrarySearchCalls SystemLibrarySearchCalls();

// Narrows the process's library search to the system folder. The first act of every program:
// setup programs run from download folders, where a planted library would otherwise be found
// before the system's. Uses SetDefaultDllDirectories where the system has it, else
// SetDllDirectoryW with the system folder, which takes the current folder out of the search
// (both through LibrarySearchApi; Windows 2000 has neither). Then maps, by
// full path, the system libraries that system code loads later by bare name (the theme library).
void NarrowLibrarySearch();

// The system folder ("C:\Windows\system32" or its WOW64 view), without a trailing backslash.
std::wstring SystemFolder();

// Loads a system library by its full path in the system folder; nullptr when it is not there.
HMODULE LoadSystemLibrary(const wchar_t* fileName);

// Loads a library as a data file (no code of it runs): for string and bitmap resources only.
HMODULE LoadLibraryAsData(const std::wstring& fullPath);

}  // namespace foundation
#endif
