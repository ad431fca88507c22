// The status command: STS shows its text on the status line, after the status event had its
// say.
#include "engine/commands/Commands.h"

namespace engine {

TStepResult TCommands::Status(TLineContext& Line) const {
  std::string status = Line.Expand(Line.As<TStatusAction>().Text);
  if (Line.Events.OnGetStatus && *Line.Events.OnGetStatus) {
    Line.Detail(status);
    (*Line.Events.OnGetStatus)(Line.Events.Sender, Line.CmdID, status);
  }
  if (!status.empty()) Line.Progress().SetStatus(status);
  return {};
}

}  // namespace engine
