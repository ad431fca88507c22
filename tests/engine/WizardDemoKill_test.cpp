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
#include <optional>

#include "tests/engine/WizardDemoState.h"
#include "tests/support/CallKiller.h"
#include "tests/support/EventKiller.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFiles.h"

namespace {

using namespace wizarddemo;
using namespace prefixstate;

// The reference file as this prefix sees it (drive Z: is the Linux root).
std::string ReferencePath() { return testsupport::UnixToDos("DEMO_KILL_REFERENCE"); }

enum TPhase { kInstall, kUninstall };

// A case is cut at a call of the program (the process ends right as the call returns) or, for a
// file's deletion, which the call killer does not follow, by a watch from outside.
struct KillCase {
  std::string name;
  TPhase phase;
  std::optional<TCallEvent> call;
  std::optional<TKillEvent> watch;
  std::string Describe() const { return call ? call->Describe() : watch->Describe(); }
};

KillCase Call(std::string name, TPhase phase, TCallEvent event) { return {std::move(name), phase, event, {}}; }
KillCase Watch(std::string name, TPhase phase, TKillEvent event) { return {std::move(name), phase, {}, event}; }

// The journal's value of a line: its name is the line's own, in any key of the run.
TCallEvent Journal(const std::string& value) { return TCallEvent::Set(value); }

std::vector<KillCase> Cases() {
  const std::string dir = DefaultInstallDir();
  std::vector<KillCase> cases = {
      // The temporary file of each copy: the script's two copy lines, then the program and
      // the package data file copied into the install folder.
      Call("ReadmeTempAppears", kInstall, TCallEvent::Created("readme.txt~*")),
      Call("ReadmeTempMoved", kInstall, TCallEvent::Moved("readme.txt~*")),
      Call("ToolTempAppears", kInstall, TCallEvent::Created("tool.dat~*")),
      Call("ToolTempMoved", kInstall, TCallEvent::Moved("tool.dat~*")),
      Call("ProgramTempAppears", kInstall, TCallEvent::Created("????DemoSetup.exe~*")),
      Call("ProgramTempMoved", kInstall, TCallEvent::Moved("????DemoSetup.exe~*")),
      Call("PackageTempAppears", kInstall, TCallEvent::Created("Setup.bin~*")),
      Call("PackageTempMoved", kInstall, TCallEvent::Moved("Setup.bin~*")),
      Call("InstalledCopiesRecorded", kInstall, Journal("999999")),
      // The removal: each file as it goes.
      Watch("ReadmeRemoved", kUninstall, TKillEvent::Leaves(dir, "readme.txt")),
      Watch("ToolRemoved", kUninstall, TKillEvent::Leaves(dir + "\\data", "tool.dat")),
      Watch("PackageRemoved", kUninstall, TKillEvent::Leaves(dir, "Setup.bin")),
  };
  // Every line's journal value, both ways.
  for (int line = 0; line < static_cast<int>(ScriptLines().size()); ++line) {
    char value[8];
    wsprintfA(value, "%06d", line);
    cases.push_back(Call("InstallLine" + std::to_string(line) + "Recorded", kInstall, Journal(value)));
    cases.push_back(Call("UninstallLine" + std::to_string(line) + "Recorded", kUninstall, Journal(value)));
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
  SCOPED_TRACE(c.Describe());
  PrepareSource(kStateSource);
  const TState before = CapturePrefixState();
  ASSERT_TRUE(Matching(before, "reg HKLM\\Software\\Wow6432Node\\VEMK").empty())
      << "needs a prefix of its own";

  if (c.phase == kUninstall) {
    const RunResult install = SilentInstall();
    ASSERT_EQ(static_cast<int>(install.exitCode), 0);
  }
  bool killed = false;
  DWORD cutCode = 0;
  std::string seen;
  if (c.call) {
    // The program runs under this test as its debugger, which ends it as the call returns.
    TCallKiller killer(*c.call);
    programrun::TRunOptions options;
    options.BoundMs = kStateBoundMs;
    options.OnDebugEvent = [&](const DEBUG_EVENT& event) { return killer.OnDebugEvent(event); };
    const std::string program = c.phase == kInstall ? PrepareSource(kStateSource) : InstalledProgram();
    const programrun::TRunResult cut =
        programrun::Run("\"" + program + "\" " + (c.phase == kInstall ? "/s" : "/u /s"), options);
    killed = killer.Killed();
    seen = killer.Seen();
    cutCode = cut.ExitCode;
  } else {
    // The watch is in place before the run, and the run does not start before the killer has it.
    TEventKiller killer(*c.watch);
    const Started target = [&](const PROCESS_INFORMATION& pi) { killer.Target(pi.hProcess); };
    const RunResult cut = c.phase == kInstall ? SilentInstall({}, target) : SilentUninstall(target);
    killed = killer.Killed();
    seen = killer.Seen();
    cutCode = cut.exitCode;
  }
  ASSERT_TRUE(killed) << "the event never came; the run ended with " << static_cast<int>(cutCode);
  // Where the cut landed: the journal values and the temporary files it left.
  const TState atCut = CapturePrefixState();
  const std::string mode = c.phase == kInstall ? "Installing" : "Uninstalling";
  std::printf("cut at: %s\njournal at the cut:\n%stemporary files at the cut:\n%s", seen.c_str(),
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
