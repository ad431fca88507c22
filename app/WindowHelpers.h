// Closing or ending the programs whose files an uninstallation removes.
#pragma once
#ifdef _WIN32
#include <windows.h>

namespace app {

// Asks a window of the well-known programs that hold documents open (Word, Explorer, Outlook
// Express, ...; the class name compared in upper case) to close, by a posted WM_CLOSE and a 10 ms
// pause without checking that it closed; ends the process that owns any other window. True
// unless an exception interrupted the steps.
bool CloseAppWindow(HWND Window);

// Ends the process ProcessId with exit code 0; a process that cannot be opened or ended is left
// running, silently.
void KillProcessById(DWORD ProcessId);

}  // namespace app
#endif
