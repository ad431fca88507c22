#include "app/components/StatusHooks.h"

#include <shellapi.h>
#include <windows.h>

#include "app/FileProtector.h"
#include "app/ProductConstants.h"
#include "app/WindowHelpers.h"
#include "app/components/SuiteScripts.h"
#include "app/components/SuiteWindows.h"
#include "foundation/FileLib.h"
#include "foundation/Handle.h"
#include "foundation/PsLib.h"
#include "foundation/WinLib.h"

namespace app {

namespace {

using engine::smInstalling;
using engine::smUninstalling;

// The longest wait for a program the hooks started or ended.
constexpr DWORD kProcessWaitMs = 30'000;

// Waits until Process has ended or TimeoutMs have passed, dispatching the thread's messages.
void WaitDispatching(HANDLE Process, DWORD TimeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= TimeoutMs) return;
    const DWORD r = MsgWaitForMultipleObjects(1, &Process, FALSE, TimeoutMs - elapsed, QS_ALLINPUT);
    if (r != WAIT_OBJECT_0 + 1) return;  // ended, timed out or failed
    foundation::ProcessMessages();
  }
}

// Closes (or ends the program of) the first top-level window of ClassName, when there is one.
void CloseWindowOfClass(std::string_view ClassName) {
  const std::string name(ClassName);
  if (HWND window = FindWindowA(name.c_str(), nullptr)) CloseAppWindow(window);
}

// Ends the running "VovWzd.exe" and waits for it to be gone, so that its file can be deleted.
void EndVovWzd() {
  const foundation::UniqueHandle process = foundation::FindProcessByName(kVovWzdProcessName);
  if (!process || !TerminateProcess(process.get(), 0)) return;
  WaitForSingleObject(process.get(), kProcessWaitMs);
}

}  // namespace

void FPDriverStatus(int, const std::string&) {}

void CompPtcStatus(engine::TSetup& Setup, int Mode, const std::string& Status) {
  if (Status != kStatusInstallCompPtc) return;
  const foundation::TWin32Version version = Setup.Environment().Version;
  if (Mode == smInstalling && (version == foundation::wvWinVista || version == foundation::wvWinVista64))
    RunRegsvr32(Setup, true, "CompPtc.dll");
  else if (Mode == smUninstalling)
    RunRegsvr32(Setup, false, "CompPtc.dll");
}

void RunRegsvr32(engine::TSetup& Setup, bool Register, const std::string& DllName) {
  try {
    // By full path: a regsvr32.exe in the current folder or on the search path is never run.
    const std::string program = Setup.Environment().SystemDir + "\\regsvr32.exe";
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal plus a temporary.
    std::string parameters = "\"";
    parameters += Setup.GetInstallDir();
    parameters += "\\" + DllName + "\" /s";
    if (!Register) parameters += " /u";
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    // The process handle is asked for, so that the hook can wait for the process. The
    // environment substitution touches the program's path only, never the parameters.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_DOENVSUBST | SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExA(&info)) return;
    const foundation::UniqueHandle process(info.hProcess);
    // Waited for in every mode: uninstalling deletes the library next, and the journal records
    // the line only once the hook returns, so a run cut while regsvr32 still worked registers
    // the library again when it resumes.
    if (process) WaitDispatching(process.get(), kProcessWaitMs);
  } catch (...) {  // a hook fails silently
  }
}

void PwdBankStatus(int Mode, const std::string& Status) {
  if (Mode == smUninstalling && Status == kStatusUninstallPwdBank) CloseWindowOfClass(kPwdBankWindowClass);
}

void FPLaunchStatus(int Mode, const std::string& Status) {
  if (Mode == smUninstalling && Status == kStatusUninstallFPLaunch) CloseWindowOfClass(kFPLaunchWindowClass);
}

void VovSysStatus(engine::TSetup& Setup, int Mode, const std::string& Status) {
  if (Status != kStatusInstallVovSys) return;
  try {
    const std::string target = Setup.GetInstallDir() + "\\" + kCustomResFileName;
    // The one library the program loaded, checked and read its texts from; never overwritten.
    if ((Mode == smInstalling || Setup.Switches().Silent) && !CustomResPath().empty())
      CopyFileW(CustomResPath().c_str(), foundation::AnsiToWide(target).c_str(), TRUE);
    if (Mode != smUninstalling) return;
    for (std::string_view windowClass : kSystemWindowClasses) CloseWindowOfClass(windowClass);
    EndVovWzd();
    if (!DeleteFileA(target.c_str())) {
      bool delayed = false;
      foundation::DeleteFileOrFolderEx(target, delayed);
      if (delayed) Setup.SetReboot(true);
    }
    RemoveAllProtectionEntries();
  } catch (...) {  // a hook fails silently
  }
}

bool FPDriverBeforeInstall() { return true; }

TStatusHook StatusHookOf(const TComponentUnit& Unit) {
  struct TUnitHook {
    const TComponentUnit* Unit;
    TStatusHook Hook;
  };
  static constexpr TUnitHook kHooks[] = {
      {&FPDriverSetupLib,
       [](engine::TSetup&, int Mode, const std::string& Status) { FPDriverStatus(Mode, Status); }},
      {&VovSysSetupLib, VovSysStatus},
      {&CompPtcSetupLib, CompPtcStatus},
      {&PwdBankSetupLib,
       [](engine::TSetup&, int Mode, const std::string& Status) { PwdBankStatus(Mode, Status); }},
      {&FPLaunchSetupLib,
       [](engine::TSetup&, int Mode, const std::string& Status) { FPLaunchStatus(Mode, Status); }},
  };
  for (const TUnitHook& entry : kHooks)
    if (entry.Unit == &Unit) return entry.Hook;
  return nullptr;
}

void RunStatusHooks(engine::TSetup& Setup, const std::string& Status) {
  const int mode = Setup.SetupMode();
  for (const TComponentUnit* unit : SuiteComponents())
    if (const TStatusHook hook = StatusHookOf(*unit)) hook(Setup, mode, Status);
}

}  // namespace app
