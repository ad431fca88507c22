// The running program's own path, as the system reports it.
#pragma once
#ifdef _WIN32
#include <string>

namespace app {

// The program's full path; empty when the system cannot tell it.
std::string ProgramPath();
// Its folder, without a trailing backslash.
std::string ProgramFolder();
// Its file name ("setup.exe").
std::string ProgramFileName();

}  // namespace app
#endif
