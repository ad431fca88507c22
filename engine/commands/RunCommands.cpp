// The run and service commands: RUN and XRN start a program and wait for it; SVC creates or
// opens a service and deletes it when uninstalling. With the program starter they are built
// from, which the engine's surface offers too (TSetup::RunProgram).
#include <windows.h>

#include <memory>

#include "engine/commands/Commands.h"
#include "foundation/Handle.h"
#include "foundation/RegLib.h"
#include "foundation/StrLib.h"
#include "foundation/WinLib.h"

namespace engine {

namespace {

struct ServiceHandleCloser {
  void operator()(SC_HANDLE h) const noexcept { CloseServiceHandle(h); }
};
using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, ServiceHandleCloser>;

// The service step of an SVC line's expanded text. Code: the code the step leaves, whether it
// succeeds or not: rcNoServiceManager until the manager is open, rcServiceFailed after.
bool ApplyService(const TLineContext& Line, const std::string& Text, int& Code) {
  if (Line.Mode == smRepairing || Text.empty()) return true;
  Code = rcNoServiceManager;
  ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) return false;
  auto item = [&](int i) { return foundation::GetItem(i, Text, ','); };
  const std::string name = item(1), display = item(2), program = item(6), group = item(7);
  Code = rcServiceFailed;
  int type, start, errorControl, tag;
  if (!TryStrToInt(item(3), type) || !TryStrToInt(item(4), start) || !TryStrToInt(item(5), errorControl) ||
      !TryStrToInt(item(8), tag))
    return false;
  const bool installing = Line.Mode == smInstalling, uninstalling = Line.Mode == smUninstalling;
  // Another product still uses the program.
  if ((installing || uninstalling) &&
      foundation::ReadRegInteger(HKEY_LOCAL_MACHINE, kSharedDllsKey, program, 0) > 1)
    return true;
  ServiceHandle service;
  if (installing) {
    DWORD tagId = static_cast<DWORD>(tag);
    service.reset(CreateServiceA(manager.get(), name.c_str(), display.c_str(), SERVICE_ALL_ACCESS,
                                 static_cast<DWORD>(type), static_cast<DWORD>(start),
                                 static_cast<DWORD>(errorControl), program.c_str(), group.c_str(), &tagId,
                                 nullptr, nullptr, nullptr));
  }
  if (!service) service.reset(OpenServiceA(manager.get(), name.c_str(), SERVICE_ALL_ACCESS));
  if (!service) return false;
  // Marked for deletion without being stopped first.
  if (uninstalling && !DeleteService(service.get())) return false;
  return true;
}

}  // namespace

TStepResult TCommands::Run(TLineContext& Line) const {
  TRunItems items = RunItems(Line.Expand(Line.As<TRunAction>().Text));
  std::string& cmd = items.CmdLine;
  bool canExec = true;
  Fire(Line.Events.OnBeforeRun, Line.Events.Sender, Line.CmdID, cmd, canExec);
  if (!canExec) return {};
  Line.Detail(cmd);
  switch (RunProgram(Line, cmd, items.Seconds != 0, items.Seconds, static_cast<WORD>(items.ShowWindow))) {
    case TProgramRun::NotStarted:
      return Line.Fail(rcRunFailed);
    case TProgramRun::OutlivedWait:
      return {rcRunWaiting, {}, false};
    case TProgramRun::Ended:
      break;
  }
  return {};
}

TProgramRun RunProgram(const TLineContext& Line, const std::string& CmdLine, bool Wait, int Seconds,
                       WORD ShowWindow) {
  if (CmdLine.empty()) return TProgramRun::Ended;
  std::string cmd = WithProgramInSystemFolder(CmdLine, Line.SystemDir);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = ShowWindow;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                      &startup, &info))
    return TProgramRun::NotStarted;
  foundation::UniqueHandle process(info.hProcess), thread(info.hThread);
  if (Wait) {
    const int before = Line.ShowCode ? Line.ShowCode(rcRunWaiting) : rcInProgress;
    // Seconds above 0: a full second of waiting for each; otherwise until the program ends.
    for (int left = Seconds;;) {
      foundation::ProcessMessages();
      if (WaitForSingleObject(process.get(), 1000) != WAIT_TIMEOUT) break;
      if (left > 0 && --left == 0) return TProgramRun::OutlivedWait;
    }
    if (Line.ShowCode) Line.ShowCode(before);
  }
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process.get(), &code);
  Fire(Line.Events.OnAfterRun, Line.Events.Sender, Line.CmdID, CmdLine, static_cast<int>(code));
  return TProgramRun::Ended;
}

TStepResult TCommands::Service(TLineContext& Line) const {
  const std::string& text = Line.As<TServiceAction>().Text;
  Line.Detail(text);
  int code = rcInProgress;
  if (!ApplyService(Line, Line.Expand(text), code)) return Line.Fail(code);
  return {code, {}, false};
}

}  // namespace engine
