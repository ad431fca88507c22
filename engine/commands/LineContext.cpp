// The line context's failure report and the dispatch of a line to its command's handler.
#include "engine/commands/LineContext.h"

#include <algorithm>

#include "engine/Journal.h"
#include "engine/SystemNoteActions.h"
#include "engine/commands/Commands.h"

namespace engine {

TStepResult TLineContext::Fail(int Code) const {
  if (ReportFailure) ReportFailure(Code, Line);
  return {Code, Line, !Force};
}

TRunNotes& TLineContext::Notes() const {
  if (!notes_)
    notes_ = std::make_shared<TRunNotes>(
        TNotePlace{journal::RegistryStore(), SystemNoteActions(), LineKey, CreatedKeyPath(Product, Version)},
        JournalValueName(CmdID), Scope, OnIgnoredNote);
  return *notes_;
}

bool TLineContext::NeverReplacedDest(const std::string& Dest) const {
  // Only the notes of the line being executed have taken it back.
  if (!notes_) return false;
  const std::vector<std::string>& never = notes_->NeverReplaced();
  return std::any_of(never.begin(), never.end(),
                     [&](const std::string& d) { return lstrcmpiA(d.c_str(), Dest.c_str()) == 0; });
}

TStepResult RunCommand(TLineContext& Line) {
  static const TCommands commands;
  if (Line.Command < 0 || Line.Command >= scNone) return {};
  const TCommandHandler handler = kScriptCommands[static_cast<std::size_t>(Line.Command)].Handler;
  if (handler == nullptr) return {};
  return (commands.*handler)(Line);
}

}  // namespace engine
