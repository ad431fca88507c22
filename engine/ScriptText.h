// The text rules of the install scripts, without Windows calls: setup modes and switches, the line
// grammar, per-mode groups, the macro table, version comparison and journal value names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ResultCodes.h"
#include "engine/commands/CommandTable.h"
#include "foundation/WinVersion.h"

namespace engine {

// Setup modes; the value is the SetupMode integer, the name the journal key's last level.
enum TSetupModeValue : int { smInstalling = 0, smUninstalling = 1, smUpgrading = 2, smRepairing = 3, smWizard = 4 };
inline constexpr int kSetupModeCount = 5;
// "Installing", "Uninstalling", "Upgrading", "Repairing", "Wizard"; empty for any other value.
std::string_view SetupModeName(int Mode);
// The mode a rollback undoes a line in: installing and uninstalling swap, and so do upgrading
// and repairing (the value exclusive-or 1). The wizard mode's partner, 5, has no name.
constexpr int PartnerMode(int Mode) { return Mode ^ 1; }

// A run's rollback: none; requested by a failing line; running, and so for the rest of the
// program run.
enum TRollbackState : int { rsNone = 0, rsRequested = 1, rsRunning = 2 };

// How much the script log holds: nothing, every line ("/l"), every line and a detail line per
// executed command ("/e").
enum TLogLevel : int { llNone = 0, llLines = 1, llDetails = 2 };

// What the command line asks for.
struct TSetupSwitches {
  int Mode = smInstalling;
  bool Silent = false;
  bool Force = false;
  TLogLevel LogLevel = llNone;
};
// Compares each argument, first to last, exactly with "/u" "/g" "/m" "/s" "/f" "/l" "/e"; other
// arguments are ignored and a later switch overrides an earlier one for the same setting.
TSetupSwitches ParseSetupSwitches(const std::vector<std::string>& Args);

// The words of a command line as the program's parameters are read: runs of characters above
// the blank, where double quotes group blanks into a word and are themselves dropped; a leading
// pair of quotes ("") is skipped like a blank. The first word is the program.
std::vector<std::string> SplitCommandLine(std::string_view CommandLine);

// Decimal integer with an optional sign and nothing else; false when Text is not one or does
// not fit in 32 bits.
bool TryStrToInt(std::string_view Text, int& Value);

// One script line taken apart. Nothing is expanded here.
struct TScriptLine {
  bool TooShort = false;      // fewer than 3 characters: nothing runs
  bool PrefixSkip = false;    // the upgrade prefix rules skip the line whatever the versions
  bool HasPrefix = false;     // upgrading, with a well-formed prefix
  std::string PrefixPatterns; // the prefix's pattern list
  int PrefixMode = 0;         // the prefix's mode number (0..4 when PrefixSkip is false)
  int Command = scNone;      // index in kScriptCommands
  bool HasCondition = false;
  bool Negated = false;
  foundation::TWinVersionSet Versions;
  std::string Args;           // the argument text handed to the command's handler
};

// Parses Line as it runs in a run that is (Upgrading) or is not in upgrade mode.
TScriptLine ParseScriptLine(std::string_view Line, bool Upgrading);

// One script line interpreted once, for a run in any mode: the raw line (as the journal records
// it), its prefix, condition and command, and its command's typed action (TNoAction for a line
// that does nothing).
struct TScriptAction {
  std::string Line;
  // The line begins with "(", an upgrade prefix: it runs only in upgrade mode, and every other
  // line only outside it.
  bool UpgradeLine = false;
  TScriptLine Parsed;  // as it runs in the mode it is for
  TCommandAction Action;

