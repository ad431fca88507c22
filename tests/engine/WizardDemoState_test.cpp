// The wizard demo against the whole state of a private prefix (both registry views, all of
// drive C): an uninstall returns the prefix to its state before the install, apart from what is
// left on purpose; a run that is refused or rolled back leaves the prefix as it was, with no
// deferred operation, no restart marker and nothing that a restart would still do.
#include "tests/engine/WizardDemoState.h"

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

namespace {

using namespace wizarddemo;
using namespace prefixstate;

std::string RunChild() { return testsupport::UnixToDos("RUN_CHILD"); }

// The names of the changes, for comparing with a list of expected ones.
std::vector<std::string> Names(const TState& changes) {
  std::vector<std::string> names;
  for (const auto& [entry, change] : changes) names.push_back(entry);
  return names;
}

TEST(WizardDemoState, UninstallLeavesThePrefixAsBeforeTheInstallApartFromTheScriptLog) {
  PrepareSource(kStateSource);
  const TState before = CapturePrefixState();
  const RunResult install = SilentInstall({}, nullptr, -1, "/s /l");
  ASSERT_EQ(static_cast<int>(install.exitCode), 0);
  const RunResult uninstall = SilentUninstall(nullptr, "/u /s /l");
  ASSERT_EQ(static_cast<int>(uninstall.exitCode), 0);
  // What only the restart removes: the running program moved aside, its folders, the marker.
  const TState removed = CapturePrefixState();
  std::printf("before the restart:\n%s", Describe(Changes(before, removed, VolatileEntries())).c_str());
  EXPECT_TRUE(TemporaryFiles(removed).empty());
  ASSERT_TRUE(Restart());
  const TState after = CapturePrefixState();
  const TState changes = Changes(before, after, VolatileEntries());
  // Left on purpose: the script log, which is the install folder's path followed directly by
  // "Log.txt", so it lies beside the install folder, and that folder's parent, which holds it.
  const std::string parent = DefaultInstallDir().substr(0, DefaultInstallDir().rfind('\\'));
  const std::vector<std::string> remainder = {"dir " + parent, "file " + DefaultInstallDir() + "Log.txt"};
  EXPECT_EQ(Names(changes), remainder) << Describe(changes);
}

// Refused before anything is in place: every line that ran is undone, its temporary files,
// folders and keys included.
struct RefusedCase {
  std::string name;
  long packageSize;
  Env env;
};

class WizardDemoRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WizardDemoRefused, RunLeavesThePrefixAsBefore) {
  const RefusedCase& c = GetParam();
  PrepareSource(kStateSource, c.packageSize);
  const TState before = CapturePrefixState();
  const RunResult run = SilentInstall(c.env, nullptr, c.packageSize);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(static_cast<int>(run.exitCode), -106);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(Describe(Changes(before, CapturePrefixState(), VolatileEntries())), Describe({}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WizardDemoRefused,
    ::testing::Values(RefusedCase{"ShortPackage", 5999, {}},
                      // Drive Z: is the Linux root: no folder can be made in /proc, not even by root.
                      RefusedCase{
                          "UnwritableFolder", -1, {{"ProgramFiles(x86)", "Z:\\proc\\Program Files"}}}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// A file of the install folder that another program holds open cannot be replaced now: the copy
// is deferred to the restart. A later line fails and the run rolls back: the deferred copy is
// cancelled, so nothing of the run waits for a restart.
class WizardDemoHeldDestination : public ::testing::Test {
 protected:
  void SetUp() override {
    child = RunChild();
    if (child.empty()) GTEST_SKIP() << "RUN_CHILD not set";
    held = DefaultInstallDir() + "\\readme.txt";
    CreateDirectoryA(DefaultInstallDir().substr(0, DefaultInstallDir().rfind('\\')).c_str(), nullptr);
    CreateDirectoryA(DefaultInstallDir().c_str(), nullptr);
    HANDLE file = CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "an older readme", 15, &written, nullptr);
    CloseHandle(file);
    PrepareSource(kStateSource);
    before = CapturePrefixState();
  }

  // Runs the install while a program holds the destination, then lets the file go.
  void RunHeld() {
    const std::string ready = kStateSource + "\\held.txt";
    std::string cmd(1, '"');
    cmd.append(child).append("\" hold \"").append(held).append("\" 60000 \"").append(ready).append("\"");
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION holder{};
    ASSERT_TRUE(
        CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &holder));
    for (int waited = 0; !Exists(ready) && waited < 600; ++waited) Sleep(50);
    ASSERT_TRUE(Exists(ready)) << "the holder never held " << held;
    const RunResult run = SilentInstall({{"DEMO_FAIL", "1"}});
    TerminateProcess(holder.hProcess, 0);
    WaitForSingleObject(holder.hProcess, 10000);
    CloseHandle(holder.hThread);
    CloseHandle(holder.hProcess);
    DeleteFileA(ready.c_str());
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(static_cast<int>(run.exitCode), -106);
    // Nothing pending, no marker, no temporary file: the prefix is as before.
    EXPECT_EQ(Describe(Changes(before, CapturePrefixState(), VolatileEntries())), Describe({}));
  }

  std::string child, held;
  TState before;
};

TEST_F(WizardDemoHeldDestination, RolledBackRunLeavesNothingForTheRestart) {
  RunHeld();
  ASSERT_TRUE(Restart());
  EXPECT_EQ(Describe(Changes(before, CapturePrefixState(), VolatileEntries())), Describe({}));
}

TEST_F(WizardDemoHeldDestination, NextInstallIsAllowedAtOnce) {
  RunHeld();
  const RunResult next = SilentInstall();
  EXPECT_EQ(static_cast<int>(next.exitCode), 0);
  EXPECT_TRUE(next.boxes.empty());
}

}  // namespace
