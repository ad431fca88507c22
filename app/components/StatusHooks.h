// The component units' status hooks: the main form hands every "STS:" line of the scripts to the
// hooks of the units that have one, in the units' order, with the installer's mode and the status
// text (compared exactly); each acts only on its own text, in the modes given, so no hook sees
// another's work. Every failure inside a hook is silent: the script run goes on. The units keep
// no state.
#pragma once
#ifdef _WIN32
#include <string>

#include "app/components/SuiteScripts.h"
#include "engine/SetupWizard.h"

namespace app {

// A unit's status hook, called with the installer, its mode and a status line's text.
using TStatusHook = void (*)(engine::TSetup& Setup, int Mode, const std::string& Status);

// The status hook of Unit; nullptr for a unit without one (five of the ten have one).
TStatusHook StatusHookOf(const TComponentUnit& Unit);

// Hands Status to the hook of each unit of SuiteComponents() that has one, in their order, with
// the installer's mode.
void RunStatusHooks(engine::TSetup& Setup, const std::string& Status);

// The driver unit's hook: acts on nothing, not even its own "{INSTALLDrivers}".
void FPDriverStatus(int Mode, const std::string& Status);

// "{INSTALLCompPtc}": installing on Windows Vista (32- or 64-bit) registers the logon library
// "CompPtc.dll" of the install folder; uninstalling unregisters it before the script deletes it.
void CompPtcStatus(engine::TSetup& Setup, int Mode, const std::string& Status);

// "{UNINSTALLPwdBankFPAP}" when uninstalling: the password bank's window is closed (its program
// ended) before its files are deleted.
void PwdBankStatus(int Mode, const std::string& Status);

// "{UNINSTALLFPLaunch}" when uninstalling: the launcher's window is closed (its program ended).
void FPLaunchStatus(int Mode, const std::string& Status);

// "{INSTALLVovSys}": installing, or any silent run, copies the "CustomRes.dll" the program loaded
// into the install folder unless one is there already; uninstalling closes the system unit's five
// programs, ends "VovWzd.exe", deletes the install folder's "CustomRes.dll" (at the next restart
// when it cannot go now, which asks for the restart) and removes every file-protection entry.
void VovSysStatus(engine::TSetup& Setup, int Mode, const std::string& Status);

// Asked by the main form before an installation; always true.
bool FPDriverBeforeInstall();

// Runs the system folder's regsvr32 hidden and without error boxes on the install folder's
// DllName, registering it or (Register false) unregistering it, and waits, dispatching messages,
// until regsvr32 has ended (at most 30 s): the library is unregistered before the script deletes
// it, and registered before its line counts as done.
void RunRegsvr32(engine::TSetup& Setup, bool Register, const std::string& DllName);

}  // namespace app
#endif
