// The running program's folder and file name, as the system reports its path.
#pragma once
#ifdef _WIN32
#include <string>

namespace app {

// The program's folder, without a trailing backslash. In ANSI characters: where the folder's name
// lies outside the ANSI code page, it holds "?" and names no folder.
std::string ProgramFolder();
// The same in wide characters, as the file system names it: the program's own files beside it
// ("CustomRes.dll", "doc") are opened through this one.
std::wstring ProgramFolderW();
// Its file name ("setup.exe").
std::string ProgramFileName();

}  // namespace app
#endif
