// The registration of the ten units against a real installer component: macros, lines and files.
#include "app/components/ComponentRegistration.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "app/ProductConstants.h"
#include "foundation/WinLib.h"
#include "tests/support/SetupTestSupport.h"

namespace {

using engine::TMacroTable;
using engine::TSetup;

class ComponentRegistration : public ::testing::Test {
 protected:
  ComponentRegistration() : setup_(nullptr, setuptest::MakeEnvironment({}, nullptr), macros_) {}
  static void SetUpTestSuite() { app::LoadProductConstants(); }
  static void TearDownTestSuite() { app::FreeProductConstants(); }
  void RegisterAll(std::vector<bool>* results = nullptr) {
    for (const app::TComponentUnit* unit : app::SuiteComponents()) {
      const bool result = app::RegisterComponentUnit(setup_, *unit);
      if (results) results->push_back(result);
    }
  }
  std::string Value(const std::string& name) const { return setup_.ExpandMacros(name); }

  // Must stay declared before setup_: members are built in this order and destroyed in reverse, so
  // the table exists for as long as the setup that was given it.
  TMacroTable macros_;
  TSetup setup_;
};

TEST_F(ComponentRegistration, RegistersTheTenUnitsInOrder) {
  std::vector<bool> results;
  RegisterAll(&results);
  EXPECT_EQ(results, std::vector<bool>(10, true));
  std::vector<std::string> lines;
  std::vector<std::string> files;
  // Joins the units' lines and files in list order. The comparison below therefore holds only
  // while SuiteComponents lists the units in the order of kRegistrations.
  for (const app::TComponentUnit* unit : app::SuiteComponents()) {
    lines.insert(lines.end(), unit->Lines.begin(), unit->Lines.end());
    for (const app::TSuiteFile& file : unit->Files) files.emplace_back(file.Name);
  }
  EXPECT_EQ(setup_.ScriptLines(), lines);
  // Fatal on purpose: the loop below asks the package for each index up to files.size().
  ASSERT_EQ(setup_.Package().FileCount(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(setup_.Package().FileName(i), files[i]);
  EXPECT_EQ(setup_.Package().Total(), app::kSuitePackageSize);
}

TEST_F(ComponentRegistration, MacrosTakeTheirValuesFromTheirSources) {
  RegisterAll();
  char program[MAX_PATH];
  // GetModuleFileNameA returns the length it wrote, which becomes the string's length. {Setup.exe}
  // is then expected to be the part after the last backslash: "C:\a\b.exe" gives "b.exe".
  const std::string path(program, GetModuleFileNameA(nullptr, program, MAX_PATH));
  const struct {
    const char* Name;
    std::string Expected;
  } cases[] = {
      {"{FirstWzd}", "System Wizard"},
      {"{ShowVovWzd}", "Show System Tray icon"},
      {"{UninstallAP}", "Uninstall"},
      {"{SysSet}", "System Settings"},
      {"{Backup}", "Back up User Data File"},
      {"{Restore}", "Restore User Data File"},
      {"{About}", "About"},
      {"{ProductSysFolder}", "System"},
      {"{OnLineHelp}", "Online Help"},
      {"{VovSysInit.exe}", "SysInit.exe"},
      {"{Pwdf.exe}", "PWdf.exe"},
      {"{FPMenu.exe}", "Reminder.exe"},
      {"{AllProgramsFolderL1}", app::MakerName()},
      {"{AllProgramsFolderL2}", app::ProductFullName()},
      {"{RegRoot}", app::kProductKey},
      {"{Setup.exe}", path.substr(path.rfind('\\') + 1)},
      {"{System64}", foundation::GetSystemDir()},
  };
  // With an empty maker name the comparison for {AllProgramsFolderL1} could pass as empty against
  // empty.
  ASSERT_FALSE(app::MakerName().empty());
  for (const auto& c : cases) EXPECT_EQ(Value(c.Name), c.Expected) << c.Name;
  // The locale's help file: the test's run names the one its language must give.
  const char* help = std::getenv("EXPECT_HELP_FILE");
  EXPECT_EQ(Value("{OnLineHelpFileName}"), help ? help : "OnlineHelp_ENU.chm");
}

// After the ten registrations 50 of the 64 slots are taken: 14 names more fit, then none.
// The 64-bit libraries are registered as files of the 64-bit system folder, and only they: the
// copies need no question to the program per file.
TEST_F(ComponentRegistration, SixtyFourBitLibrariesAreFilesOfTheNativeSystemFolder) {
  RegisterAll();
  int native = 0;
  for (std::size_t i = 0; i < setup_.Package().FileCount(); ++i) {
    const std::string& name = setup_.Package().FileName(i);
    EXPECT_EQ(setup_.Package().NativeSystemFile(i), app::IsSystem64File(name)) << name;
    native += setup_.Package().NativeSystemFile(i) ? 1 : 0;
  }
  EXPECT_GT(native, 0);
  const int skapi = setup_.Package().IndexOfFile("skx5kapi_64.dll");
  ASSERT_GE(skapi, 0);
  EXPECT_TRUE(setup_.Package().NativeSystemFile(static_cast<std::size_t>(skapi)));
}

TEST_F(ComponentRegistration, LeavesFourteenMacroSlots) {
  RegisterAll();
  for (int i = 0; i < 14; ++i) EXPECT_TRUE(setup_.Script().SetMacro("{free" + std::to_string(i) + "}", "x")) << i;
  EXPECT_FALSE(setup_.Script().SetMacro("{one too many}", "x"));
  EXPECT_EQ(setup_.ResultCode(), -108);
}

// A name set before keeps its value and the unit's other macros are still set; a unit whose file
// is registered already is refused whole, and the units after it still register.
TEST_F(ComponentRegistration, RefusalsStopNoOtherUnit) {
  ASSERT_TRUE(setup_.Script().SetMacro("{RegRoot}", "SOFTWARE\\Before"));
  ASSERT_TRUE(setup_.RegisterComponent({"CPY:About.exe x"}, {"ABOUT.EXE"}, {1}));
  std::vector<bool> results;
  RegisterAll(&results);
  EXPECT_EQ(results, (std::vector<bool>{true, true, false, true, true, true, true, true, true, true}));
  EXPECT_EQ(Value("{RegRoot}"), "SOFTWARE\\Before");
  EXPECT_EQ(Value("{VovWzdRegName}"), "ZVovWzdSenkora KX5100");
  EXPECT_EQ(Value("{SysSet.exe}"), "SysSet.exe");  // set although its unit's files were refused
  EXPECT_EQ(setup_.Package().IndexOfFile("SysSet.exe"), -1);
  EXPECT_GE(setup_.Package().IndexOfFile("CompPtc.dll"), 0);
  EXPECT_EQ(setup_.ScriptLines().size(), 1u + 119u - app::VovSysSetupLib2.Lines.size());
}

}  // namespace
