#include "engine/LineRun.h"

namespace engine {

bool TLineRun::ExecuteLine() {
  struct TForget {
    std::shared_ptr<TRunNotes>& notes;
    ~TForget() { notes.reset(); }
  } forget{current_};
  current_ = std::make_shared<TRunNotes>(steps_.Notes());
  TakeBack(*current_);
  if (!steps_.Execute()) return false;
  if (steps_.Uninstalling()) current_->RemoveCreated();
  return true;
}

void TLineRun::RollbackBegins(bool LineFailed) {
  // What the run left to the restart is taken back line by line as the rollback undoes them.
  steps_.SetReboot(false);
  if (!LineFailed) return;
  TRunNotes notes = steps_.Notes();
  Undo(notes);
}

void TLineRun::Undo(TRunNotes& Notes) {
  TakeBack(Notes);
  Notes.RemoveCreated();
}

void TLineRun::TakeBack(TRunNotes& Notes) {
  bool restartNeeded = false;
  Notes.TakeBack(restartNeeded);
  if (restartNeeded) steps_.SetReboot(true);
}

}  // namespace engine
