// TScriptEngine: the script language of TSetup as its lines run: the custom and built-in
// macros, one line interpreted and run with its context (TLineContext), the failure report, and
// the operations of the script commands that event handlers call themselves.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <string>

#include "engine/commands/LineContext.h"

namespace engine {

class TSetup;

class TScriptEngine {
 public:
  explicit TScriptEngine(TSetup& Setup) : setup_(Setup) {}

  // Adds a custom macro; false (with ResultCode rcMacroExists, rcMacroTableFull or
  // rcBadMacroName) when refused. Like every step, it leaves the code of its last check
  // (rcBadMacroName) in ResultCode after success too.
  bool SetMacro(const std::string& Name, const std::string& Value);
  // The built-in macro values for this run.
  void SetBuiltInMacros();
  // Interprets one raw script line (CmdID already set) and runs it (TSetup::ExecuteAction).
  TStepResult ExecuteCommand(const std::string& Line);
  // Reports a failed step: log, ResultCode, OnError; then, unless forced, ends the line with
  // foundation::EAbort. For the event handlers, which a command calls in the middle of a step.
  void RaiseError(int Code, const std::string& CommandText);
  // A failed step: the script log's error line, ResultCode and OnError.
  void ReportFailure(int Code, const std::string& CommandText);
  // The raw script line being executed (at CmdID); empty when there is none.
  std::string CurrentLine() const;
  // The context of a line of Command with its Action: the line at CmdID, the run's state and
  // the engine's services (see TLineContext).
  TLineContext LineContext(int Command = scNone, TCommandAction Action = {});

  // --- Operations of the script commands (engine/commands/) ---
  // Starts CmdLine as a RUN line does (engine::RunProgram), ResultCode rcRunWaiting while it
  // waits; false only when the program cannot be started.
  bool RunProgram(const std::string& CmdLine, bool Wait, int Seconds, WORD ShowWindow);
  // Deletes Path, or leaves its deletion to the restart, as an uninstalling copy line does
  // (engine::RemoveFile).
  bool RemoveFile(const std::string& Path, bool NativeSystemFolder = false);

 private:
  TSetup& setup_;
};

}  // namespace engine
#endif
