// What a script command works with while its line runs: the line, the run's mode and switches,
// the macros, the package, the line's notes, the progress, the events, and the few services of
// the engine a step needs (the failure report, the result code shown while a step waits, the
// detail log, the restart flag, the overwrite question). The engine makes one for each line
// (TSetup::LineContext); a test makes its own, with no wizard frame.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Package.h"
#include "engine/RunNotes.h"
#include "engine/ScriptText.h"
#include "engine/SetupProgress.h"
#include "engine/SetupTypes.h"
#include "engine/commands/CommandTable.h"

namespace engine {

// The events a command fires, as their sender publishes them; an unset pointer or an empty
// event fires nothing.
struct TCommandEvents {
  TObject* Sender = nullptr;
  const TAfterDeleteEvent* OnAfterDelete = nullptr;
  const TAfterCopyEvent* OnAfterCopy = nullptr;
  const TBeforeCopyEvent* OnBeforeCopy = nullptr;
  const TAfterRunEvent* OnAfterRun = nullptr;
  const TBeforeRunEvent* OnBeforeRun = nullptr;
  const TGetStatusEvent* OnGetStatus = nullptr;
};

class TLineContext {
 public:
  TLineContext(const TMacroTable& Macros, const TPackage& Package, TSetupProgress& Progress)
      : macros_(Macros), package_(Package), progress_(Progress) {}

  // --- The line ---
  int Command = scNone;   // index in kScriptCommands
  int CmdID = 0;          // the line's index in the script
  std::string Line;       // the raw line, as a failure reports it
  TCommandAction Action;  // what the line's command does, as its table entry read it

  // --- The run ---
  int Mode = smInstalling;
  bool Force = false;
  TRollbackState Rollback = rsNone;
  bool Compressed = false;  // the package files are compressed
  std::string SystemDir;    // without a trailing backslash
  std::string TempDir;      // with a trailing backslash
  // The product and version whose journals the line's notes and counts go into, and the key
  // of the run that is on (else of the current mode): the notes' key.
  std::string Product;
  std::string Version;
  std::string LineKey;
  // What the line may have made, against which its notes are checked, and who is told of a
  // note that is ignored (see TRunNotes).
  TNoteScope Scope;
  TIgnoredNote OnIgnoredNote;
  TCommandEvents Events;

  // --- The engine's services (each may be unset) ---
  // A failed step: the script log's error line, the result code and OnError.
  std::function<void(int Code, const std::string& CommandText)> ReportFailure;
  // Shows Code as the run's result code while a step waits; gives the code it replaced.
  std::function<int(int Code)> ShowCode;
  // Writes the detail line of the command with Text (log level 2).
  std::function<void(int Command, const std::string& Text)> LogDetail;
  // A step left something to the next restart.
  std::function<void()> RestartNeeded;
  // Asks a Yes/No/Cancel question (IDYES, IDNO, IDCANCEL); unset: cancelled.
  std::function<int(const std::string& Text, const std::string& Caption)> Ask;

  const TMacroTable& Macros() const { return macros_; }
  const TPackage& Package() const { return package_; }
  TSetupProgress& Progress() const { return progress_; }

  // The line's action as the command's handler takes it (see kScriptCommands).
  template <class Action>
  const Action& As() const {
    return std::get<Action>(this->Action);
  }
  // Text with the per-mode groups of the line's mode and then every macro replaced.
  std::string Expand(std::string_view Text) const { return macros_.Expand(ExpandModeGroups(Text, Mode)); }
  // The line's notes (RunNotes.h): those shared for the line being executed (ShareNotes),
  // else made on first use.
  TRunNotes& Notes() const;
  void ShareNotes(std::shared_ptr<TRunNotes> Notes) { notes_ = std::move(Notes); }
  // The product version's journal key of Mode.
  std::string JournalKey(int InMode) const { return JournalKeyPath(Product, Version, InMode); }
  // Reports a failed step with Code; the result ends the line unless forced.
  TStepResult Fail(int Code) const;
  void Detail(const std::string& Text) const {
    if (LogDetail) LogDetail(Command, Text);
  }
  void NeedRestart() const {
    if (RestartNeeded) RestartNeeded();
  }
  // True when the line being undone never replaced Dest.
  bool NeverReplacedDest(const std::string& Dest) const;

 private:
  const TMacroTable& macros_;
  const TPackage& package_;
  TSetupProgress& progress_;
  mutable std::shared_ptr<TRunNotes> notes_;
};

// Fires Event with Args when it is set.
template <class Event, class... Args>
void Fire(const Event* Handler, Args&&... Values) {
  if (Handler && *Handler) (*Handler)(std::forward<Args>(Values)...);
}

}  // namespace engine
#endif
