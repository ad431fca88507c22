// Run control of TSetup: the start of a run with its checks, mode changes with the journal, the
// end of a silent run, and each line of the script run with what it owns (TRunNotes). The
// script run itself is TScriptRun.
#include <windows.h>

#include "classlib/Application.h"
#include "foundation/Exception.h"
#include "engine/EngineTexts.h"
#include "engine/Journal.h"
#include "engine/SetupWizard.h"
#include "foundation/DebugLib.h"
#include "foundation/FileLib.h"
#include "foundation/Handle.h"
#include "foundation/PatternList.h"
#include "foundation/RegLib.h"
#include "foundation/WinLib.h"
#include "resources/TextIds.h"

namespace engine {

namespace {

constexpr const char* kFinishEventName = "Finish";

bool IsKind(DWORD attributes, bool folder) {
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return folder == ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
}

bool PathExists(const std::string& path, bool folder) {
  return IsKind(GetFileAttributesA(path.c_str()), folder);
}
bool PathExists(const std::wstring& path, bool folder) {
  return IsKind(GetFileAttributesW(path.c_str()), folder);
}

}  // namespace

bool TSetup::Execute() {
  ResultCode = rcInProgress;
  if (ScriptLines().empty()) return false;
  // Before any check: the checks and their handlers may change the system, and a run without
  // its windows could never go on, so it must end before anything happens.
  CreateWindows();
  ShowFirstSheet();
  SetBuiltInMacros();
  bool accepted = false;
  try {
    accepted = StartupChecks();
  } catch (const std::exception&) {
    accepted = false;  // an event handler's error refuses the start; ResultCode keeps the check's code
  }
  if (!accepted) {
    RefuseStart();
    return false;
  }
  if (setupMode_ != smInstalling) RemoveInstallingPages();
  // An uninstall cut after it removed the package data file finishes without it: removing takes
  // none of the file's bytes.
  const bool removalResumes = setupMode_ == smUninstalling && journal::KeyExists(JournalKeyOf(smUninstalling));
  if (!removalResumes &&
      !PathExists(environment_.ProgramDirW + L'\\' + foundation::AnsiToWide(dataFile_), false)) {
    DisableNext();
    // A silent run shows nothing: it ends with the start-up checks' non-zero code.
    if (silent_) {
      RefuseStart();
      return false;
    }
    throw foundation::Exception(foundation::GetSysErrorText(ERROR_FILE_NOT_FOUND) + dataFile_);
  }
  StartLoader();
  StartWizard();
  if (silent_) WaitForFinish();
  return true;
}

void TSetup::CreateWindows() {
  classlib::TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  if (top == this) return;
  try {
    // A silent run shows nothing: its form's own window proves that windows can be made. The
    // wizard makes every window of every page now, so that no page can show with a control
    // missing and no window can fail once the run has begun.
    if (silent_)
      top->HandleNeeded();
    else
      top->CreateHandles();
  } catch (const classlib::ECreateWindowError& e) {
    // The code of a start refused without a text of its own: the run ends before it begins.
    ResultCode = rcNotRun;
    if (logLevel_ >= llLines) {
      // Outside installing mode the start-up checks, not yet run, would set the install folder
      // (where the log goes) to the running program's folder.
      if (setupMode_ != smInstalling && macros_.BuiltIn(bmInstallDir).empty())
        macros_.SetBuiltIn(bmInstallDir, ProgramFolder());
      foundation::SetDebugFileName(ScriptLogPath());
      foundation::WriteDebugStr("ErrorEvent: " + std::to_string(ResultCode) + "-" + e.Message());
    }
    throw;
  }
}

bool TSetup::StartupChecks() {
  if (!acceptOS_.Contains(environment_.Version)) {
    ResultCode = rcUnsupportedOS;
    ShowStartupText(mkError, IDS_UNSUPPORTED_OS);
    return false;
  }
  if (!CheckInstalledVersion() || !CheckInstallFolder()) return false;
  if (setupMode_ >= smInstalling && setupMode_ <= smRepairing &&
      PathExists(RebootMarkerPath(), false)) {
    ResultCode = rcRestartPending;
    ShowStartupText(mkRestartPending, IDS_RESTART_NEEDED);
    return false;
  }
  bool canExec = true;
  if (OnBeforeExecute) OnBeforeExecute(this, CmdID(), canExec);
  ResultCode = rcNotRun;
  return canExec;
}

bool TSetup::CheckInstalledVersion() {
  installedVersion_ =
      foundation::ReadRegStringEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\" + provider_ + "\\" + productName_, "Version", "",
                                  false, true);
  if (setupMode_ != smInstalling) return true;
  if (OnGetVersion) OnGetVersion(this, installedVersion_);
  if (installedVersion_.empty()) return true;
  int c = CompareVersions(productVersion_, installedVersion_);
  if (!foundation::MatchesPatternList(installedVersion_, compatableVersion_, false)) c = 0;
  if (c > 0) {
    SetMode(smUpgrading);
    return true;
  }
  // An install of this version that was interrupted resumes even though it has already written
  // the installed version.
  if (journal::KeyExists(JournalKeyOf(smInstalling))) return true;
  ResultCode = rcVersionInstalled;
  ShowStartupText(mkError, c == 0 ? IDS_UNINSTALL_OLD_FIRST : IDS_LATEST_INSTALLED);
  return false;
}