  // The line as a run that is (Upgrading) or is not in upgrade mode takes it: ParseScriptLine's
  // result.
  TScriptLine In(bool Upgrading) const;
  // Neither too short nor skipped by the prefix rules in such a run (its condition aside).
  bool Runs(bool Upgrading) const {
    const TScriptLine line = In(Upgrading);
    return !line.TooShort && !line.PrefixSkip;
  }
};
TScriptAction InterpretScriptLine(std::string_view Line);

// True when the line's Windows-version condition lets it run on Version.
bool ConditionHolds(const TScriptLine& Line, foundation::TWin32Version Version);

// Replaces each "[a;b;...]" group, leftmost first and again from the start, by its (Mode + 1)-th
// item (empty when missing). A "[" with no "]" after it ends the expansion and stays as it is.
std::string ExpandModeGroups(std::string_view Text, int Mode);

// The source and destination items of a CPY or DLL line's arguments, unexpanded: the text up to
// the first blank, and the rest without blanks and control characters at both ends.
struct TCopyItems {
  std::string Source;
  std::string Dest;
};
TCopyItems CopyLineItems(std::string_view Args);

// The items of a REG line's expanded arguments after the root key: a key alone (one item), or a
// key, a value name, a type and the value, which is everything after the third ",", commas
// included.
struct TRegItems {
  bool KeyOnly = false;
  std::string Key;
  std::string Name;
  std::string Type;
  std::string Value;
};
TRegItems RegLineItems(std::string_view Text);

// The levels of a registry key path from the top ("a", "a\\b", "a\\b\\c" for "a\\b\\c"), empty
// items left out: the keys a line makes, from the first level that is missing.
std::vector<std::string> KeyPathLevels(std::string_view Path);

// Path with the extension of its file name (from its last "." after the last "\" or ":")
// replaced by Ext, or Ext appended when it has none.
std::string ChangeFileExt(const std::string& Path, const std::string& Ext);

// A command line whose program has no path gets the program of that name in SystemDir, so the
// system's search (program folder, current folder, PATH) can never pick a planted one. The rest
// of the command line keeps its quoting.
std::string WithProgramInSystemFolder(const std::string& CmdLine, const std::string& SystemDir);

// Built-in macro slots.
enum TBuiltInMacro : int {
  bmWindows, bmSystem, bmInstallDir, bmProgramFile, bmCommonPrograms, bmUserPrograms, bmDesktop,
  bmProductFolder, bmVersion, bmStartService, bmStopService, bmUninstall, bmDisplayName
};

// The 64-slot macro table: 13 built-in names whose values each run sets, then up to 51 names
// added once and never changed.
class TMacroTable {
 public:
  static constexpr int kSlotCount = 64;
  static constexpr int kBuiltInCount = 13;
  TMacroTable();

  void SetBuiltIn(TBuiltInMacro Slot, std::string Value) { slots_[Slot].value = std::move(Value); }
  const std::string& BuiltIn(TBuiltInMacro Slot) const { return slots_[Slot].value; }

  // Adds a macro: rcSuccess when stored; rcMacroExists when the name exists, rcMacroTableFull
  // when every slot is taken, rcBadMacroName when Name is not "{" text "}" with at least 3
  // characters (checked in that order).
  int Add(std::string_view Name, std::string_view Value);

  // Every occurrence of each slot's name replaced by its value, slot 0 to 63 in order.
  std::string Expand(std::string_view Text) const;

 private:
  struct Slot {
    std::string name;
    std::string value;
  };
  std::array<Slot, kSlotCount> slots_;
};

// The macro table of this process.
TMacroTable& ProcessMacroTable();

// Compares versions of up to four "."-separated items: positive when A is newer, 0 when equal,
// negative when A is older. An empty B makes A newer; else an empty A is older. Integer items
// compare as numbers, others as text ignoring the case of A-Z.
int CompareVersions(std::string_view A, std::string_view B);

// The registry key (below HKEY_LOCAL_MACHINE) that holds every journal.
inline constexpr std::string_view kJournalRoot = "SOFTWARE\\VEMK\\Installer";
// The key that holds the journal root; removed with the root when nothing else is in it.
inline constexpr std::string_view kJournalRootParent = "SOFTWARE\\VEMK";
// Beside the mode keys of a product version: the keys and folders its lines created, kept from
// the install to the uninstall.
inline constexpr std::string_view kCreatedKeyName = "Created";
// The journal key of a product, version and mode: root\Product\Version\ModeName.
std::string JournalKeyPath(std::string_view Product, std::string_view Version, int Mode);
// The key of what the lines of a product version created: root\Product\Version\Created.
std::string CreatedKeyPath(std::string_view Product, std::string_view Version);
// Journal value name of script line Index: six decimal digits with leading zeros.
std::string JournalValueName(int Index);

}  // namespace engine
