// The installer engine's result codes: the value of TSetup's ResultCode, the code that OnError
// reports and the exit code of a silent run. 0 is success; each kind of failure has its own
// negative code. The values are fixed: callers and scripts of other programs compare them.
#pragma once

namespace engine {

enum TResultCode : int {
  rcSuccess = 0,
  // A package file cannot be copied: the source of a CPY or DLL line is not registered, the
  // file cannot be written or moved, the overwrite question was cancelled, or the package data
  // file cannot be copied into the install folder.
  rcCopyFailed = -100,
  rcRunFailed = -101,          // the program of a RUN or XRN line cannot be started
  rcRunWaiting = -102,         // a RUN or XRN line is waiting for its program
  rcInProgress = -103,         // a run or a line is in progress; a failure without a code of its own leaves it
  rcNoServiceManager = -104,   // an SVC line cannot open the service control manager
  // -105 has two meanings, as callers of the engine know it: an SVC line cannot create, open or
  // delete its service (or its numbers are not integers), and SetMacro received a malformed name.
  rcServiceFailed = -105,
  rcBadMacroName = -105,
  // OnBeforeExecute refused the run, or the run was rolled back; also a run whose windows
  // cannot be made.
  rcNotRun = -106,
  rcMacroExists = -107,        // SetMacro: the name is in the table already
  // -108 has two meanings, as callers of the engine know it: SetMacro found the table full, and the
  // install folder's drive has not enough free space.
  rcMacroTableFull = -108,
  rcDiskFull = -108,
  rcProgramCopyFailed = -109,  // the setup program cannot be opened, read or copied into the install folder
  rcRegistryFailed = -110,     // a registry line names no known root key, or its operation failed
  rcShortcutFailed = -111,     // an SCT line cannot create its shortcut
  rcLoaderFailed = -112,       // the loader's own code; it never becomes the ResultCode
  rcUnsupportedOS = -113,      // the Windows version is not in AcceptOS
  rcVersionInstalled = -114,   // an installed version blocks the installation
  rcNoInstallFolder = -115,    // the install folder does not exist (uninstalling, upgrading, repairing)
  rcRestartPending = -116,     // a restart from an earlier run is pending
};

}  // namespace engine
