// What the wizard frame asks of the engine that hosts it: the frame knows the engine only
// through this interface.
#pragma once

#include <string>

namespace engine {

class TWizardHost {
 public:
  virtual ~TWizardHost() = default;
  // The pages between Welcome and Finish get the welcome picture as a left logo.
  virtual bool LeftLogo() const = 0;
  // The run is silent: it shows nothing and advances on its own.
  virtual bool Silent() const = 0;
  // Text with "{ProductName}" and then every macro filled in.
  virtual std::string ExpandText(const std::string& Text) const = 0;
  // The result code of the run so far.
  virtual int RunResult() const = 0;
  // Ends the run's wait with Code.
  virtual void SignalFinish(int Code) = 0;
  // The file whose presence tells that a restart is still due.
  virtual std::string RebootMarkerPath() const = 0;
  // The Modify page's choice of mode.
  virtual void SetMode(int Mode) = 0;
};

}  // namespace engine
