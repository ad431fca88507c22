/*
 * Splits the path reported by foundation::ProgramPath at its last backslash.
 */
#include "app/ProgramPath.h"

#include "foundation/StrLib.h"
#include "foundation/WinLib.h"

namespace app {

std::string ProgramFolder() {
  const std::string program = foundation::ProgramPath();
  const std::size_t slash = program.rfind('\\');
  // "C:\Kit\setup.exe" gives "C:\Kit"; without a backslash the folder is empty.
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

std::string ProgramFileName() {
  return foundation::FileNamePart(foundation::ProgramPath());
}

}  // namespace app
