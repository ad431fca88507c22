// The script language of TSetup: macros, one line's interpretation and dispatch, the failure
// report and the script log.
#include <string>

#include "foundation/Exception.h"
#include "engine/EngineTexts.h"
#include "engine/ShellFolder.h"
#include "engine/SetupWizard.h"
#include "foundation/DebugLib.h"
#include "foundation/PatternList.h"
#include "resources/TextIds.h"

namespace engine {

// Handlers by command index; ERR and unknown commands never do anything.
const std::array<TSetup::TCommandHandler, kScriptCommandCount> TSetup::kCommandHandlers = {
    &TSetup::CopyHandler,      // scCPY
    &TSetup::RunHandler,       // scRUN
    &TSetup::CopyHandler,      // scDLL
    &TSetup::RegistryHandler,  // scREG
    &TSetup::RunHandler,       // scXRN
    &TSetup::RegistryHandler,  // scXRK
    &TSetup::RegistryHandler,  // scXRV
    &TSetup::ServiceHandler,   // scSVC
    &TSetup::StatusHandler,    // scSTS
    &TSetup::FolderHandler,    // scDIR
    &TSetup::ShortcutHandler,  // scSCT
    nullptr,                   // scERR
    nullptr,                   // scNone
};

// Only the return value tells success, because ResultCode holds an error code either way.
bool TSetup::SetMacro(const std::string& Name, const std::string& Value) {
  const int code = macros_.Add(Name, Value);
  // The code of the last check stays, also after success (the name check).
  ResultCode = code == rcSuccess ? rcBadMacroName : code;
  return code == rcSuccess;
}

// Mode groups go first, so brackets and semicolons inside a macro's value reach the result as
// plain text, and a macro may stand inside a group.
std::string TSetup::ExpandMacros(const std::string& Line) const {
  return macros_.Expand(ExpandModeGroups(Line, setupMode_));
}

void TSetup::SetBuiltInMacros() {
  using foundation::wvWin95;
  using foundation::wvWin98SE;
  // The folder lookup is optional; without it the folder macros get an empty value.
  auto folder = [this](int csidl) { return environment_.SpecialFolder ? environment_.SpecialFolder(csidl) : std::string(); };
  const bool win9x = environment_.Version >= wvWin95 && environment_.Version <= wvWin98SE;
  macros_.SetBuiltIn(bmWindows, environment_.WindowsDir);
  macros_.SetBuiltIn(bmSystem, environment_.SystemDir);
  // The returned path is dropped, so the call counts only for what it does to the object; keep it
  // ahead of the member reads below.
  GetInstallDir();
  macros_.SetBuiltIn(bmProgramFile, programFilesDir_);
  // From Windows 95 to 98 SE both programs macros give the user's folder.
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

// Interprets one raw line: log, parse, test the upgrade prefix and the condition, then dispatch. A
// line that does not apply returns without an exception, and TScriptRun records a line that ends
// that way as executed.
void TSetup::ExecuteCommand(const std::string& Line) {
  if (logLevel_ >= llLines) {
    // Set for every line: a changed install folder moves the log.
    foundation::SetDebugFileName(ScriptLogPath());
    foundation::WriteDebugStr(Line);
  }
  TScriptLine line = ParseScriptLine(Line, setupMode_ == smUpgrading);
  if (line.TooShort || line.PrefixSkip) return;
  if (line.HasPrefix) {
    if (!foundation::MatchesPatternList(installedVersion_, line.PrefixPatterns, false)) return;
    // Undoing an upgrade line runs it in the partner mode; mode 4 has none.
    const int mode = RollbackState() != rsNone ? PartnerMode(line.PrefixMode) : line.PrefixMode;
    if (SetupModeName(mode).empty()) return;
    // The new mode outlives this call, even when the condition below fails; TScriptRun::Run sets
    // its own mode again before the next line. Until then ExpandMacros picks group items by the
    // new mode.
    SetMode(mode);
  }
  if (!ConditionHolds(line, environment_.Version)) return;
  // Set only past the checks above, so a skipped line leaves the previous ResultCode.
  ResultCode = rcInProgress;
  // The index comes from the position in kScriptCommandNames, so that table and kCommandHandlers
  // must keep the same order.
  const TCommandHandler handler = kCommandHandlers[static_cast<std::size_t>(line.Command)];
  if (handler != nullptr) (this->*handler)(line.Command, line.Args, Line);
}

// Ends the current line by throwing EAbort, unless force_ is set: then it returns, and the code
// after the call runs on. ResultCode is set before OnError, so a handler can already read it.
void TSetup::RaiseError(int Code, const std::string& CommandText) {
  if (logLevel_ >= llLines) {
    foundation::SetDebugFileName(ScriptLogPath());
    foundation::WriteDebugStr("ErrorEvent: " + std::to_string(Code) + "-" + CommandText);
  }
  ResultCode = Code;
  if (OnError) OnError(this, CmdID(), setupMode_, Code);
  if (!force_) throw foundation::EAbort();
}

// Gives the line as registered, with macros unexpanded. The range check also covers index 0 of an
// empty list.
std::string TSetup::CurrentLine() const {
  if (CmdID() < 0 || static_cast<std::size_t>(CmdID()) >= ScriptLines().size()) return {};
  return ScriptLines()[static_cast<std::size_t>(CmdID())];
}

void TSetup::LogDetail(int Command, const std::string& Text) {
  if (logLevel_ != llDetails) return;
  foundation::SetDebugFileName(ScriptLogPath());
  foundation::WriteDebugStr("iCmd = " + std::to_string(Command) + ", SetupMode = " + std::to_string(setupMode_) +
                            ", Cmd = " + Text);
}

// Args arrives raw from ExecuteCommand, so it is expanded here. An empty text never reaches
// SetStatus.
void TSetup::StatusHandler(int Command, std::string& Args, const std::string&) {
  std::string status = ExpandMacros(Args);
  if (OnGetStatus) {
    LogDetail(Command, status);
    OnGetStatus(this, CmdID(), status);
  }
  if (!status.empty()) progress_->SetStatus(status);
}

}  // namespace engine
