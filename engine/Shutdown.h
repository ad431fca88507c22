// TShutdown: logs off, shuts down, restarts, powers off, suspends or hibernates Windows.
#pragma once
#include <windows.h>

#include <string>

#include "classlib/Component.h"
#include "foundation/EnumSet.h"

namespace engine {

enum class TShOs { shWin95, shWinNT };
enum TShutdownOption { shoForce, shoLogoff, shoPoweroff, shoReboot, shoShutdown, shoSuspend,
                       shoHibernate };

using TShutdownOptions = foundation::TEnumSet<TShutdownOption>;

// The system calls that end a session. Production binds the real functions; tests replace
// them, so that no test ever restarts, logs off or powers down the machine it runs on.
struct ShutdownCalls {
  BOOL(WINAPI* OpenProcessToken)(HANDLE process, DWORD access, PHANDLE token);
  BOOL(WINAPI* LookupPrivilegeValueA)(LPCSTR system, LPCSTR name, PLUID luid);
  BOOL(WINAPI* AdjustTokenPrivileges)(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES state,
                                      DWORD length, PTOKEN_PRIVILEGES previous, PDWORD returned);
  BOOL(WINAPI* CloseHandle)(HANDLE handle);
  BOOL(WINAPI* InitiateSystemShutdownA)(LPSTR machine, LPSTR message, DWORD timeout,
                                        BOOL forceAppsClosed, BOOL rebootAfterShutdown);
  BOOL(WINAPI* SetSystemPowerState)(BOOL suspend, BOOL force);
  BOOL(WINAPI* ExitWindowsEx)(UINT flags, DWORD reason);
  void(WINAPI* PostQuitMessage)(int exitCode);
  // The Windows 9x delay box: modal, with the message; an Abort button only when allowAbort.
  // Returns when the user answered Abort (true) or the box was closed otherwise.
  bool (*ShowDelayBox)(const std::string& message, bool allowAbort);
};
// The table in use; tests assign their own entries and restore it afterwards.
ShutdownCalls& ShutdownApi();
// The table bound to the real system functions.
ShutdownCalls SystemShutdownCalls();

class TShutdown : public classlib::TComponent {
 public:
  explicit TShutdown(classlib::TComponent* owner);
  ~TShutdown() override;

  TShOs OperatingSystem = TShOs::shWinNT;
  TShutdownOptions Options;
  std::string NTMachineName;
  std::string MessageString;
  int TimeOut = 0;
  bool AllowAbort = false;

  // Sets OperatingSystem (and, on NT, NTMachineName) for the running system. 9x or NT is
  // decided by the platform id: version order would take an unknown NT version for Windows 95.
  void UseRunningSystem();
  // Makes the calls that Options ask for; true when the shutdown privilege was obtained
  // (always true for the Windows 9x family).
  bool Execute();
  // ExitWindowsEx with the flags of the last Execute; also the delay timer's tick.
  void ExitWindowsNow();
  UINT ExitFlags() const { return exitFlags_; }

 private:
  void ExecuteWin95();
  bool ExecuteWinNT();
  static void CALLBACK TimerTick(HWND, UINT, UINT_PTR id, DWORD);

  UINT_PTR shutdownTimer_ = 0;
  UINT exitFlags_ = 0;
};

}  // namespace engine
