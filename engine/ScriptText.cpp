#include "engine/ScriptText.h"

#include <cstdio>
#include <limits>

#include "foundation/StrLib.h"

namespace engine {

namespace {

// Indexed by mode number. The names also end the journal key path, so changing one would hide the
// journals already written under it.
constexpr std::array<std::string_view, kSetupModeCount> kModeNames{"Installing", "Uninstalling", "Upgrading",
                                                                   "Repairing", "Wizard"};

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (UpperAscii(text[i]) != UpperAscii(prefix[i])) return false;
  return true;
}

// Case-insensitive ordinal comparison over A-Z: negative, 0 or positive.
int CompareTextAscii(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so bytes above 127 sort after ASCII even where char is signed.
    const auto x = static_cast<unsigned char>(UpperAscii(a[i]));
    const auto y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// The upgrade prefix of an upgrading line: sets PrefixSkip or fills the prefix fields, and
// returns what follows the prefix.
std::string_view TakeUpgradePrefix(std::string_view line, TScriptLine& out) {
  // For "(1.*:3)CPY a b" the bracket closes at 6, the patterns are "1.*", the mode is 3 and "CPY a
  // b" is returned.
  const std::size_t close = line.find(')');
  // A position-1 or position-2 ")" ("()" included) leaves no room for a prefix.
  if (line.empty() || line[0] != '(' || close == std::string_view::npos || close < 2) {
    out.PrefixSkip = true;
    return line;
  }
  const std::string_view prefix = line.substr(1, close - 1);
  out.HasPrefix = true;
  out.PrefixPatterns = foundation::GetItem(1, prefix, ':');
  int mode = 0;
  // A missing or unreadable mode number counts as 0, installing.
  if (!TryStrToInt(foundation::GetItem(2, prefix, ':'), mode)) mode = 0;
  out.PrefixMode = mode;
  // A mode number without a mode name cannot be run.
  if (mode < 0 || mode >= kSetupModeCount) out.PrefixSkip = true;
  return line.substr(close + 1);
}

}  // namespace

// The empty result doubles as the test for a mode that cannot be run; ExecuteCommand skips a line
// on it.
std::string_view SetupModeName(int Mode) {
  if (Mode < 0 || Mode >= kSetupModeCount) return {};
  return kModeNames[static_cast<std::size_t>(Mode)];
}

// Switches match exactly, case included, and others are ignored. The last one wins where two set
// the same field: "/u /g" gives upgrading.
TSetupSwitches ParseSetupSwitches(const std::vector<std::string>& Args) {
  TSetupSwitches result;
  for (const std::string& arg : Args) {
    if (arg == "/u") result.Mode = smUninstalling;
    else if (arg == "/g") result.Mode = smUpgrading;
    else if (arg == "/m") result.Mode = smRepairing;
    else if (arg == "/s") result.Silent = true;
    else if (arg == "/f") result.Force = true;
    else if (arg == "/l") result.LogLevel = llLines;
    else if (arg == "/e") result.LogLevel = llDetails;
  }
  return result;
}

// Splits at blanks and control characters outside quotes. Quotes are dropped and may open inside a
// word: a"b c"d becomes the single word ab cd.
std::vector<std::string> SplitCommandLine(std::string_view CommandLine) {
  std::vector<std::string> words;
  std::size_t i = 0;
  const std::size_t n = CommandLine.size();
  auto blank = [&](std::size_t at) { return static_cast<unsigned char>(CommandLine[at]) <= ' '; };
  for (;;) {
    for (;;) {
      while (i < n && blank(i)) ++i;
      // An empty pair of quotes ahead of a word is skipped, so it yields no empty word.
      if (i + 1 < n && CommandLine[i] == '"' && CommandLine[i + 1] == '"')
        i += 2;
      else
        break;
    }
    if (i >= n) break;
    std::string word;
    while (i < n && !blank(i)) {
      if (CommandLine[i] == '"') {
        // An unclosed quote takes everything up to the end of the text, blanks included.
        ++i;
        while (i < n && CommandLine[i] != '"') word += CommandLine[i++];
        if (i < n) ++i;
      } else {
        word += CommandLine[i++];
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

// Accepts an optional sign and decimal digits only, without blanks. Value is left untouched on
// failure, so a caller's default survives.
bool TryStrToInt(std::string_view Text, int& Value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  if (i == Text.size()) return false;
  long long magnitude = 0;
  for (; i < Text.size(); ++i) {
    if (Text[i] < '0' || Text[i] > '9') return false;
    magnitude = magnitude * 10 + (Text[i] - '0');
    // Checked at each digit, so the sum cannot overflow however long the text is. 2147483648
    // passes here because it is valid with a minus sign; the check after the loop refuses it
    // without one.
    if (magnitude > 2147483648LL) return false;
  }
  const long long signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<int>::max()) return false;
  Value = static_cast<int>(signedValue);
  return true;
}

std::vector<std::string> KeyPathLevels(std::string_view Path) {
  std::vector<std::string> levels;
  std::string prefix;
  for (std::size_t start = 0; start < Path.size();) {
    std::size_t end = Path.find('\\', start);
    if (end == std::string_view::npos) end = Path.size();
    if (end > start) {
      if (!prefix.empty()) prefix += '\\';
      prefix.append(Path.substr(start, end - start));
      levels.push_back(prefix);
    }
    start = end + 1;
  }
  return levels;
}

TScriptAction InterpretScriptLine(std::string_view Line) {
  const bool upgradeLine = !Line.empty() && Line[0] == '(';
  TScriptAction action{std::string(Line), upgradeLine, ParseScriptLine(Line, upgradeLine), TNoAction{}};
  const TScriptLine& parsed = action.Parsed;
  if (!parsed.TooShort && !parsed.PrefixSkip && parsed.Command >= 0 && parsed.Command < scNone)
    action.Action = kScriptCommands[static_cast<std::size_t>(parsed.Command)].Interpret(parsed.Args);
  return action;
}

TScriptLine TScriptAction::In(bool Upgrading) const {
  if (Parsed.TooShort || UpgradeLine == Upgrading) return Parsed;
  TScriptLine skipped;
  skipped.PrefixSkip = true;
  return skipped;
}

TScriptLine ParseScriptLine(std::string_view Line, bool Upgrading) {
  TScriptLine out;
  if (Line.size() < 3) {
    out.TooShort = true;
    return out;
  }
  std::string_view rest = Line;
  if (Upgrading) {
    rest = TakeUpgradePrefix(rest, out);
  } else if (rest[0] == '(') {
    out.PrefixSkip = true;
  }
  if (out.PrefixSkip) return out;

  for (std::size_t i = 0; i < kScriptCommands.size(); ++i) {
    if (StartsWithNoCase(rest, kScriptCommands[i].Name)) {
      out.Command = static_cast<int>(i);
      rest.remove_prefix(3);
      break;
    }
  }

  if (!rest.empty() && rest[0] == '@') {
    rest.remove_prefix(1);
    if (!rest.empty() && rest[0] == '~') {
      rest.remove_prefix(1);
      out.Negated = true;
    }
    out.HasCondition = true;
    const std::size_t colon = rest.find(':');
    out.Versions = foundation::ParseWin32VersionList(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
  } else if (!rest.empty()) {
    rest.remove_prefix(1);  // the separator, whatever character it is
  }
  out.Args = std::string(rest);
  return out;
}

bool ConditionHolds(const TScriptLine& Line, foundation::TWin32Version Version) {
  if (!Line.HasCondition) return true;
  // The inequality flips the answer for a negated list: a listed version then fails and an
  // unlisted one passes.
  return Line.Versions.Contains(Version) != Line.Negated;
}

// Replaces each "[...]" group with the item of the mode, counted from 0: "x[a;b]y" in mode 1
// becomes "xby". An opening bracket that is never closed stays in the text and ends the expansion.
std::string ExpandModeGroups(std::string_view Text, int Mode) {
  std::string text(Text);
  for (;;) {
    const std::size_t open = text.find('[');
    if (open == std::string::npos) break;
    const std::size_t close = text.find(']', open);
    if (close == std::string::npos) break;
    // Each round removes the brackets at least, so the text shrinks and the loop ends.
    const std::string item = foundation::GetItem(Mode + 1, std::string_view(text).substr(open + 1, close - open - 1), ';');
    text.replace(open, close - open + 1, item);
  }
  return text;
}

// The names must stay in the order of the built-in macro indexes. They fill the first slots from
// the start, so Add refuses a built-in name as existing.
TMacroTable::TMacroTable() {
  constexpr std::array<std::string_view, kBuiltInCount> names{
      "{Windows}",     "{System}",        "{InstallDir}",   "{ProgramFile}", "{COMMON_PROGRAMS}",
      "{USER_PROGRAMS}", "{DESKTOP}",     "{ProductFolder}", "{Version}",    "{START_SERVICE}",
      "{STOP_SERVICE}", "{UNINSTALL}",    "{DisplayName}"};
  for (std::size_t i = 0; i < names.size(); ++i) slots_[i].name = std::string(names[i]);
}

int TMacroTable::Add(std::string_view Name, std::string_view Value) {
  Slot* free = nullptr;
  // The loop goes through all slots even after finding a free one, so a duplicate further on is
  // still found.
  for (Slot& slot : slots_) {
    if (slot.name == Name) return rcMacroExists;
    if (free == nullptr && slot.name.empty()) free = &slot;
  }
  if (free == nullptr) return rcMacroTableFull;
  // At least one character is needed between the braces, so "{}" is refused.
  if (Name.size() < 3 || Name.front() != '{' || Name.back() != '}') return rcBadMacroName;
  free->name = std::string(Name);
  free->value = std::string(Value);
  return rcSuccess;
}

std::string TMacroTable::Expand(std::string_view Text) const {
  std::string text(Text);
  // One pass in slot order: a macro name inside a value is expanded only when its own slot comes
  // later.
  for (const Slot& slot : slots_) text = foundation::ReplaceAll(slot.name, slot.value, text);
  return text;
}

TMacroTable& ProcessMacroTable() {
  static TMacroTable table;
  return table;
}

// Negative when A is older, positive when newer. Only the first four parts count, and numeric
// parts compare as numbers, so 1.10 is newer than 1.9. An empty B is tested first, so two empty
// versions give 1.
int CompareVersions(std::string_view A, std::string_view B) {
  if (B.empty()) return 1;
  if (A.empty()) return -1;
  for (int i = 1; i <= 4; ++i) {
    const std::string a = foundation::GetItem(i, A, '.');
    const std::string b = foundation::GetItem(i, B, '.');
    int x = 0, y = 0;
    int c;
    // One part that is not a number makes this pair compare as text; the next pair is judged
    // afresh.
    if (TryStrToInt(a, x) && TryStrToInt(b, y))
      c = x < y ? -1 : (x > y ? 1 : 0);
    else
      c = CompareTextAscii(a, b);
    if (c != 0) return c;
  }
  return 0;
}

std::string JournalKeyPath(std::string_view Product, std::string_view Version, int Mode) {
  std::string path(kJournalRoot);
  path += '\\';
  path += Product;
  path += '\\';
  path += Version;
  path += '\\';
  path += SetupModeName(Mode);
  return path;
}

// Lies beside the mode journals of the same version but names no mode, so an install and its
// uninstall reach the same key.
std::string CreatedKeyPath(std::string_view Product, std::string_view Version) {
  std::string path(kJournalRoot);
  path.append(1, '\\').append(Product).append(1, '\\').append(Version).append(1, '\\').append(kCreatedKeyName);
  return path;
}

std::string JournalValueName(int Index) {
  char buffer[16];
  // Index 12 gives "000012"; the buffer holds any int, sign included. "999999" is taken by the
  // notes for the program copies.
  std::snprintf(buffer, sizeof buffer, "%.6d", Index);
  return buffer;
}

// The source ends at the first space, while the destination is all that follows, so only the
// destination can contain spaces.
TCopyItems CopyLineItems(std::string_view Args) {
  std::string dest = foundation::DeleteItem(1, Args, ' ');
  std::size_t first = 0, last = dest.size();
  while (first < last && static_cast<unsigned char>(dest[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(dest[last - 1]) <= ' ') --last;
  return {foundation::GetItem(1, Args, ' '), dest.substr(first, last - first)};
}

TRegItems RegLineItems(std::string_view Text) {
  TRegItems items;
  items.KeyOnly = foundation::ItemCount(Text, ',') == 1;
  items.Key = foundation::GetItem(1, Text, ',');
  if (items.KeyOnly) return items;
  items.Name = foundation::GetItem(2, Text, ',');
  items.Type = foundation::GetItem(3, Text, ',');
  std::size_t comma = 0;
  // Finds the third comma; the value is everything after it, commas included. "K,N,T,1,2" has it
  // at 5, so the value is "1,2". With fewer commas the value stays empty.
  for (int i = 0; i < 3 && comma != std::string_view::npos; ++i) comma = Text.find(',', i == 0 ? 0 : comma + 1);
  if (comma != std::string_view::npos) items.Value = std::string(Text.substr(comma + 1));
  return items;
}

std::string ChangeFileExt(const std::string& Path, const std::string& Ext) {
  // Searching for separators too keeps a dot in a folder name from counting: "C:\a.b\c" gets Ext
  // appended, while "c.tmp" has its ending replaced. Ext must bring its own dot.
  std::size_t dot = Path.find_last_of(".\\:");
  if (dot == std::string::npos || Path[dot] != '.') return Path + Ext;
  return Path.substr(0, dot) + Ext;
}

// Gives a bare program name the system folder's full path, so starting it does not depend on the
// search path: "net start x" becomes "C:\Windows\System32\net start x" for that folder. A name
// that already has a path or drive is left alone.
std::string WithProgramInSystemFolder(const std::string& CmdLine, const std::string& SystemDir) {
  std::size_t start = CmdLine.find_first_not_of(" \t");
  if (start == std::string::npos) return CmdLine;
  bool quoted = CmdLine[start] == '"';
  std::size_t nameStart = start + (quoted ? 1 : 0);
  std::size_t end = quoted ? CmdLine.find('"', nameStart) : CmdLine.find_first_of(" \t", nameStart);
  if (end == std::string::npos) end = CmdLine.size();
  std::string program = CmdLine.substr(nameStart, end - nameStart);
  if (program.empty() || program.find_first_of("\\/:") != std::string::npos) return CmdLine;
  std::string full = SystemDir + "\\" + program;
  if (full.find(' ') != std::string::npos) full = "\"" + full + "\"";
  // Steps over the closing quote, since the old quotes are dropped and new ones are added only
  // when the full path contains a space.
  std::size_t after = quoted && end < CmdLine.size() ? end + 1 : end;
  return CmdLine.substr(0, start) + full + CmdLine.substr(after);
}

}  // namespace engine
