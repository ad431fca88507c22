// What a run reports while it works: the status line and the progress of the bytes copied or
// removed. The wizard frame shows them; the engine reports through this and touches no control.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class TSetupProgress {
 public:
  // The status line; messages waiting are dispatched once it shows, so the window stays alive.
  virtual void SetStatus(const std::string& Text) = 0;
  // The progress's maximum; its position stays within 0 and the maximum.
  virtual void SetProgressMax(std::int64_t Max) = 0;
  // Moves the position by Delta bytes (negative while a rollback removes what was copied).
  virtual void StepProgress(std::int64_t Delta) = 0;
  // Moves the position to the maximum.
  virtual void CompleteProgress() = 0;

 protected:
  ~TSetupProgress() = default;
};

}  // namespace engine
