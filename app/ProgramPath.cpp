/*
 * Each function takes the running program's path anew from the foundation library and cuts it;
 * nothing is kept here between calls.
 */
#include "app/ProgramPath.h"

#include "foundation/StrLib.h"
#include "foundation/WinLib.h"

namespace app {

std::string ProgramFolder() { return foundation::FolderOfPath(foundation::ProgramPath()); }

std::wstring ProgramFolderW() { return foundation::FolderOfPath(foundation::ProgramPathW()); }

std::string ProgramFileName() {
  return foundation::FileNamePart(foundation::ProgramPath());
}

}  // namespace app
