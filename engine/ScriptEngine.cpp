// The script language of TSetup: macros, one line's interpretation and its dispatch to the
// script commands (engine/commands/) with the line's context, the failure report and the
// script log.
#include <string>
#include <utility>

#include "foundation/Exception.h"
#include "engine/EngineTexts.h"
#include "engine/ShellFolder.h"
#include "engine/SetupWizard.h"
#include "engine/commands/Commands.h"
#include "foundation/DebugLib.h"
#include "foundation/PatternList.h"
#include "resources/TextIds.h"

namespace engine {

bool TSetup::SetMacro(const std::string& Name, const std::string& Value) {
  const int code = macros_.Add(Name, Value);
  // The code of the last check stays, also after success (the name check).
  ResultCode = code == rcSuccess ? rcBadMacroName : code;
  return code == rcSuccess;
}

std::string TSetup::ExpandMacros(const std::string& Line) const {
  return macros_.Expand(ExpandModeGroups(Line, setupMode_));
}

void TSetup::SetBuiltInMacros() {
  using foundation::wvWin95;
  using foundation::wvWin98SE;
  auto folder = [this](int csidl) { return environment_.SpecialFolder ? environment_.SpecialFolder(csidl) : std::string(); };
  const bool win9x = environment_.Version >= wvWin95 && environment_.Version <= wvWin98SE;
  macros_.SetBuiltIn(bmWindows, environment_.WindowsDir);
  macros_.SetBuiltIn(bmSystem, environment_.SystemDir);
  GetInstallDir();
  macros_.SetBuiltIn(bmProgramFile, programFilesDir_);
  macros_.SetBuiltIn(bmCommonPrograms, folder(win9x ? kCsidlPrograms : kCsidlCommonPrograms));
  macros_.SetBuiltIn(bmUserPrograms, folder(kCsidlPrograms));
  macros_.SetBuiltIn(bmDesktop, folder(kCsidlDesktop));
  macros_.SetBuiltIn(bmProductFolder, productFolder_);
  macros_.SetBuiltIn(bmVersion, productVersion_);
  macros_.SetBuiltIn(bmStartService, LoadEngineText(IDS_STARTING_SERVICE) + "...");
  macros_.SetBuiltIn(bmStopService, LoadEngineText(IDS_STOPPING_SERVICE));
  macros_.SetBuiltIn(bmUninstall, LoadEngineText(IDS_UNINSTALLING));
  macros_.SetBuiltIn(bmDisplayName, nameSuffix_.empty() ? productDisplayName_ : productDisplayName_ + " " + nameSuffix_);
}

std::string TSetup::ScriptLogPath() { return GetInstallDir() + "Log.txt"; }

TStepResult TSetup::ExecuteCommand(const std::string& Line) { return ExecuteAction(InterpretScriptLine(Line)); }

TStepResult TSetup::ExecuteAction(const TScriptAction& Action) {
  if (logLevel_ >= llLines) {
    // Set for every line: a changed install folder moves the log.
    foundation::SetDebugFileName(ScriptLogPath());
    foundation::WriteDebugStr(Action.Line);
  }
  const TScriptLine line = Action.In(setupMode_ == smUpgrading);
  if (line.TooShort || line.PrefixSkip) return {};
  if (line.HasPrefix) {
    if (!foundation::MatchesPatternList(installedVersion_, line.PrefixPatterns, false)) return {};
    // Undoing an upgrade line runs it in the partner mode; mode 4 has none.
    const int mode = RollbackState() != rsNone ? PartnerMode(line.PrefixMode) : line.PrefixMode;
    if (SetupModeName(mode).empty()) return {};
    SetMode(mode);
  }
  if (!ConditionHolds(line, environment_.Version)) return {};
  ResultCode = rcInProgress;
  TLineContext context = LineContext(line.Command, Action.Action);
  context.Line = Action.Line;
  TStepResult result = RunCommand(context);
  // A failure was reported with its code already; a code the line leaves otherwise is set here.
  if (result.Code != rcInProgress) ResultCode = result.Code;
  return result;
}

TLineContext TSetup::LineContext(int Command, TCommandAction Action) {
  TLineContext line(macros_, package_, *progress_);
  line.Command = Command;
  line.CmdID = CmdID();
  line.Line = CurrentLine();
  line.Action = std::move(Action);
  line.Mode = setupMode_;
  line.Force = force_;
  line.Rollback = RollbackState();
  line.Compressed = compressed_;
  line.SystemDir = environment_.SystemDir;
  line.TempDir = tempDir_;
  line.Product = productName_;
  line.Version = productVersion_;
  line.LineKey = LineJournalKey();
  line.Scope = LineScope(productVersion_, JournalValueName(CmdID()));
  line.OnIgnoredNote = [this](const std::string& Note, const std::string& Text) { LogIgnoredNote(Note, Text); };
  if (lines_.Current()) line.ShareNotes(lines_.Current());
  line.Events = {this, &OnAfterDelete, &OnAfterCopy, &OnBeforeCopy, &OnAfterRun, &OnBeforeRun, &OnGetStatus};
  line.ReportFailure = [this](int Code, const std::string& Text) { ReportFailure(Code, Text); };
  line.ShowCode = [this](int Code) { return std::exchange(ResultCode, Code); };
  line.LogDetail = [this](int Command, const std::string& Text) {
    if (logLevel_ != llDetails) return;
    foundation::SetDebugFileName(ScriptLogPath());
    foundation::WriteDebugStr("iCmd = " + std::to_string(Command) + ", SetupMode = " + std::to_string(setupMode_) +
                              ", Cmd = " + Text);
  };
  line.RestartNeeded = [this] { SetReboot(true); };
  line.Ask = environment_.AskYesNoCancel;
  return line;
}

void TSetup::ReportFailure(int Code, const std::string& CommandText) {
  if (logLevel_ >= llLines) {
    foundation::SetDebugFileName(ScriptLogPath());
    foundation::WriteDebugStr("ErrorEvent: " + std::to_string(Code) + "-" + CommandText);
  }
  ResultCode = Code;
  if (OnError) OnError(this, CmdID(), setupMode_, Code);
}

void TSetup::RaiseError(int Code, const std::string& CommandText) {
  ReportFailure(Code, CommandText);
  if (!force_) throw foundation::EAbort();
}

std::string TSetup::CurrentLine() const {
  if (CmdID() < 0 || static_cast<std::size_t>(CmdID()) >= ScriptLines().size()) return {};
  return ScriptLines()[static_cast<std::size_t>(CmdID())];
}

bool TSetup::RunProgram(const std::string& CmdLine, bool Wait, int Seconds, WORD ShowWindow) {
  return engine::RunProgram(LineContext(), CmdLine, Wait, Seconds, ShowWindow) != TProgramRun::NotStarted;
}

bool TSetup::RemoveFile(const std::string& Path, bool NativeSystemFolder) {
  return engine::RemoveFile(LineContext(), Path, NativeSystemFolder);
}

}  // namespace engine
