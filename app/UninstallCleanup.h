// The uninstall half of the main form's completion handler: after a successful uninstallation it
// removes what the install scripts do not know of: the help folder and the programs the suite adds
// later, every template of the sensor's pre-boot store, the browser's form-suggest values, the
// suite's caches of the current user and the suite's data file in every user profile.
// Every step is silent: whatever fails, the uninstallation stays successful and the next step runs.
#pragma once
#ifdef _WIN32
#include <string>

#include "app/EnvironmentExpansion.h"

namespace devices {
class TPBABase;
}

namespace app {

// The per-user data file of the suite, below each profile's data subpath.
inline constexpr char kUserDataFileName[] = "BioUser.ud5";

// All six steps in order. InstallDir has no trailing backslash; AppDataSubPath is the per-user
// data subpath with its trailing backslash; PreBootStore (with its device) may be null, and then
// the store is left as it is.
void RunUninstallCleanup(const std::string& InstallDir, const std::string& AppDataSubPath,
                         devices::TPBABase* PreBootStore);

// Steps 1 and 2: the folder "Help" of the install folder with everything in it, then the three
// programs the suite adds there later (deleted at the next restart when they are held open).
void RemoveSuiteAdditions(const std::string& InstallDir);

// Step 3: when the store is usable, reads its status and deletes all of its templates. The
// store's device is closed afterwards whenever it is open, also when the store was not usable.
void ClearPreBootStore(devices::TPBABase& Store);

// Step 4: "yes" for the Internet Explorer values "FormSuggest Passwords" and "FormSuggest PW Ask".
void ResetFormSuggestValues();

// Step 5: the files of the cache folders "FPLaunchCache", "ShortCut" and "Webs" below AppDataDir
// (the user's application-data folder) and "Ysel\Senkora KX5100": every entry whose name has a
// dot and whose attributes include archive or not-content-indexed, not recursive. A cache folder
// reached through a link that leads out of AppDataDir is left alone.
void EmptyCacheFolders(const std::wstring& AppDataDir);

// Step 6: the data file, AppDataSubPath and "BioUser.ud5" below every entry of the profiles
// folder that the registry names (its environment references expanded through Lookup). An entry
// that is itself a link is no profile and is skipped; the data file is deleted only when it really
// lies inside its profile (a link on the way may stay inside, as Vista's "Application Data" does).
void DeleteUserDataFiles(const std::string& AppDataSubPath, const TEnvironmentLookup& Lookup);

// The process's environment variable Name; empty when it is not defined.
std::string ProcessEnvironmentVariable(const std::string& Name);

// True when Base, a backslash and Below (names separated by backslashes) exists and is reached
// without leaving Base: where the system resolves paths (Vista on), the resolved path lies inside
// Base's; before that, no entry of Below is a link. False when the path is missing or cannot be
// resolved.
bool StaysInside(const std::wstring& Base, const std::wstring& Below);

}  // namespace app
#endif
