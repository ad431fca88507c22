// TScriptRun: the script run of a TSetup. It executes the registered lines in the mode's
// direction, skips a line that the journal records and records every line it executed, so that
// an interrupted run resumes; on a failing line it rolls the executed lines back, each in the
// partner mode. It owns the rollback state and the index of the line being executed.
#pragma once
#ifdef _WIN32
#include <functional>
#include <string>
#include <vector>

#include "engine/ScriptText.h"

namespace engine {

class TScriptRun {
 public:
  // What the run asks of its component.
  struct TSteps {
    // Runs the line at the current index (already set); false, or an exception, when a failed
    // step ended it.
    std::function<bool()> ExecuteLine;
    std::function<int()> Mode;
    // Changes the mode; while the run is on, the component leaves the journal where it is.
    std::function<void(int Mode)> SetMode;
    // The journal key of a mode; empty for a mode without a name.
    std::function<std::string(int Mode)> JournalKey;
    // A rollback begins; LineFailed when a failing line (the current one) started it.
    std::function<void(bool LineFailed)> RollbackBegins;
  };

  explicit TScriptRun(TSteps Steps) : steps_(std::move(Steps)) {}

  // Runs Lines backward when uninstalling, else forward, under the journal key of the mode it
  // starts in. A failing line ends the run (false) unless AutoRollback asks for a rollback that
  // has not begun yet; the rollback then undoes every earlier line, recorded or not, in the
  // partner mode and deletes its journal value. True when every line ran or a rollback ran to
  // its end. The mode is the run's own again at the end.
  bool Run(const std::vector<std::string>& Lines, bool AutoRollback);
  // Undoes every line of Lines, the last executed first, in the partner of the current mode, and
  // deletes its journal value: what was run is rolled back after a later step failed. A line
  // that cannot be undone does not stop the others.
  void RollbackAll(const std::vector<std::string>& Lines);

  // A rollback is requested when none was.
  void StartRollback() {
    if (state_ == rsNone) state_ = rsRequested;
  }
  TRollbackState State() const { return state_; }
  // Index of the line being executed (the last one when no run is on); 0 before the first.
  int CurrentIndex() const { return current_; }
  bool Running() const { return running_; }
  // The journal key of the run that is on, or of the last one.
  const std::string& JournalKey() const { return key_; }

 private:
  void BeginRollback(bool LineFailed);

  TSteps steps_;
  std::string key_;
  TRollbackState state_ = rsNone;
  int current_ = 0;
  bool running_ = false;
};

}  // namespace engine
#endif
