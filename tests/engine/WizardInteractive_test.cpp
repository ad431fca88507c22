// The wizard demo driven like a user: clicks on its real windows under the display, screenshots
// of every page (when the test runner asks for them), then the files, the registry, the
// uninstall entry and the journal checked, and the product removed again by the installed copy.
#include <gtest/gtest.h>

#include "engine/Journal.h"
#include "engine/ScriptText.h"
#include "foundation/RegLib.h"
#include "foundation/WinLib.h"
#include "tests/engine/MsiStandin.h"
#include "tests/engine/WizardDriving.h"

namespace {

using namespace wizarddemo;

const std::string kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessa Demo Suite 1.0.0.0";

TEST(WizardInteractive, AUserInstallsAndTheInstalledCopyRemovesTheProduct) {
  foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, kProductKey);
  const std::string program = PrepareSource("C:\\demo-ui");
  const std::vector<Step> install = {
      {"&Next", "01-welcome", {"&Next"}},
      {"License agreement", "02-license", {"Accept", "&Next"}},
      {"Select destination folder", "03-folder", {"&Next"}},
      {"Installing...", "04-install", {}},
      {"Installation successful!", "05-finish", {"&Finish"}},
  };
  std::size_t done = 0;
  RunResult r = RunDriven("\"" + program + "\"", install, done);
  ASSERT_TRUE(r.ended) << "stopped after step " << done;
  EXPECT_EQ(done, install.size());
  EXPECT_EQ(r.exitCode, 0u);
  EXPECT_TRUE(r.boxes.empty());

  const std::string dir = foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", "");
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(testsupport::ReadText(dir + "\\readme.txt").size(), 1000u);
  EXPECT_EQ(testsupport::ReadText(dir + "\\data\\tool.dat").size(), 5000u);
  EXPECT_TRUE(Exists(dir + "\\DemoSetup.exe"));
  EXPECT_TRUE(Exists(dir + "\\Setup.bin"));
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString", ""),
            "\"" + dir + "\\DemoSetup.exe\" /u");
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayIcon", ""), dir + "\\DemoSetup.exe,0");
  // The run's journal is gone; what the install created is kept for the uninstall.
  EXPECT_FALSE(engine::journal::KeyExists("SOFTWARE\\VEMK\\Installer\\Demo Suite\\1.0.0.0\\Installing"));
  EXPECT_TRUE(engine::journal::KeyExists(engine::CreatedKeyPath("Demo Suite", "1.0.0.0")));

  // The repair wizard shows the Modify page (labelled by the system installer's texts); leaving
  // it with Cancel changes nothing.
  ASSERT_TRUE(setuptest::InstallMsiStandin());
  const std::vector<Step> modify = {
      {"&Next", "06-repair-welcome", {"&Next"}},
      {"Repair errors in the program. This option fixes missing or corrupt files, shortcuts, and registry entries.",
       "07-modify", {"&Cancel"}},
  };
  RunResult m = RunDriven("\"" + dir + "\\DemoSetup.exe\" /m", modify, done);
  EXPECT_TRUE(m.ended);
  EXPECT_EQ(done, modify.size());
  EXPECT_TRUE(Exists(dir + "\\readme.txt"));

  const std::vector<Step> uninstall = {
      {"&Next", "08-uninstall-welcome", {"&Next"}},
      // The running copy goes at the next restart, so the restart is offered: later, since a
      // test never restarts anything.
      {"Uninstallation successful!", "09-uninstall-finish", {"Restart the computer later", "&Finish"}},
  };
  RunResult u = RunDriven("\"" + dir + "\\DemoSetup.exe\" /u", uninstall, done);
  ASSERT_TRUE(u.ended) << "stopped after step " << done;
  EXPECT_EQ(done, uninstall.size());
  EXPECT_TRUE(u.boxes.empty());
  EXPECT_FALSE(Exists(dir + "\\readme.txt"));
  EXPECT_FALSE(Exists(dir + "\\data\\tool.dat"));
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString", "none"), "none");
  EXPECT_FALSE(engine::journal::KeyExists("SOFTWARE\\VEMK"));
  EXPECT_TRUE(Exists(foundation::GetWindowsDir() + "\\Demo Suite1.0.0.0"));  // the restart marker
}

}  // namespace
