// The registration of a component installer unit: it sets the unit's macros in order (a name that
// an earlier unit set keeps its first value) and registers the unit's script and file table with
// the installer. The main form registers the units of SuiteComponents() in their order.
#pragma once
#ifdef _WIN32
#include <string>

#include "app/components/SuiteScripts.h"
#include "engine/SetupWizard.h"

namespace app {

// The result is the registration's: false when one of the unit's file names is registered already.
bool RegisterComponentUnit(engine::TSetup& Setup, const TComponentUnit& Unit);

// The value a unit's macro takes in this process (texts from the program's string table, the
// product constants, the running program's file name, the help file of the user's language, the
// system folder).
std::string UnitMacroValue(const TUnitMacro& Macro);

}  // namespace app
#endif
