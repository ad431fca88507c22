// Run control of TSetup: the start of a run (its checks are TStartupChecks), mode changes with
// the journal, the end of a silent run, and the notes of a line (TRunNotes). The script run
// itself is TScriptRun, what each of its lines owns TLineRun.
#include <windows.h>

#include "engine/Journal.h"
#include "engine/SetupWizard.h"
#include "engine/SystemNoteActions.h"
#include "foundation/DebugLib.h"
#include "foundation/Exception.h"
#include "foundation/FileLib.h"
#include "foundation/Handle.h"
#include "foundation/WinLib.h"

namespace engine {

namespace {

constexpr const char* kFinishEventName = "Finish";

}  // namespace

using foundation::PathExists;

bool TSetup::Execute() {
  SetResultCode(rcInProgress);
  if (ScriptLines().empty()) return false;
  // Before any check: the checks and their handlers may change the system, and a run without
  // its windows could never go on, so it must end before anything happens.
  CreateWindows();
  ShowFirstSheet();
  script_.SetBuiltInMacros();
  bool accepted = false;
  try {
    accepted = startup_.Run();
  } catch (const std::exception&) {
    accepted = false;  // an event handler's error refuses the start; ResultCode keeps the check's code
  }
  if (!accepted) {
    startup_.RefuseStart();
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
    if (switches_.Silent) {
      startup_.RefuseStart();
      return false;
    }
    throw foundation::Exception(foundation::GetSysErrorText(ERROR_FILE_NOT_FOUND) + dataFile_);
  }
  StartLoader();
  StartWizard();
  if (switches_.Silent) WaitForFinish();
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
    if (switches_.Silent)
      top->HandleNeeded();
    else
      top->CreateHandles();
  } catch (const classlib::ECreateWindowError& e) {
    // The code of a start refused without a text of its own: the run ends before it begins.
    SetResultCode(rcNotRun);
    if (switches_.LogLevel >= llLines) {
      // Outside installing mode the start-up checks, not yet run, would set the install folder
      // (where the log goes) to the running program's folder.
      if (setupMode_ != smInstalling && macros_.BuiltIn(bmInstallDir).empty())
        macros_.SetBuiltIn(bmInstallDir, ProgramFolder());
      foundation::SetDebugFileName(ScriptLogPath());
      foundation::WriteDebugStr("ErrorEvent: " + std::to_string(resultCode_) + "-" + e.Message());
    }
    throw;
  }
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
  SetResultCode(Code);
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
  TJournalStore& store = journal::RegistryStore();
  if (store.KeyExists(oldKey) && !store.KeyExists(newKey)) store.MoveKey(oldKey, newKey);
}

std::string TSetup::LineJournalKey() const { return run_.Running() ? run_.JournalKey() : SetupLogPath(); }

TRunNotes TSetup::LineNotes(const std::string& Line) {
  const std::string name = Line.empty() ? JournalValueName(CmdID()) : Line;
  return TRunNotes({journal::RegistryStore(), SystemNoteActions(), LineJournalKey(),
                    CreatedKeyPath(Settings.ProductName, productVersion_)},
                   name, LineScope(productVersion_, name),
                   [this](const std::string& note, const std::string& text) { LogIgnoredNote(note, text); });
}

}  // namespace engine
