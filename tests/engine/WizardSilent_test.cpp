// Silent runs of the wizard demo as a process of their own: each ends by itself within a bound,
// with its result code, and shows no message box.
#include <gtest/gtest.h>

#include "engine/Journal.h"
#include "engine/ScriptText.h"
#include "foundation/RegLib.h"
#include "foundation/WinLib.h"
#include "tests/engine/WizardDemoRun.h"

namespace {

using namespace wizarddemo;

constexpr DWORD kBoundMs = 60000;
const std::string kSource = "C:\\demo-silent";
const std::string kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessa Demo Suite 1.0.0.0";

std::string InstallDir() { return foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", ""); }

std::string RebootMarker() { return foundation::GetWindowsDir() + "\\" + kProductName + kVersion; }

void Clean() {
  DeleteFileA(RebootMarker().c_str());
  if (const std::string dir = InstallDir(); !dir.empty()) {
    for (const char* file : {"\\readme.txt", "\\data\\tool.dat", "\\Setup.bin", "\\DemoSetup.exe"})
      DeleteFileA((dir + file).c_str());
  }
  foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, kProductKey);
  foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, kUninstallKey);
  engine::journal::DeleteProductJournals(kProductName);
}

RunResult Silent(const std::vector<std::pair<std::string, std::string>>& env, long packageSize = -1) {
  const std::string program = PrepareSource(kSource, packageSize);
  return RunProgram("\"" + program + "\" /s", env, kBoundMs, [](const PROCESS_INFORMATION&) {});
}

TEST(WizardSilent, ASuccessfulRunInstallsEverythingAndEndsWithZero) {
  Clean();
  RunResult r = Silent({});
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(static_cast<int>(r.exitCode), 0);
  EXPECT_TRUE(r.boxes.empty()) << r.boxes.front();
  const std::string dir = InstallDir();
  ASSERT_FALSE(dir.empty());
  const std::string readme = testsupport::ReadText(dir + "\\readme.txt");
  ASSERT_EQ(readme.size(), 1000u);
  EXPECT_EQ(readme[0], PackageByte(0));
  EXPECT_EQ(readme[999], PackageByte(999));
  const std::string tool = testsupport::ReadText(dir + "\\data\\tool.dat");
  ASSERT_EQ(tool.size(), 5000u);
  EXPECT_EQ(tool[0], PackageByte(1000));
  // The installed copies serve the later removal.
  EXPECT_TRUE(Exists(dir + "\\DemoSetup.exe"));
  EXPECT_EQ(testsupport::ReadText(dir + "\\Setup.bin").size(), 6000u);
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString", ""),
            "\"" + dir + "\\DemoSetup.exe\" /u");
  // The run's journal is gone; what the install created is kept for the uninstall.
  EXPECT_FALSE(engine::journal::KeyExists("SOFTWARE\\VEMK\\Installer\\Demo Suite\\1.0.0.0\\Installing"));
  EXPECT_TRUE(engine::journal::KeyExists(engine::CreatedKeyPath("Demo Suite", "1.0.0.0")));

  // The installed copy removes the product again, silently.
  RunResult u = RunProgram("\"" + dir + "\\DemoSetup.exe\" /u /s", {}, kBoundMs, [](const PROCESS_INFORMATION&) {});
  ASSERT_TRUE(u.ended);
  EXPECT_EQ(static_cast<int>(u.exitCode), 0);
  EXPECT_TRUE(u.boxes.empty());
  EXPECT_FALSE(Exists(dir + "\\readme.txt"));
  EXPECT_FALSE(Exists(dir + "\\Setup.bin"));
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString", "none"), "none");
  EXPECT_FALSE(engine::journal::KeyExists("SOFTWARE\\VEMK"));
  // The running copy could only be removed at the next restart: the silent run chose to restart
  // later, so the marker is there and a new run is refused until then.
  EXPECT_TRUE(Exists(RebootMarker()));
  RunResult again = Silent({});
  EXPECT_EQ(static_cast<int>(again.exitCode), -116);
  // The restart carries out what was left for it: the marker and the old program go.
  RunResult restart = RunProgram("wineboot.exe -r", {}, kBoundMs, [](const PROCESS_INFORMATION&) {});
  EXPECT_TRUE(restart.ended);
  EXPECT_FALSE(Exists(RebootMarker()));
  EXPECT_FALSE(Exists(dir + "\\DemoSetup.exe"));
  Clean();
}

TEST(WizardSilent, EveryFailureEndsByItselfWithItsCodeAndNoMessage) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> env;
    long packageSize;
    int code;
    bool filesStay;  // the failure comes after the files were in place
  } cases[] = {
      {"failing line, rolled back", {{"DEMO_FAIL", "1"}}, -1, -106, false},
      {"failing line kept: the registry line's own code", {{"DEMO_FAIL", "1"}, {"DEMO_NO_ROLLBACK", "1"}}, -1, -110, true},
      {"short disk", {{"DEMO_FREE_CLUSTERS", "0"}}, -1, -108, false},
      {"wrong-size package", {}, 10, -106, false},
      {"exception after the install step", {{"DEMO_THROW_DONE", "1"}}, -1, -106, true},
  };
  for (const auto& c : cases) {
    Clean();
    RunResult r = Silent(c.env, c.packageSize);
    EXPECT_TRUE(r.ended) << c.what;
    EXPECT_EQ(static_cast<int>(r.exitCode), c.code) << c.what;
    EXPECT_TRUE(r.boxes.empty()) << c.what << ": " << (r.boxes.empty() ? "" : r.boxes.front());
    // Ended as Cancel ends a failed run: the run's journal is gone, the marks of its pages too.
    EXPECT_FALSE(engine::journal::KeyExists("SOFTWARE\\VEMK\\Installer\\Demo Suite\\1.0.0.0\\Installing"))
        << c.what;
    const std::string dir = InstallDir();
    if (!dir.empty()) {
      EXPECT_EQ(Exists(dir + "\\readme.txt"), c.filesStay) << c.what;
    }
  }
  Clean();
}

TEST(WizardSilent, ARefusedStartEndsWithItsCode) {
  Clean();
  // An installed version refuses a new installation.
  foundation::WriteRegString(HKEY_LOCAL_MACHINE, kProductKey, "Version", "1.0.0.0");
  RunResult refused = Silent({});
  EXPECT_TRUE(refused.ended);
  EXPECT_EQ(static_cast<int>(refused.exitCode), -114);
  EXPECT_TRUE(refused.boxes.empty());
  Clean();
  // Without the package data file nothing starts.
  const std::string program = PrepareSource(kSource);
  DeleteFileA((kSource + "\\Setup.bin").c_str());
  RunResult missing = RunProgram("\"" + program + "\" /s", {}, kBoundMs, [](const PROCESS_INFORMATION&) {});
  EXPECT_TRUE(missing.ended);
  EXPECT_NE(static_cast<int>(missing.exitCode), 0);
  EXPECT_TRUE(missing.boxes.empty());
}

}  // namespace
