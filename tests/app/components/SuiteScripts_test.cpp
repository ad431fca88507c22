// The ten units' tables against the engine's own rules: package layout, line grammar, macros.
#include "app/components/SuiteScripts.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "engine/PackageTable.h"
#include "engine/ScriptText.h"
#include "foundation/StrLib.h"

namespace {

using app::SuiteComponents;
using app::TComponentUnit;
using foundation::TWin32Version;

engine::TPackageTable RegisterAll() {
  engine::TPackageTable table;
  for (const TComponentUnit* unit : SuiteComponents()) {
    const app::TComponentTables tables = app::ComponentTables(*unit);
    EXPECT_TRUE(table.RegisterComponent(tables.Lines, tables.FileNames, tables.Sizes)) << unit->Name;
  }
  return table;
}

// Offset of each unit's first file and each unit's own total, as the suite's tables give them.
TEST(SuiteScripts, PackageLayoutFollowsRegistrationOrder) {
  struct Expected {
    const TComponentUnit* Unit;
    std::int32_t FirstOffset;
    std::int64_t Bytes;
  };
  const Expected expected[] = {
      {&app::FPDriverSetupLib, 0, 2'806'087},
      {&app::VovSysSetupLib, 2'806'087, 10'645'248},
      {&app::VovSysSetupLib2, 13'451'335, 13'906'944},
      {&app::CompPtcSetupLib, 27'358'279, 9'549'824},
      {&app::PwdBankSetupLib, 36'908'103, 6'430'296},
      {&app::FPLaunchSetupLib, 43'338'399, 7'915'254},
      {&app::HelpSetupLib, 51'253'653, 12},
      {&app::HelpSetupLib2, 51'253'665, 10},
      {&app::SKAPISetupLib, 51'253'675, 3'353'088},
      {&app::TPMSetupLib, 54'606'763, 151'552},
  };
  ASSERT_EQ(std::size(expected), SuiteComponents().size());
  const engine::TPackageTable table = RegisterAll();
  EXPECT_EQ(table.FileCount(), 49u);
  EXPECT_EQ(table.Lines().size(), 119u);
  EXPECT_EQ(table.Total(), 54'758'315u);
  EXPECT_EQ(table.Total(), app::kSuitePackageSize);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const TComponentUnit& unit = *SuiteComponents()[i];
    EXPECT_EQ(&unit, expected[i].Unit) << "registration order at " << i;
    std::int64_t bytes = 0;
    for (const app::TSuiteFile& file : unit.Files) bytes += file.Size;
    EXPECT_EQ(bytes, expected[i].Bytes) << unit.Name;
    const int first = table.IndexOfFile(unit.Files.front().Name);
    ASSERT_GE(first, 0) << unit.Name;
    EXPECT_EQ(table.Offset(static_cast<std::size_t>(first)), expected[i].FirstOffset) << unit.Name;
  }
  const auto files = app::SuitePackageFiles();
  ASSERT_EQ(files.size(), table.FileCount());
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(files[i].Name, table.FileName(i));
}

// Each of the 49 files by name and size, in the order of its bytes in "Setup.bin": a size at the
// wrong file would cut two files of a real package at the wrong places, with the unit totals and
// the package size still right.
TEST(SuiteScripts, EveryFileHasItsOwnSize) {
  // clang-format off
  const app::TSuiteFile expected[] = {
      // driver
      {"ATSC70PBA.dll", 208'896}, {"VIZudOda.exe", 1'146'880}, {"DemoAPI.dll", 708'096}, {"INT15.dll", 81'920},
      {"int15.sys", 69'632}, {"Int15DriverSetup.exe", 400'711}, {"PBAGUI.dll", 189'952},
      // system, system 2
      {"AFPUni.sys", 46'848}, {"FirstWzd.exe", 5'436'928}, {"VovSysInit.exe", 1'573'376}, {"VovWzd.exe", 3'588'096},
      {"About.exe", 2'361'344}, {"Backup.exe", 3'154'432}, {"Restore.exe", 3'150'336}, {"SysSet.exe", 5'240'832},
      // logon
      {"biologon.dll", 5'632}, {"CompPtc.dll", 2'340'352}, {"CompPtcV.dll", 143'360}, {"CompPtcV64.dll", 180'736},
      {"CompPtcVUI.exe", 2'532'352}, {"Pwdf.exe", 1'689'088}, {"PwdFilter.dll", 89'600},
      {"PwdFilterV64.dll", 104'960}, {"ShlCmd.exe", 19'456}, {"WinNotify.dll", 2'444'288},
      // password bank, launcher
      {"PwdBank.exe", 4'872'280}, {"PwdBankHook.dll", 1'558'016}, {"FPLaunch.exe", 3'439'616},
      {"FPLaunchCache.dll", 118'784}, {"FPLaunchCache64.dll", 136'192}, {"FPMenu.exe", 3'865'088},
      {"IETag.ico", 355'574},
      // help, help 2
      {"OnlineHelp_CHS.chm", 2}, {"OnlineHelp_CHT.chm", 2}, {"OnlineHelp_DEU.chm", 2}, {"OnlineHelp_ENU.chm", 2},
      {"OnlineHelp_ESP.chm", 2}, {"OnlineHelp_FRA.chm", 2}, {"OnlineHelp_ITA.chm", 2}, {"OnlineHelp_JPN.chm", 2},
      {"OnlineHelp_NLD.chm", 2}, {"OnlineHelp_PTG.chm", 2}, {"OnlineHelp_RUS.chm", 2},
      // fingerprint API, TPM
      {"SCryptAPI.dll", 114'688}, {"SCryptAPI_64.dll", 119'296}, {"SKSVC.exe", 2'873'344},
      {"SKX5KAPI.dll", 114'688}, {"SKX5KAPI_64.dll", 131'072}, {"tpmsvr.exe", 151'552},
  };
  // clang-format on
  const std::vector<app::TSuiteFile> files = app::SuitePackageFiles();
  ASSERT_EQ(files.size(), std::size(expected));
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].Name, expected[i].Name) << "file " << i;
    EXPECT_EQ(files[i].Size, expected[i].Size) << expected[i].Name;
  }
}

// Every line is one the engine's grammar reads as a command with well-formed arguments, and every
// copied file is in the package (only the file-protection driver travels without a line).
TEST(SuiteScripts, EveryLineParsesAndNamesRegisteredFiles) {
  const engine::TPackageTable table = RegisterAll();
  const std::set<std::string_view> statuses{"{INSTALLDrivers}", app::kStatusInstallCompPtc,
                                            app::kStatusUninstallPwdBank, app::kStatusUninstallFPLaunch,
                                            app::kStatusInstallVovSys};
  const std::set<std::string> roots{"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
  std::set<int> copied;  // indexes of the files that a line copies
  for (const std::string& line : table.Lines()) {
    SCOPED_TRACE(line);
    const engine::TScriptLine parsed = engine::ParseScriptLine(line, false);
    ASSERT_FALSE(parsed.TooShort);
    ASSERT_FALSE(parsed.PrefixSkip);
    if (parsed.HasCondition) {
      EXPECT_FALSE(parsed.Versions.Empty());
    }
    const std::string& args = parsed.Args;
    switch (parsed.Command) {
      case engine::scCPY:
      case engine::scDLL: {
        const std::string source = foundation::GetItem(1, args, ' ');
        EXPECT_GE(table.IndexOfFile(source), 0) << "not in the package: " << source;
        EXPECT_FALSE(foundation::DeleteItem(1, args, ' ').empty());
        copied.insert(table.IndexOfFile(source));
        break;
      }
      case engine::scREG: {
        EXPECT_TRUE(roots.count(foundation::GetItem(1, args, '\\')));
        const int items = foundation::ItemCount(args, ',');
        if (items == 1) break;
        ASSERT_GE(items, 4);
        const std::string type = foundation::GetItem(3, args, ',');
        ASSERT_EQ(type.size(), 1u);
        EXPECT_NE(std::string("123").find(type[0]), std::string::npos);
        int value = 0;
        if (type == "2") {
          EXPECT_TRUE(engine::TryStrToInt(foundation::GetItem(4, args, ','), value));
        }
        break;
      }
      case engine::scSCT:
        EXPECT_EQ(foundation::ItemCount(args, ','), 7);
        break;
      case engine::scDIR:
        EXPECT_FALSE(foundation::GetItem(1, args, ',').empty());
        break;
      case engine::scRUN:
        EXPECT_FALSE(foundation::GetItem(1, args, ',').empty());
        break;
      case engine::scSTS:
        EXPECT_TRUE(statuses.count(args)) << "no hook knows " << args;
        break;
      default:
        ADD_FAILURE() << "command " << parsed.Command << " is not one the scripts use";
    }
  }
  for (std::size_t i = 0; i < table.FileCount(); ++i)
    EXPECT_EQ(copied.count(static_cast<int>(i)) > 0, table.FileName(i) != "AFPUni.sys") << table.FileName(i);
}

// The three conditions select what the scripts mean by them.
TEST(SuiteScripts, ConditionsSelectTheirVersions) {
  using namespace foundation;
  const std::map<std::string, std::set<TWin32Version>> selected{
      {"@WINVISTA", {wvWinVista, wvWinVista64}},
      {"@WinXP64;WINVISTA64", {wvWinXP64, wvWinVista64}},
  };
  std::set<std::string> seen;
  for (const TComponentUnit* unit : SuiteComponents())
    for (std::string_view line : unit->Lines) {
      if (line.size() < 4 || line[3] != '@') continue;
      const std::string condition(line.substr(3, line.find(':') - 3));
      seen.insert(condition);
      const engine::TScriptLine parsed = engine::ParseScriptLine(line, false);
      for (int v = 0; v < kWin32VersionCount; ++v) {
        const auto version = static_cast<TWin32Version>(v);
        const bool sixtyFour = version == wvWinXP64 || version == wvWinVista64;
        const bool expected =
            condition == "@~WinXP64;WINVISTA64" ? !sixtyFour : selected.at(condition).count(version) > 0;
        EXPECT_EQ(engine::ConditionHolds(parsed, version), expected)
            << line << " on " << Win32VersionName(version);
      }
    }
  EXPECT_EQ(seen, (std::set<std::string>{"@~WinXP64;WINVISTA64", "@WINVISTA", "@WinXP64;WINVISTA64"}));
}

// The package file that ends at a destination after the lines ran forward on Version.
std::map<std::string, std::string> FinalCopies(TWin32Version Version) {
  std::map<std::string, std::string> final;
  for (const TComponentUnit* unit : SuiteComponents())
    for (std::string_view line : unit->Lines) {
      const engine::TScriptLine parsed = engine::ParseScriptLine(line, false);
      if ((parsed.Command != engine::scCPY && parsed.Command != engine::scDLL) ||
          !engine::ConditionHolds(parsed, Version))
        continue;
      final[foundation::DeleteItem(1, parsed.Args, ' ')] = foundation::GetItem(1, parsed.Args, ' ');
    }
  return final;
}

TEST(SuiteScripts, EachSystemEndsWithItsOwnLibraries) {
  using namespace foundation;
  struct Case {
    TWin32Version Version;
    const char* Logon;
    const char* Filter;
    const char* Cache;
    bool Api32;
  };
  const Case cases[] = {
      {wvWinXPP, "CompPtc.dll", "PwdFilter.dll", "FPLaunchCache.dll", true},
      {wvWin2000P, "CompPtc.dll", "PwdFilter.dll", "FPLaunchCache.dll", true},
      {wvWinVista, "CompPtcV.dll", "PwdFilter.dll", "FPLaunchCache.dll", true},
      {wvWinVista64, "CompPtcV64.dll", "PwdFilterV64.dll", "FPLaunchCache64.dll", false},
      {wvWinXP64, "CompPtcV64.dll", "PwdFilterV64.dll", "FPLaunchCache64.dll", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Win32VersionName(c.Version));
    const auto final = FinalCopies(c.Version);
    EXPECT_EQ(final.at(R"({InstallDir}\{CompPtc.dll})"), c.Logon);
    EXPECT_EQ(final.at(R"({InstallDir}\{PwdFilter.dll})"), c.Filter);
    EXPECT_EQ(final.at(R"({InstallDir}\{FPLaunchCache.dll})"), c.Cache);
    EXPECT_EQ(final.count(R"({System}\SCryptAPI.dll)") + final.count(R"({System}\SKX5KAPI.dll)"),
              c.Api32 ? 2u : 0u);
    EXPECT_EQ(final.count(R"({System64}\SCryptAPI_64.dll)") + final.count(R"({System64}\SKX5KAPI_64.dll)"),
              c.Api32 ? 0u : 2u);
  }
}

// The two 64-bit libraries of the fingerprint API are the only files for the 64-bit system folder.
TEST(SuiteScripts, System64FilesAreTheTwo64BitApiLibraries) {
  std::set<std::string> found;
  for (const app::TSuiteFile& file : app::SuitePackageFiles())
    if (app::IsSystem64File(file.Name)) found.emplace(file.Name);
  EXPECT_EQ(found, (std::set<std::string>{"SCryptAPI_64.dll", "SKX5KAPI_64.dll"}));
  EXPECT_TRUE(app::IsSystem64File("skx5kapi_64.DLL"));
  EXPECT_FALSE(app::IsSystem64File("SKSVC.exe"));
}

// Adds every unit's macros in registration order, with stand-in values, to a table whose
// built-in slots hold values as a run sets them; returns how many were stored.
int AddUnitMacros(engine::TMacroTable& table) {
  for (int slot = 0; slot < engine::TMacroTable::kBuiltInCount; ++slot)
    table.SetBuiltIn(static_cast<engine::TBuiltInMacro>(slot), "builtin" + std::to_string(slot));
  int stored = 0;
  for (const TComponentUnit* unit : SuiteComponents())
    for (const app::TUnitMacro& macro : unit->Macros) {
      // A stand-in value without braces, as every text, name and folder the units give.
      const std::string value = macro.Source == app::TMacroSource::Literal
                                    ? std::string(macro.Literal)
                                    : "value of " + std::string(macro.Name.substr(1, macro.Name.size() - 2));
      const int code = table.Add(macro.Name, value);
      EXPECT_TRUE(code == 0 || code == -107) << macro.Name << " refused with " << code;
      stored += code == 0;
    }
  return stored;
}

// After the ten registrations the table holds 50 of its 64 slots: 14 more names fit, no 15th.
TEST(SuiteScripts, MacroTableHoldsFiftyOfSixtyFourSlots) {
  engine::TMacroTable table;
  EXPECT_EQ(engine::TMacroTable::kBuiltInCount + AddUnitMacros(table), 50);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(table.Add("{free" + std::to_string(i) + "}", "x"), 0) << i;
  EXPECT_EQ(table.Add("{one too many}", "x"), -108);
}

// A repeated name carries the value its first unit gave it, so the refusal loses nothing.
TEST(SuiteScripts, RepeatedMacrosRepeatTheirValues) {
  std::map<std::string_view, const app::TUnitMacro*> first;
  for (const TComponentUnit* unit : SuiteComponents())
    for (const app::TUnitMacro& macro : unit->Macros) {
      auto [it, added] = first.emplace(macro.Name, &macro);
      if (added) continue;
      EXPECT_EQ(it->second->Source, macro.Source) << macro.Name;
      EXPECT_EQ(it->second->TextId, macro.TextId) << macro.Name;
      EXPECT_EQ(it->second->Literal, macro.Literal) << macro.Name;
    }
}

// In every mode and on every Windows version the product accepts, a line that runs holds no
// "{...}" after expansion except what the scripts mean literally: the status texts the hooks
// compare, the browser extension's class ids, and the RunOnce value name that no unit sets.
TEST(SuiteScripts, NoUnknownMacroAfterExpansion) {
  engine::TMacroTable table;
  AddUnitMacros(table);
  const std::regex braces(R"(\{[^{}]*\})");
  const std::regex classId(R"(\{[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\})");
  const std::set<std::string> literal{"{INSTALLDrivers}",
                                      std::string(app::kStatusInstallCompPtc),
                                      std::string(app::kStatusUninstallPwdBank),
                                      std::string(app::kStatusUninstallFPLaunch),
                                      std::string(app::kStatusInstallVovSys),
                                      "{VovSysInitRegName}"};
  std::set<std::string> leftovers;
  std::map<std::string, std::string> unknown;  // each unknown name with the first line holding it
  for (int mode = 0; mode < engine::kSetupModeCount; ++mode)
    for (int v = foundation::wvWin2000P; v <= foundation::wvWinVista64; ++v)
      for (const TComponentUnit* unit : SuiteComponents())
        for (std::string_view line : unit->Lines) {
          // Lines without an upgrade prefix do not run when upgrading; expand them anyway.
          const engine::TScriptLine parsed = engine::ParseScriptLine(line, false);
          if (!engine::ConditionHolds(parsed, static_cast<TWin32Version>(v))) continue;
          const std::string expanded = table.Expand(engine::ExpandModeGroups(parsed.Args, mode));
          for (std::sregex_iterator it(expanded.begin(), expanded.end(), braces), end; it != end; ++it) {
            const std::string found = it->str();
            if (std::regex_match(found, classId)) continue;
            leftovers.insert(found);
            if (!literal.count(found))
              unknown.emplace(found, std::string(line) + " (mode " + std::to_string(mode) + ")");
          }
        }
  for (const auto& [name, where] : unknown) ADD_FAILURE() << name << " left in " << where;
  EXPECT_EQ(leftovers, literal);
}

}  // namespace
