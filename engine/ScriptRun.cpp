#include "engine/ScriptRun.h"

#include "engine/Journal.h"

namespace engine {

namespace {

// Marks a run as on for the life of the scope.
class TRunningScope {
 public:
  explicit TRunningScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TRunningScope() { flag_ = false; }
  TRunningScope(const TRunningScope&) = delete;
  TRunningScope& operator=(const TRunningScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

bool TScriptRun::Run(const std::vector<std::string>& Lines, bool AutoRollback) {
  int runMode = steps_.Mode();
  bool backward = runMode == smUninstalling;
  // Every read and write of this run uses the key of the mode it starts in, even after the mode
  // changes (rollback swaps, upgrade-prefix lines).
  key_ = steps_.JournalKey(runMode);
  const std::string& key = key_;
  const TRunningScope running(running_);
  const int count = static_cast<int>(Lines.size());
  int index = backward ? count : -1;
  for (;;) {
    steps_.SetMode(runMode);  // undoes the mode change of the previous line's upgrade prefix
    index += backward ? -1 : 1;
    if (index < 0 || index >= count) break;
    const std::string& line = Lines[static_cast<std::size_t>(index)];
    const std::string name = JournalValueName(index);
    const bool undoing = state_ == rsRunning;
    // A rollback undoes every line before the failing one, recorded or not.
    if (!undoing && journal::Read(key, name) == line) continue;
    current_ = index;
    bool failed = false;
    try {
      failed = !steps_.ExecuteLine();
    } catch (...) {
      failed = true;  // an error of an event handler, or RaiseError's abort from one
    }
    if (failed) {
      // Mode 4 has no partner mode to undo in.
      if (state_ != rsNone || !AutoRollback || runMode == smWizard) return false;
      StartRollback();
    } else if (undoing) {
      journal::Erase(key, name);
    } else {
      journal::Write(key, name, line);
    }
    if (state_ == rsRequested) {
      BeginRollback(failed);
      backward = !backward;
      runMode = PartnerMode(runMode);
    }
  }
  steps_.SetMode(runMode);
  return true;
}

void TScriptRun::RollbackAll(const std::vector<std::string>& Lines) {
  // The journal key stays the one the run recorded in.
  const int runMode = steps_.Mode();
  key_ = steps_.JournalKey(runMode);
  const std::string& key = key_;
  const bool forward = runMode != smUninstalling;
  const int count = static_cast<int>(Lines.size());
  StartRollback();
  const TRunningScope running(running_);
  BeginRollback(false);
  for (int k = 0; k < count; ++k) {
    const int index = forward ? count - 1 - k : k;
    steps_.SetMode(PartnerMode(runMode));
    current_ = index;
    try {
      steps_.ExecuteLine();
    } catch (...) {
      // Best effort: a step that cannot be undone is logged by the command; the rest goes on.
    }
    journal::Erase(key, JournalValueName(index));
  }
}

void TScriptRun::BeginRollback(bool LineFailed) {
  state_ = rsRunning;
  if (steps_.RollbackBegins) steps_.RollbackBegins(LineFailed);
}

}  // namespace engine
