// The registration operations of the ten component installer units. Each sets its unit's macros
// in order (a name that an earlier unit set keeps its first value) and registers the unit's script
// and file table with the installer; the result is the registration's (false when a file name is
// registered already). The main form calls them in the order of SuiteComponents().
#pragma once
#ifdef _WIN32
#include <string>

#include "app/components/SuiteScripts.h"
#include "engine/SetupWizard.h"

namespace app {

bool RegisterFPDriverComponent(engine::TSetup& Setup);
bool RegisterVovSysComponent(engine::TSetup& Setup);
bool RegisterVovSysComponent2(engine::TSetup& Setup);
bool RegisterCompPtcComponent(engine::TSetup& Setup);
bool RegisterPwdBankComponent(engine::TSetup& Setup);
bool RegisterFPLaunchComponent(engine::TSetup& Setup);
bool RegisterHelpComponent(engine::TSetup& Setup);
bool RegisterHelpComponent2(engine::TSetup& Setup);
bool RegisterSKAPIComponent(engine::TSetup& Setup);
bool RegisterTPMComponent(engine::TSetup& Setup);

// The value a unit's macro takes in this process (texts from the program's string table, the
// product constants, the running program's file name, the help file of the user's language, the
// system folder).
std::string UnitMacroValue(const TUnitMacro& Macro);

}  // namespace app
#endif
