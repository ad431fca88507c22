// The wizard demo cut at events, as a power cut would cut it: at the moment the temporary file
// of each copy appears and the moment it has been moved into place, and at the moment each
// journal value is written; for the install and for the uninstall. The run started again ends
// exactly where an uninterrupted run ends (the install: the changes of the reference run; the
// uninstall: the prefix as before the install), with no temporary file anywhere.
//
// Each case runs in a private prefix of its own (one test per case, see CMakeLists.txt); the
// reference install runs first in another and leaves its changes in DEMO_KILL_REFERENCE.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/engine/WizardDemoState.h"
#include "tests/support/EventKiller.h"

namespace {

using namespace wizarddemo;
using namespace prefixstate;

// The reference file as this prefix sees it (drive Z: is the Linux root).
std::string ReferencePath() {
  const char* unix = std::getenv("DEMO_KILL_REFERENCE");
  if (!unix) return {};
  std::string path = std::string("Z:") + unix;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

enum TPhase { kInstall, kUninstall };

struct KillCase {
  std::string name;
  TPhase phase;
  TKillEvent event;
};

TKillEvent Journal(const std::string& mode, const std::string& value) {
  return TKillEvent::Written(HKEY_LOCAL_MACHINE, "SOFTWARE", JournalKey(mode), value);
}

std::vector<KillCase> Cases() {
  const std::string temp = EngineTempDir(), dir = DefaultInstallDir();
  std::vector<KillCase> cases = {
      // The temporary file of each copy: the script's two copy lines, then the program and
      // the package data file copied into the install folder.
      {"ReadmeTempAppears", kInstall, TKillEvent::Appears(temp, "readme.txt~*")},
      {"ReadmeTempMoved", kInstall, TKillEvent::Leaves(temp, "readme.txt~*")},
      {"ToolTempAppears", kInstall, TKillEvent::Appears(temp, "tool.dat~*")},
      {"ToolTempMoved", kInstall, TKillEvent::Leaves(temp, "tool.dat~*")},
      {"ProgramTempAppears", kInstall, TKillEvent::Appears(temp, "????DemoSetup.exe~*")},
      {"ProgramTempMoved", kInstall, TKillEvent::Leaves(temp, "????DemoSetup.exe~*")},
      {"PackageTempAppears", kInstall, TKillEvent::Appears(temp, "Setup.bin~*")},
      {"PackageTempMoved", kInstall, TKillEvent::Leaves(temp, "Setup.bin~*")},
      {"InstalledCopiesRecorded", kInstall, Journal("Installing", "999999")},
      // The removal: each file as it goes.
      {"ReadmeRemoved", kUninstall, TKillEvent::Leaves(dir, "readme.txt")},
      {"ToolRemoved", kUninstall, TKillEvent::Leaves(dir + "\\data", "tool.dat")},
      {"PackageRemoved", kUninstall, TKillEvent::Leaves(dir, "Setup.bin")},
  };
  // Every line's journal value, both ways.
  for (int line = 0; line < static_cast<int>(ScriptLines().size()); ++line) {
    char value[8];
    wsprintfA(value, "%06d", line);
    cases.push_back(
        {"InstallLine" + std::to_string(line) + "Recorded", kInstall, Journal("Installing", value)});
    cases.push_back(
        {"UninstallLine" + std::to_string(line) + "Recorded", kUninstall, Journal("Uninstalling", value)});
  }
  return cases;
}

std::string Lines(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += "  " + item + "\n";
  return text.empty() ? "  (none)\n" : text;
}

// Runs once in the reference prefix: the changes of an uninterrupted install.
TEST(WizardDemoKill, Reference) {
  const std::string path = ReferencePath();
  if (path.empty()) GTEST_SKIP() << "DEMO_KILL_REFERENCE not set";
  PrepareSource(kStateSource);
  const TState before = CapturePrefixState();
  const RunResult run = SilentInstall();
  ASSERT_TRUE(run.ended);
  ASSERT_EQ(static_cast<int>(run.exitCode), 0);
  const TState after = CapturePrefixState();
  ASSERT_EQ(Lines(TemporaryFiles(after)), Lines({}));
  const TState changes = Changes(before, after, VolatileEntries());
  ASSERT_FALSE(changes.empty());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << ToText(changes);
}

// Every case of the table has its test, with a prefix of its own (the list of CMakeLists.txt,
// joined by ",").
TEST(WizardDemoKill, EveryCaseIsRun) {
  const char* listed = std::getenv("DEMO_KILL_CASES");
  if (!listed) GTEST_SKIP() << "DEMO_KILL_CASES not set";
  std::string names;
  for (const KillCase& c : Cases()) names += (names.empty() ? "" : ",") + c.name;
  EXPECT_EQ(std::string(listed), names);
}

class WizardDemoKillCase : public ::testing::TestWithParam<KillCase> {};

TEST_P(WizardDemoKillCase, RunAgainEndsAsTheUninterruptedRun) {
  const KillCase& c = GetParam();
  SCOPED_TRACE(c.event.Describe());
  PrepareSource(kStateSource);
  const TState before = CapturePrefixState();
  ASSERT_TRUE(Matching(before, "reg HKLM\\Software\\Wow6432Node\\VEMK").empty())
      << "needs a prefix of its own";

  if (c.phase == kUninstall) {
    const RunResult install = SilentInstall();
    ASSERT_EQ(static_cast<int>(install.exitCode), 0);
  }
  // The watch is in place before the run, and the run does not start before the killer has it.
  TEventKiller killer(c.event);
  const Started target = [&](const PROCESS_INFORMATION& pi) { killer.Target(pi.hProcess); };
  const RunResult cut = c.phase == kInstall ? SilentInstall({}, target) : SilentUninstall(target);
  ASSERT_TRUE(killer.Killed()) << "the event never came; the run ended with "
                               << static_cast<int>(cut.exitCode);
  // Where the cut landed: the journal values and the temporary files it left.
  const TState atCut = CapturePrefixState();
  const std::string mode = c.phase == kInstall ? "Installing" : "Uninstalling";
  std::printf("cut at: %s\njournal at the cut:\n%stemporary files at the cut:\n%s", killer.Seen().c_str(),
              Lines(Matching(atCut, "reg HKLM\\Software\\Wow6432Node\\VEMK\\*\\" + mode + " : *")).c_str(),
              Lines(TemporaryFiles(atCut)).c_str());

  const RunResult again = c.phase == kInstall ? SilentInstall() : SilentUninstall();
  ASSERT_TRUE(again.ended);
  EXPECT_EQ(static_cast<int>(again.exitCode), 0);
  EXPECT_TRUE(again.boxes.empty());
  if (c.phase == kUninstall) {
    ASSERT_TRUE(Restart());
  }
  const TState after = CapturePrefixState();
  EXPECT_EQ(Lines(TemporaryFiles(after)), Lines({}));
  if (c.phase == kInstall) {
    std::ifstream in(ReferencePath(), std::ios::binary);
    ASSERT_TRUE(in) << "no reference at " << ReferencePath();
    const TState reference = FromText(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(Describe(Changes(before, after, VolatileEntries())), Describe(reference));
  } else {
    EXPECT_EQ(Describe(Changes(before, after, VolatileEntries())), Describe({}));
  }
}

INSTANTIATE_TEST_SUITE_P(Events, WizardDemoKillCase, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return info.param.name; });

}  // namespace
