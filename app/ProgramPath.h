// The running program's folder and file name, as the system reports its path.
#pragma once
#ifdef _WIN32
#include <string>

namespace app {

// The program's folder, without a trailing backslash.
std::string ProgramFolder();
// Its file name ("setup.exe").
std::string ProgramFileName();

}  // namespace app
#endif
