// Library loading that cannot be redirected by files planted beside the program.
#pragma once
#ifdef _WIN32
#include <windows.h>
#include <string>

namespace foundation {

// Narrows the process's library search to the system folder. The first act of every program:
// setup programs run from download folders, where a planted library would otherwise be found
// before the system's. Uses SetDefaultDllDirectories where the system has it, else
// SetDllDirectoryW(L"") (both looked up at run time; Windows 2000 has neither). Then maps, by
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
