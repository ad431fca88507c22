// The script language of TSetup (TScriptEngine): macros, one line's interpretation and its
// dispatch to the script commands (engine/commands/) with the line's context, the failure report
// and the script log.
#include "engine/ScriptEngine.h"

#include <string>
#include <utility>

#include "engine/EngineTexts.h"
#include "engine/SetupWizard.h"
#include "engine/ShellFolder.h"
#include "engine/commands/Commands.h"
#include "foundation/DebugLib.h"
#include "foundation/Exception.h"
#include "foundation/PatternList.h"
#include "resources/TextIds.h"

namespace engine {

bool TScriptEngine::SetMacro(const std::string& Name, const std::string& Value) {
  const int code = setup_.Macros().Add(Name, Value);
  // The code of the last check stays, also after success (the name check).
  setup_.SetResultCode(code == rcSuccess ? rcBadMacroName : code);
  return code == rcSuccess;
}

// Mode groups go first, so brackets and semicolons inside a macro's value reach the result as
// plain text, and a macro may stand inside a group.
std::string TSetup::ExpandMacros(const std::string& Line) const {
  return macros_.Expand(ExpandModeGroups(Line, setupMode_));
}

void TScriptEngine::SetBuiltInMacros() {
  using foundation::wvWin95;
  using foundation::wvWin98SE;
  TSetup& setup = setup_;
  const TSetupEnvironment& environment = setup.environment_;
  TMacroTable& macros = setup.Macros();
  auto folder = [&](int csidl) {
    return environment.SpecialFolder ? environment.SpecialFolder(csidl) : std::string();
  };
  const bool win9x = environment.Version >= wvWin95 && environment.Version <= wvWin98SE;
  macros.SetBuiltIn(bmWindows, environment.WindowsDir);
  macros.SetBuiltIn(bmSystem, environment.SystemDir);
  setup.GetInstallDir();
  macros.SetBuiltIn(bmProgramFile, setup.ProgramFilesDir());
  macros.SetBuiltIn(bmCommonPrograms, folder(win9x ? kCsidlPrograms : kCsidlCommonPrograms));
  macros.SetBuiltIn(bmUserPrograms, folder(kCsidlPrograms));
  macros.SetBuiltIn(bmDesktop, folder(kCsidlDesktop));
  macros.SetBuiltIn(bmProductFolder, setup.ProductFolder());
  macros.SetBuiltIn(bmVersion, setup.ProductVersion());
  macros.SetBuiltIn(bmStartService, LoadEngineText(IDS_STARTING_SERVICE) + "...");
  macros.SetBuiltIn(bmStopService, LoadEngineText(IDS_STOPPING_SERVICE));
  macros.SetBuiltIn(bmUninstall, LoadEngineText(IDS_UNINSTALLING));
  const std::string& name = setup.ProductDisplayName();
  macros.SetBuiltIn(bmDisplayName, setup.nameSuffix_.empty() ? name : name + " " + setup.nameSuffix_);
}

std::string TSetup::ScriptLogPath() { return GetInstallDir() + "Log.txt"; }

TStepResult TScriptEngine::ExecuteCommand(const std::string& Line) {
  return setup_.ExecuteAction(InterpretScriptLine(Line));
}

TStepResult TSetup::ExecuteAction(const TScriptAction& Action) {
  if (switches_.LogLevel >= llLines) {
    // Set for every line: a changed install folder moves the log.
    foundation::SetDebugFileName(ScriptLogPath());
    foundation::WriteDebugStr(Action.Line);
  }
  const TScriptLine line = Action.In(setupMode_ == smUpgrading);
  if (line.TooShort || line.PrefixSkip) return {};
  if (line.HasPrefix) {
    if (!foundation::MatchesPatternList(InstalledVersion(), line.PrefixPatterns, false)) return {};
    // Undoing an upgrade line runs it in the partner mode; mode 4 has none.
    const int mode = RollbackState() != rsNone ? PartnerMode(line.PrefixMode) : line.PrefixMode;
    if (SetupModeName(mode).empty()) return {};
    SetMode(mode);
  }
  if (!ConditionHolds(line, environment_.Version)) return {};
  SetResultCode(rcInProgress);
  TLineContext context = script_.LineContext(line.Command, Action.Action);
  context.Line = Action.Line;
  TStepResult result = RunCommand(context);
  // A failure was reported with its code already; a code the line leaves otherwise is set here.
  if (result.Code != rcInProgress) SetResultCode(result.Code);
  return result;
}

TLineContext TScriptEngine::LineContext(int Command, TCommandAction Action) {
  TSetup& setup = setup_;
  TLineContext line(setup.macros_, setup.package_, *setup.progress_);
  line.Command = Command;
  line.CmdID = setup.CmdID();
  line.Line = CurrentLine();
  line.Action = std::move(Action);
  line.Mode = setup.SetupMode();
  line.Force = setup.Switches().Force;
  line.Rollback = setup.RollbackState();
  line.Compressed = setup.Settings.Compressed;
  line.SystemDir = setup.Environment().SystemDir;
  line.TempDir = setup.TempDir();
  line.Product = setup.Settings.ProductName;
  line.Version = setup.ProductVersion();
  line.LineKey = setup.LineJournalKey();
  line.Scope = setup.LineScope(setup.ProductVersion(), JournalValueName(setup.CmdID()));
  line.OnIgnoredNote = [&setup](const std::string& Note, const std::string& Text) {
    setup.LogIgnoredNote(Note, Text);
  };
  if (setup.lines_.Current()) line.ShareNotes(setup.lines_.Current());
  const TSetupEvents& events = setup.Events;
  line.Events = {&setup,
                 &events.OnAfterDelete,
                 &events.OnAfterCopy,
                 &events.OnBeforeCopy,
                 &events.OnAfterRun,
                 &events.OnBeforeRun,
                 &events.OnGetStatus};
  line.ReportFailure = [this](int Code, const std::string& Text) { ReportFailure(Code, Text); };
  line.ShowCode = [&setup](int Code) {
    const int shown = setup.ResultCode();
    setup.SetResultCode(Code);
    return shown;
  };
  line.LogDetail = [&setup](int Command, const std::string& Text) {
    if (setup.Switches().LogLevel != llDetails) return;
    foundation::SetDebugFileName(setup.ScriptLogPath());
    foundation::WriteDebugStr("iCmd = " + std::to_string(Command) +
                              ", SetupMode = " + std::to_string(setup.SetupMode()) + ", Cmd = " + Text);
  };
  line.RestartNeeded = [&setup] { setup.SetReboot(true); };
  line.Ask = setup.environment_.AskYesNoCancel;
  return line;
}

void TScriptEngine::ReportFailure(int Code, const std::string& CommandText) {
  TSetup& setup = setup_;
  if (setup.Switches().LogLevel >= llLines) {
    foundation::SetDebugFileName(setup.ScriptLogPath());
    foundation::WriteDebugStr("ErrorEvent: " + std::to_string(Code) + "-" + CommandText);
  }
  setup.SetResultCode(Code);
  if (setup.Events.OnError) setup.Events.OnError(&setup, setup.CmdID(), setup.SetupMode(), Code);
}

void TScriptEngine::RaiseError(int Code, const std::string& CommandText) {
  ReportFailure(Code, CommandText);
  if (!setup_.Switches().Force) throw foundation::EAbort();
}

std::string TScriptEngine::CurrentLine() const {
  const TSetup& setup = setup_;
  const std::vector<std::string>& lines = setup.ScriptLines();
  if (setup.CmdID() < 0 || static_cast<std::size_t>(setup.CmdID()) >= lines.size()) return {};
  return lines[static_cast<std::size_t>(setup.CmdID())];
}

bool TScriptEngine::RunProgram(const std::string& CmdLine, bool Wait, int Seconds, WORD ShowWindow) {
  return engine::RunProgram(LineContext(), CmdLine, Wait, Seconds, ShowWindow) != TProgramRun::NotStarted;
}

bool TScriptEngine::RemoveFile(const std::string& Path, bool NativeSystemFolder) {
  return engine::RemoveFile(LineContext(), Path, NativeSystemFolder);
}

}  // namespace engine
