// TLineRun: what each line of a script run owns besides its effect. Before a line runs, what an
// earlier attempt of it left is taken back (TRunNotes::TakeBack); its notes are read once, there,
// and shared by its steps while it runs (Current); a line that is undone (uninstalling) then
// removes the empty keys and folders it had created. A rollback asks for no restart unless one of
// its own steps must wait for it, and a failing line that started it leaves nothing of its own
// behind.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/RunNotes.h"

namespace engine {

class TLineRun {
 public:
  struct TSteps {
    // The notes of the line being executed, in the key of the run that is on.
    std::function<TRunNotes()> Notes;
    // Runs the command of the line being executed; false when a failed step ended it.
    std::function<bool()> Execute;
    // The run undoes its lines now.
    std::function<bool()> Uninstalling;
    std::function<void(bool Reboot)> SetReboot;
  };

  explicit TLineRun(TSteps Steps) : steps_(std::move(Steps)) {}

  // The line being executed: false when a failed step ended it (or the exception of a step).
  bool ExecuteLine();
  void RollbackBegins(bool LineFailed);
  // Takes back what Notes name and removes what their line created: a failed step leaves
  // nothing of its own behind. A restart that a taken-back operation still needs is asked for.
  void Undo(TRunNotes& Notes);
  // The notes of the line being executed; null between lines.
  const std::shared_ptr<TRunNotes>& Current() const { return current_; }

 private:
  // Takes back what Notes name, asking for the restart that a taken-back operation still needs.
  void TakeBack(TRunNotes& Notes);

  TSteps steps_;
  std::shared_ptr<TRunNotes> current_;
};

}  // namespace engine
