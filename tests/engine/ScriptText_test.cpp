#include "engine/ScriptText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;
using foundation::TWin32Version;
using foundation::wvWin2000P;
using foundation::wvWinVista;
using foundation::wvWinVista64;
using foundation::wvWinXP64;
using foundation::wvWinXPH;
using foundation::wvWinXPP;

TEST(ScriptText, SwitchesAreExactCaseSensitiveAndTheLastOneWins) {
  struct Case {
    std::vector<std::string> args;
    int mode;
    bool silent, force;
    int log;
  };
  // A later switch replaces an earlier one even if it asks for less: /e then /l ends at log level
  // 1, not 2. Near misses in case, dash or spaces are ignored like any other word, which is why
  // the program path may stay in the list.
  const Case cases[] = {
      {{}, smInstalling, false, false, 0},
      {{"/u"}, smUninstalling, false, false, 0},
      {{"/g"}, smUpgrading, false, false, 0},
      {{"/m"}, smRepairing, false, false, 0},
      {{"/u", "/m"}, smRepairing, false, false, 0},
      {{"/m", "/u"}, smUninstalling, false, false, 0},
      {{"/e", "/l"}, smInstalling, false, false, 1},
      {{"/l", "/e"}, smInstalling, false, false, 2},
      {{"/s", "/f"}, smInstalling, true, true, 0},
      {{"/U", "-u", "u", "/u ", " /u", "/uu", "/S", "/F", "/L", "/E", "/G", "/M"}, smInstalling, false, false, 0},
      {{"C:\\setup.exe", "/g", "other"}, smUpgrading, false, false, 0},
  };
  for (const auto& c : cases) {
    const TSetupSwitches s = ParseSetupSwitches(c.args);
    const std::string where = testing::PrintToString(c.args);
    EXPECT_EQ(s.Mode, c.mode) << where;
    EXPECT_EQ(s.Silent, c.silent) << where;
    EXPECT_EQ(s.Force, c.force) << where;
    EXPECT_EQ(s.LogLevel, c.log) << where;
  }
}

