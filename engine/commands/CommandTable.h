// The script commands in one table of names, actions and handlers, in table order: a parsed
// line carries its command's index (ParseScriptLine) and its typed action (InterpretScriptLine),
// the detail log writes the index, and the engine runs the command's handler on the action
// (engine/commands/Commands.h). Portable: the parser and the benchmark share the table with the
// engine without the handlers' code.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/ResultCodes.h"
#include "engine/commands/CommandActions.h"

namespace engine {

class TLineContext;

// What a command's line ended with.
struct TStepResult {
  // The result code the line leaves: rcInProgress when its steps ran, or the code of its last
  // failed step, or the code a step left while it waited (rcRunWaiting) or worked (a service).
  int Code = rcInProgress;
  // The command text a failure was reported with: the raw line.
  std::string Message;
  // A failed step ended the line (never when forced): the run stops or rolls back.
  bool Ended = false;
};

// The handlers of the command families, one member each. The table names them as members of
// this interface, so code without Windows can hold the table without their definitions; the
// engine's TCommands (Commands.h) implements them, each family in a file of its own.
class TCommandHandlers {
 public:
  virtual TStepResult Copy(TLineContext& Line) const = 0;      // CPY, DLL
  virtual TStepResult Run(TLineContext& Line) const = 0;       // RUN, XRN
  virtual TStepResult Registry(TLineContext& Line) const = 0;  // REG, XRK, the second XRN
  virtual TStepResult Service(TLineContext& Line) const = 0;   // SVC
  virtual TStepResult Status(TLineContext& Line) const = 0;    // STS
  virtual TStepResult Folder(TLineContext& Line) const = 0;    // DIR
  virtual TStepResult Shortcut(TLineContext& Line) const = 0;  // SCT

 protected:
  ~TCommandHandlers() = default;
};
using TCommandHandler = TStepResult (TCommandHandlers::*)(TLineContext& Line) const;

struct TScriptCommandEntry {
  std::string_view Name;  // three capital letters; a line's command matches it ignoring case
  // The line's action from its argument text.
  TCommandAction (*Interpret)(std::string_view Args);
  TCommandHandler Handler;  // null: the command does nothing
};

// Matched in this order. The entry that deletes one registry value repeats the name "XRN" of
// the run entry before it, so no line ever selects it; the index of each entry is fixed, for
// the detail log writes it.
inline constexpr std::array<TScriptCommandEntry, 12> kScriptCommands{{
    {"CPY", CopyAction, &TCommandHandlers::Copy},
    {"RUN", RunAction, &TCommandHandlers::Run},
    {"DLL", SharedCopyAction, &TCommandHandlers::Copy},
    {"REG", WriteRegistryAction, &TCommandHandlers::Registry},
    {"XRN", RunAction, &TCommandHandlers::Run},
    {"XRK", DeleteKeyAction, &TCommandHandlers::Registry},
    {"XRN", DeleteValueAction, &TCommandHandlers::Registry},
    {"SVC", ServiceAction, &TCommandHandlers::Service},
    {"STS", StatusAction, &TCommandHandlers::Status},
    {"DIR", FolderAction, &TCommandHandlers::Folder},
    {"SCT", ShortcutAction, &TCommandHandlers::Shortcut},
    {"ERR", NoAction, nullptr},
}};

// The index of a line whose beginning matches no command name: it does nothing.
inline constexpr int scNone = static_cast<int>(kScriptCommands.size());

// The index of the Occurrence-th entry named Name; scNone when there is none.
constexpr int CommandIndex(std::string_view Name, int Occurrence = 1) {
  for (std::size_t i = 0; i < kScriptCommands.size(); ++i)
    if (kScriptCommands[i].Name == Name && --Occurrence == 0) return static_cast<int>(i);
  return scNone;
}

// The commands by name, for the code that treats some of them apart.
inline constexpr int scCPY = CommandIndex("CPY");
inline constexpr int scRUN = CommandIndex("RUN");
inline constexpr int scDLL = CommandIndex("DLL");
inline constexpr int scREG = CommandIndex("REG");
inline constexpr int scXRN = CommandIndex("XRN");
inline constexpr int scXRK = CommandIndex("XRK");
inline constexpr int scXRV = CommandIndex("XRN", 2);  // deletes one registry value
inline constexpr int scSVC = CommandIndex("SVC");
inline constexpr int scSTS = CommandIndex("STS");
inline constexpr int scDIR = CommandIndex("DIR");
inline constexpr int scSCT = CommandIndex("SCT");
inline constexpr int scERR = CommandIndex("ERR");

namespace commandtable_checks {

constexpr bool NamesAreThreeCapitals() {
  for (const auto& entry : kScriptCommands) {
    if (entry.Name.size() != 3) return false;
    for (char c : entry.Name)
      if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

// Every name selects its own entry, but for the one repeat of "XRN".
constexpr bool OnlyTheValueDeletionRepeatsAName() {
  for (std::size_t i = 0; i < kScriptCommands.size(); ++i)
    if (CommandIndex(kScriptCommands[i].Name) != static_cast<int>(i) && static_cast<int>(i) != scXRV)
      return false;
  return CommandIndex(kScriptCommands[scXRV].Name) == scXRN;
}

constexpr bool EveryCommandButErrHasAHandler() {
  for (std::size_t i = 0; i < kScriptCommands.size(); ++i)
    if ((kScriptCommands[i].Handler == nullptr) != (static_cast<int>(i) == scERR)) return false;
  return true;
}

static_assert(NamesAreThreeCapitals());
static_assert(OnlyTheValueDeletionRepeatsAName());
static_assert(EveryCommandButErrHasAHandler());
// The detail log's numbers of the commands stay those of the earlier releases.
static_assert(scCPY == 0 && scRUN == 1 && scDLL == 2 && scSCT == 10 && scERR == 11 && scNone == 12);

}  // namespace commandtable_checks

}  // namespace engine