bool TSetup::CheckInstallFolder() {
  if (setupMode_ == smInstalling) {
    std::string dir = GetInstallDir();
    if (OnGetInstallDir) OnGetInstallDir(this, dir);
    macros_.SetBuiltIn(bmInstallDir, dir);
    SetTargetDir(dir);
    return true;
  }
  if (setupMode_ > smRepairing) return true;
  std::string dir = ProgramFolder();
  if (OnGetInstallDir) OnGetInstallDir(this, dir);
  macros_.SetBuiltIn(bmInstallDir, dir);
  if (PathExists(dir, true)) return true;
  ResultCode = rcNoInstallFolder;
  ShowStartupText(mkError, IDS_NO_INSTALL_INFO);
  return false;
}

void TSetup::ShowStartupText(TSetupMessageKind Kind, int TextId) {
  if (silent_ || !environment_.ShowMessage) return;
  // The restart box belongs to this control's window, when it has one; the error box to none.
  HWND owner = Kind == mkRestartPending && HandleAllocated() ? Handle() : nullptr;
  environment_.ShowMessage(owner, Kind, LoadEngineText(TextId), productName_);
}

void TSetup::RefuseStart() {
  DisableNext();
  classlib::Application().RequestClose();
}

void TSetup::WaitForFinish() {
  foundation::UniqueHandle event(CreateEventA(nullptr, FALSE, FALSE, kFinishEventName));
  // An event of that name that already existed may be signalled from an earlier run: clear it,
  // and end the wait only on this component's own SignalFinish.
  if (event && GetLastError() == ERROR_ALREADY_EXISTS) ResetEvent(event.get());
  WalkWizard();
  while (!finishSignalled_) {
    foundation::ProcessMessages();
    if (finishSignalled_) break;
    if (event) {
      HANDLE handles[] = {event.get()};
      MsgWaitForMultipleObjects(1, handles, FALSE, 500, QS_ALLINPUT);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 500, QS_ALLINPUT);
    }
  }
}

void TSetup::SignalFinish(int Code) {
  ResultCode = Code;
  finishSignalled_ = true;
  foundation::UniqueHandle event(OpenEventA(EVENT_MODIFY_STATE, FALSE, kFinishEventName));
  if (event) SetEvent(event.get());
}

void TSetup::SetMode(int Mode) {
  if (Mode == setupMode_) return;
  const std::string oldKey = JournalKeyOf(setupMode_);
  setupMode_ = Mode;
  // A script run reads and writes the key it took at its start; moving it under the run would
  // lose what the run has recorded (rollback swaps, upgrade-prefix lines).
  if (run_.Running()) return;
  const std::string newKey = JournalKeyOf(Mode);
  if (oldKey.empty() || newKey.empty()) return;
  if (journal::KeyExists(oldKey) && !journal::KeyExists(newKey)) journal::MoveKey(oldKey, newKey);
}

std::string TSetup::LineJournalKey() const { return run_.Running() ? run_.JournalKey() : SetupLogPath(); }

TRunNotes TSetup::LineNotes(const std::string& Line) {
  const std::string name = Line.empty() ? JournalValueName(CmdID()) : Line;
  return TRunNotes(LineJournalKey(), CreatedKeyPath(productName_, productVersion_), name,
                   LineScope(productVersion_, name),
                   [this](const std::string& note, const std::string& text) { LogIgnoredNote(note, text); });
}

bool TSetup::ExecuteLine() {
  TRunNotes notes = LineNotes();
  bool restartNeeded = false;
  neverReplaced_ = notes.TakeBack(restartNeeded);
  if (restartNeeded) SetReboot(true);
  struct TForget {
    std::vector<std::string>& list;
    ~TForget() { list.clear(); }
  } forget{neverReplaced_};
  if (ExecuteAction(Package().Action(static_cast<std::size_t>(CmdID()))).Ended) return false;
  if (setupMode_ == smUninstalling) notes.RemoveCreated();
  return true;
}

void TSetup::RollbackBegins(bool LineFailed) {
  // What the run left to the restart is taken back line by line as the rollback undoes them.
  SetReboot(false);
  if (!LineFailed) return;
  TRunNotes notes = LineNotes();
  bool restartNeeded = false;
  notes.TakeBack(restartNeeded);
  if (restartNeeded) SetReboot(true);
  notes.RemoveCreated();
}

}  // namespace engine