TEST(ScriptText, CommandLineSplitsIntoParameters) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  // Quotes only suspend splitting at blanks and are then dropped, so a"b c"d is the single word
  // "ab cd". An empty pair gives no word at all, and a quote that is never closed runs to the end
  // of the line.
  const Case cases[] = {
      {"setup.exe", {"setup.exe"}},
      {"\"C:\\Program Files\\setup.exe\" /s /f", {"C:\\Program Files\\setup.exe", "/s", "/f"}},
      {"  setup.exe\t/u   ", {"setup.exe", "/u"}},
      {"setup.exe a\"b c\"d", {"setup.exe", "ab cd"}},
      {"setup.exe \"\" /s", {"setup.exe", "/s"}},
      {"setup.exe \"/u", {"setup.exe", "/u"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST(ScriptText, TryStrToIntTakesOnlyWholeDecimalIntegers) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // The whole text has to be the number: blanks on either side, a lone sign or a trailing letter
  // refuse it. The smallest int is written as a subtraction because 2147483648 itself is not an
  // int literal.
  const Case cases[] = {
      {"0", true, 0},          {"12", true, 12},   {"-1", true, -1},  {"+7", true, 7},
      {"007", true, 7},        {"", false, 0},     {"-", false, 0},   {" 1", false, 0},
      {"1 ", false, 0},        {"1a", false, 0},   {"x", false, 0},   {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},      {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    // The odd start value exposes a success that forgets to store its result. What the variable
    // holds after a failure is left open.
    int v = 12345;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// A raw line as ExecuteCommand sees it in one mode on one Windows version.
struct LineCase {
  const char* line;
  bool upgrading;
  TWin32Version windows;
  // scNone together with runs set to true means that the line was parsed but its code is unknown.
  int command;
  bool runs;          // neither too short, nor skipped by prefix or condition
  const char* args;   // the text handed to the handler (when it runs)
};

TEST(ScriptText, LineGrammarSelectsCommandConditionAndArguments) {
  const LineCase cases[] = {
      {"CPY:VIZudOda.exe {InstallDir}\\VIZudOda.exe", false, wvWinXPP, scCPY, true, "VIZudOda.exe {InstallDir}\\VIZudOda.exe"},
      {"cpy:a b", false, wvWinXPP, scCPY, true, "a b"},
      {"Run:x", false, wvWinXPP, scRUN, true, "x"},
      {"DLL:a b", false, wvWinXPP, scDLL, true, "a b"},
      {"REG:HKEY_CURRENT_USER\\A", false, wvWinXPP, scREG, true, "HKEY_CURRENT_USER\\A"},
      {"XRN:p", false, wvWinXPP, scXRN, true, "p"},  // the second XRN entry is never selected
      {"XRK:k", false, wvWinXPP, scXRK, true, "k"},
      {"SVC:s", false, wvWinXPP, scSVC, true, "s"},
      {"STS:{Foo}", false, wvWinXPP, scSTS, true, "{Foo}"},
      {"DIR:{InstallDir}\\Help,F,F", false, wvWinXPP, scDIR, true, "{InstallDir}\\Help,F,F"},
      {"SCT:a,b", false, wvWinXPP, scSCT, true, "a,b"},
      {"ERR:anything", false, wvWinXPP, scERR, true, "anything"},
      {"XYZ:a", false, wvWinXPP, scNone, true, "YZ:a"},
      {"CPY", false, wvWinXPP, scCPY, true, ""},
      {"CPY-a b", false, wvWinXPP, scCPY, true, "a b"},  // any separator character
      {"ab", false, wvWinXPP, scNone, false, ""},
      {"", false, wvWinXPP, scNone, false, ""},
      // Windows-version conditions.
      {"CPY@WINXPH;WINXPP:a b", false, wvWinXPH, scCPY, true, "a b"},
      {"CPY@WINXPH;WINXPP:a b", false, wvWinXPP, scCPY, true, "a b"},
      {"CPY@WINXPH;WINXPP:a b", false, wvWin2000P, scCPY, false, ""},
      {"CPY@~WinXP64;WINVISTA64:a b", false, wvWinXPP, scCPY, true, "a b"},
      {"CPY@~WinXP64;WINVISTA64:a b", false, wvWinXP64, scCPY, false, ""},
      {"CPY@~WinXP64;WINVISTA64:a b", false, wvWinVista64, scCPY, false, ""},
      {"CPY@WINVISTA:a b", false, wvWinVista64, scCPY, true, "a b"},  // names match by prefix
      {"CPY@WINXPP:a C:\\x", false, wvWinXPP, scCPY, true, "a C:\\x"},
      {"CPY@WINXPP", false, wvWinXPP, scCPY, true, ""},
      {"CPY@:a", false, wvWinXPP, scCPY, false, ""},  // the empty set holds nothing
      {"CPY@~:a", false, wvWinXPP, scCPY, true, "a"},
      // Upgrade prefixes.
      {"(5.*:1)DLL:x {System}\\x", false, wvWinXPP, scNone, false, ""},
      {"CPY:a b", true, wvWinXPP, scNone, false, ""},
      {"(4.*:1)CPY:a {InstallDir}\\a", true, wvWinXPP, scCPY, true, "a {InstallDir}\\a"},
      {"()CPY:a b", true, wvWinXPP, scNone, false, ""},
      {"(4.*:1CPY:a b", true, wvWinXPP, scNone, false, ""},
      {"(4.*:5)CPY:a b", true, wvWinXPP, scNone, false, ""},
      {"(4.*:-1)CPY:a b", true, wvWinXPP, scNone, false, ""},
      {"(4.*:x)CPY:a b", true, wvWinXPP, scCPY, true, "a b"},  // a non-number is mode 0
      {"(4.*:2)CPY@WINXPH:a b", true, wvWinXPP, scCPY, false, ""},
  };
  for (const auto& c : cases) {
    const TScriptLine p = ParseScriptLine(c.line, c.upgrading);
    const bool runs = !p.TooShort && !p.PrefixSkip && ConditionHolds(p, c.windows);
    const std::string where = std::string(c.line) + (c.upgrading ? " (upgrading)" : "");
    // The line read once for every mode is the line of this mode.
    const TScriptAction once = InterpretScriptLine(c.line);
    const TScriptLine q = once.In(c.upgrading);
    EXPECT_EQ(q.TooShort, p.TooShort) << where;
    EXPECT_EQ(q.PrefixSkip, p.PrefixSkip) << where;
    EXPECT_EQ(once.Runs(c.upgrading), !p.TooShort && !p.PrefixSkip) << where;
    if (!p.TooShort && !p.PrefixSkip) {
      EXPECT_EQ(q.HasPrefix, p.HasPrefix) << where;
      EXPECT_EQ(q.PrefixPatterns, p.PrefixPatterns) << where;
      EXPECT_EQ(q.PrefixMode, p.PrefixMode) << where;
      EXPECT_EQ(q.Command, p.Command) << where;
      EXPECT_EQ(q.Args, p.Args) << where;
      EXPECT_EQ(ConditionHolds(q, c.windows), ConditionHolds(p, c.windows)) << where;
    }
    EXPECT_EQ(runs, c.runs) << where;
    if (!runs) continue;
    EXPECT_EQ(p.Command, c.command) << where;
    EXPECT_EQ(p.Args, c.args) << where;
  }
}

TEST(ScriptText, KeyPathLevelsRunFromTheTop) {
  EXPECT_EQ(KeyPathLevels("SOFTWARE\\A\\B"), (std::vector<std::string>{"SOFTWARE", "SOFTWARE\\A", "SOFTWARE\\A\\B"}));
  EXPECT_EQ(KeyPathLevels("\\A\\\\B\\"), (std::vector<std::string>{"A", "A\\B"}));
  EXPECT_TRUE(KeyPathLevels("").empty());
}

// Every entry of the command table is selected by its name in any letter case, but the value
// deletion, whose name the run entry before it takes; the numbers stay those the detail log
// has always written.
TEST(ScriptText, CommandTableNamesSelectTheirEntries) {
  for (std::size_t i = 0; i < kScriptCommands.size(); ++i) {
    const std::string name(kScriptCommands[i].Name);
    std::string lower = name;
    for (char& ch : lower) ch = static_cast<char>(ch - 'A' + 'a');
    const int expected = static_cast<int>(i) == scXRV ? scXRN : static_cast<int>(i);
    EXPECT_EQ(ParseScriptLine(name + ":x", false).Command, expected) << name;
    EXPECT_EQ(ParseScriptLine(lower + ":x", false).Command, expected) << lower;
  }
  const int numbers[] = {scCPY, scRUN, scDLL, scREG, scXRN, scXRK, scXRV, scSVC, scSTS, scDIR, scSCT, scERR, scNone};
  for (int i = 0; i < static_cast<int>(std::size(numbers)); ++i) EXPECT_EQ(numbers[i], i);
  EXPECT_EQ(kScriptCommands[scERR].Handler, nullptr);
  for (const auto& entry : kScriptCommands) EXPECT_NE(entry.Interpret, nullptr) << entry.Name;
}

TEST(ScriptText, UpgradePrefixGivesPatternsAndMode) {
  struct Case {
    const char* line;
    const char* patterns;
    int mode;
  };
  // The patterns come back as one text with the semicolons still in it. A prefix without a mode
  // means mode 0, and "(:4)" is accepted with no patterns although "()" is skipped.
  const Case cases[] = {
      {"(4.*:1)CPY:a b", "4.*", 1},
      {"(4.*;5.0.*:3)REG:k", "4.*;5.0.*", 3},
      {"(4.*)REG:k", "4.*", 0},
      {"(:4)REG:k", "", 4},
  };
  for (const auto& c : cases) {
    const TScriptLine p = ParseScriptLine(c.line, true);
    ASSERT_TRUE(p.HasPrefix) << c.line;
    ASSERT_FALSE(p.PrefixSkip) << c.line;
    EXPECT_EQ(p.PrefixPatterns, c.patterns) << c.line;
    EXPECT_EQ(p.PrefixMode, c.mode) << c.line;
  }
}

TEST(ScriptText, ModeGroupsExpandPerMode) {
  struct Case {
    const char* text;
    // Indexed by setup mode, 0 to 4.
    std::array<const char*, 5> byMode;
  };
  // An item missing for a mode gives an empty text, and the blanks around the group stay, hence
  // the two spaces after /s. An opening bracket without a closing one is left as text. After a
  // replacement the scan sees the new text again: in mode 0 "[[a;b]c;d]" turns into "[ac;d]",
  // which is itself a group and gives "ac".
  const Case cases[] = {
      {"[a;b]", {"a", "b", "", "", ""}},
      {"x[;y]z", {"xz", "xyz", "xz", "xz", "xz"}},
      {"Regsvr32.exe /s [;/u] \"f\"", {"Regsvr32.exe /s  \"f\"", "Regsvr32.exe /s /u \"f\"", "Regsvr32.exe /s  \"f\"",
                                        "Regsvr32.exe /s  \"f\"", "Regsvr32.exe /s  \"f\""}},
      {"[0;1;2;3;4;5]", {"0", "1", "2", "3", "4"}},
      {"[a;b][c;d]", {"ac", "bd", "", "", ""}},
      {"no groups", {"no groups", "no groups", "no groups", "no groups", "no groups"}},
      {"open [a;b", {"open [a;b", "open [a;b", "open [a;b", "open [a;b", "open [a;b"}},
      {"[a;b] then [c", {"a then [c", "b then [c", " then [c", " then [c", " then [c"}},
      {"]x[a]", {"]xa", "]x", "]x", "]x", "]x"}},
      // "[[a;b]" is the first group, with the items "[a" and "b"; "[ac;d]" then follows in mode 0.
      {"[[a;b]c;d]", {"ac", "bc;d]", "c;d]", "c;d]", "c;d]"}},
      {"[]", {"", "", "", "", ""}},
  };
  for (const auto& c : cases)
    for (int mode = 0; mode < 5; ++mode)
      EXPECT_EQ(ExpandModeGroups(c.text, mode), c.byMode[mode]) << c.text << " mode " << mode;
}

// The expected codes fix the order of the checks: duplicate name first (-107), then full table
// (-108), then the form of the name (-105). That is why "{}" changes from -105 to -108 once the
// table is full, while "{A}" stays a duplicate.
TEST(ScriptText, MacroTableAddsInOrderAndRefusesWithItsCodes) {
  TMacroTable table;
  EXPECT_EQ(table.Add("{InstallDir}", "x"), -107);
  EXPECT_EQ(table.Add("{}", "x"), -105);
  EXPECT_EQ(table.Add("Name", "x"), -105);
  EXPECT_EQ(table.Add("{Name", "x"), -105);
  EXPECT_EQ(table.Add("", "x"), -107);  // the empty name equals the name of a free slot
  EXPECT_EQ(table.Add("{A}", "1"), 0);
  EXPECT_EQ(table.Add("{A}", "2"), -107);
  EXPECT_EQ(table.Add("{a}", "3"), 0);  // names are case-sensitive
  // Indices 2 to 50 add 49 names, which with {A} and {a} makes the 51 that fit.
  for (int i = 2; i < 51; ++i) EXPECT_EQ(table.Add("{M" + std::to_string(i) + "}", "v"), 0) << i;
  EXPECT_EQ(table.Add("{Last}", "v"), -108);  // the 52nd custom name
  EXPECT_EQ(table.Add("{}", "v"), -108);      // a full table is reported before a bad name
  EXPECT_EQ(table.Add("{A}", "v"), -107);
  // {A} still has its first value, so a refused Add changes nothing.
  EXPECT_EQ(table.Expand("{A}{a}"), "13");
}

// Expansion is one pass over the slots, so a value can bring in only names from later slots.
// {Tool} in slot 14 yields {Base}, whose slot 13 has passed, and {Sub}, whose slot 15 is still to
// come; the {Version} that {Sub} brings in is too late again. The single pass is also what makes
// expansion end when values name each other.
TEST(ScriptText, MacrosExpandInSlotOrder) {
  TMacroTable table;
  table.SetBuiltIn(bmInstallDir, "C:\\P\\A");
  table.SetBuiltIn(bmVersion, "5.0");
  ASSERT_EQ(table.Add("{Base}", "{InstallDir}\\bin"), 0);  // slot 13: a built-in name stays
  ASSERT_EQ(table.Add("{Tool}", "{Base}\\t.exe {Sub}"), 0);  // slot 14: {Base} is earlier
  ASSERT_EQ(table.Add("{Sub}", "-v{Version}"), 0);           // slot 15
  EXPECT_EQ(table.Expand("{Base}"), "{InstallDir}\\bin");
  EXPECT_EQ(table.Expand("{InstallDir}\\x {Version}"), "C:\\P\\A\\x 5.0");
  EXPECT_EQ(table.Expand("{Tool}"), "{Base}\\t.exe -v{Version}");
  EXPECT_EQ(table.Expand("{Foo} {installdir}"), "{Foo} {installdir}");
  EXPECT_EQ(table.Expand("{Windows}"), "");  // built-in values are empty until a run sets them
}

TEST(ScriptText, CompareVersionsOrdersAsTheInstallerDoes) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"5.0.1.10", "5.0.1.2", 1},  {"5.0.1.2", "5.0.1.10", -1}, {"1.0", "1.0.0.0", -1},
      {"1.0.0.0.9", "1.0.0.0", 0}, {"2.0b", "2.0A", 1},         {"", "", 1},
      {"", "1.0", -1},             {"1.0", "", 1},              {"5.0", "4.5", 1},
      {"5.0.0.0", "5.0.0.0", 0},   {"2.0a", "2.0A", 0},         {"05.1", "5.1", 0},
      // Items that do not fit an integer compare as text; huge numbers never overflow.
      {"2147483647", "-2147483648", 1}, {"-2147483648", "2147483647", -1},
      {"99999999999", "2", 1},
  };
  for (const auto& c : cases) {
    const int r = CompareVersions(c.a, c.b);
    // Only the sign is part of the contract, so the result is reduced to -1, 0 or 1 before it is
    // compared.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

// The items of copy and registry lines, the link name and the path-less program, as the
// command handlers and the install benchmark's plan take them.
TEST(ScriptText, LineItemsAsTheHandlersTakeThem) {
  // The source ends at the first blank, so only the destination may contain spaces; blanks around
  // the destination are trimmed.
  const TCopyItems copy = CopyLineItems("a.dll  {InstallDir}\\b c.dll \t");
  EXPECT_EQ(copy.Source, "a.dll");
  EXPECT_EQ(copy.Dest, "{InstallDir}\\b c.dll");

  // With no comma the whole text is a key, and its trailing backslash is kept.
  const TRegItems key = RegLineItems("Software\\A B\\");
  EXPECT_TRUE(key.KeyOnly);
  EXPECT_EQ(key.Key, "Software\\A B\\");
  // Only the first three commas separate items. All later ones belong to the value, empty parts
  // included.
  const TRegItems value = RegLineItems("Software\\A,Name,1,x,y,,z");
  EXPECT_FALSE(value.KeyOnly);
  EXPECT_EQ(value.Key, "Software\\A");
  EXPECT_EQ(value.Name, "Name");
  EXPECT_EQ(value.Type, "1");
  EXPECT_EQ(value.Value, "x,y,,z");
  EXPECT_EQ(RegLineItems("K,N,2").Value, "");

  // Only a dot in the last path part starts an extension, so the one in the folder "a.b" is left
  // alone.
  EXPECT_EQ(ChangeFileExt("C:\\a.b\\Online Help", ".lnk"), "C:\\a.b\\Online Help.lnk");
  EXPECT_EQ(ChangeFileExt("C:\\a\\x.txt", ".lnk"), "C:\\a\\x.lnk");

  const std::string sys = "C:\\windows\\system32";
  // A program without a folder gets the system folder in front. Quotes are rebuilt, not copied:
  // they go when the full path has no space and are added when it has one. A program that already
  // has a path stays as written.
  EXPECT_EQ(WithProgramInSystemFolder("Regsvr32.exe /s \"x\"", sys), sys + "\\Regsvr32.exe /s \"x\"");
  EXPECT_EQ(WithProgramInSystemFolder("\"Regsvr32.exe\" /u", sys), sys + "\\Regsvr32.exe /u");
  EXPECT_EQ(WithProgramInSystemFolder("a.exe", "C:\\Sys Dir"), "\"C:\\Sys Dir\\a.exe\"");
  EXPECT_EQ(WithProgramInSystemFolder("\"C:\\P F\\t.exe\" /x", sys), "\"C:\\P F\\t.exe\" /x");
}

TEST(ScriptText, JournalNamesAndKeys) {
  // Padding to six digits makes the text order of the names equal to their numeric order up to
  // 999999.
  EXPECT_EQ(JournalValueName(0), "000000");
  EXPECT_EQ(JournalValueName(17), "000017");
  EXPECT_EQ(JournalValueName(999999), "999999");
  EXPECT_EQ(JournalKeyPath("P", "5.0.1.2", smInstalling), "SOFTWARE\\VEMK\\Installer\\P\\5.0.1.2\\Installing");
  EXPECT_EQ(JournalKeyPath("P", "1", smWizard), "SOFTWARE\\VEMK\\Installer\\P\\1\\Wizard");
  EXPECT_EQ(SetupModeName(smUpgrading), "Upgrading");
  // A mode outside the known range gives an empty name, above it as well as below.
  EXPECT_EQ(SetupModeName(5), "");
  EXPECT_EQ(SetupModeName(-1), "");
}

}  // namespace
