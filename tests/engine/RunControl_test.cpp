// Run control against the real registry of a (cloned) Wine prefix.
#include <gtest/gtest.h>

#include "SetupTestSupport.h"
#include "classlib/Exception.h"
#include "engine/Journal.h"
#include "engine/SetupWizard.h"
#include "foundation/RegLib.h"

namespace {

using namespace engine;
using setuptest::MakeEnvironment;
using setuptest::ScratchDir;
using setuptest::ShownMessage;

std::vector<std::string> Lines(int count, const std::string& stem = "STS:line") {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(stem + std::to_string(i));
  return lines;
}

// The journal values of a key, line index to text; -1 entries for indexes not recorded.
std::vector<std::string> JournalOf(const std::string& key, int count) {
  std::vector<std::string> values;
  for (int i = 0; i < count; ++i) values.push_back(journal::Read(key, JournalValueName(i)).value_or("-"));
  return values;
}

std::vector<std::string> Recorded(const std::vector<std::string>& lines, std::initializer_list<int> done) {
  std::vector<std::string> values(lines.size(), "-");
  for (int i : done) values[static_cast<std::size_t>(i)] = lines[static_cast<std::size_t>(i)];
  return values;
}

// A component set up for one product, with a status handler that records (line, mode) and
// fails the lines whose expanded status is "fail".
struct ScriptRun {
  ScriptRun(const std::string& product, std::vector<std::string> args = {}, std::string programDir = "C:\\windows")
      : setup(nullptr, MakeEnvironment(std::move(args), &shown, std::move(programDir)), macros) {
    setup.SetProductName(product);
    setup.SetProductVersion("5.0");
    setup.OnGetStatus = [this](TObject*, int cmd, std::string& status) {
      executed.push_back({cmd, setup.SetupMode()});
      if (status == "fail") setup.RaiseError(-110, setup.CurrentLine());
    };
  }
  std::string Key(int mode) const { return JournalKeyPath(setup.ProductName(), "5.0", mode); }
  std::vector<ShownMessage> shown;
  TMacroTable macros;
  TSetup setup;
  std::vector<std::pair<int, int>> executed;  // (CmdID, mode)
};

std::vector<std::pair<int, int>> Steps(std::initializer_list<int> ids, int mode) {
  std::vector<std::pair<int, int>> steps;
  for (int id : ids) steps.push_back({id, mode});
  return steps;
}

TEST(RunControl, FreshRunExecutesEveryLineAndJournalsIt) {
  ScriptRun run("FreshRun");
  const auto lines = Lines(4);
  run.setup.RegisterComponent(lines, {}, {});
  EXPECT_TRUE(run.setup.RunScript());
  EXPECT_EQ(run.executed, Steps({0, 1, 2, 3}, smInstalling));
  EXPECT_EQ(JournalOf(run.Key(smInstalling), 4), lines);
  journal::DeleteProductJournals("FreshRun");
  EXPECT_FALSE(journal::KeyExists(run.Key(smInstalling)));
}

TEST(RunControl, ResumeSkipsRecordedLinesAndRerunsChangedOnes) {
  const auto lines = Lines(8);
  ScriptRun run("Resume");
  for (int i = 0; i < 5; ++i) journal::Write(run.Key(smInstalling), JournalValueName(i), lines[i]);
  journal::Write(run.Key(smInstalling), JournalValueName(2), "STS:an older text");
  run.setup.RegisterComponent(lines, {}, {});
  EXPECT_TRUE(run.setup.RunScript());
  EXPECT_EQ(run.executed, Steps({2, 5, 6, 7}, smInstalling));
  EXPECT_EQ(JournalOf(run.Key(smInstalling), 8), lines);
  journal::DeleteProductJournals("Resume");
}

TEST(RunControl, UninstallRunsBackwardUnderItsOwnKey) {
  ScriptRun run("Backward", {"/u"});
  const auto lines = Lines(3);
  run.setup.RegisterComponent(lines, {}, {});
  EXPECT_TRUE(run.setup.RunScript());
  EXPECT_EQ(run.executed, Steps({2, 1, 0}, smUninstalling));
  EXPECT_EQ(JournalOf(run.Key(smUninstalling), 3), lines);
  EXPECT_FALSE(journal::KeyExists(run.Key(smInstalling)));
  journal::DeleteProductJournals("Backward");
}

TEST(RunControl, RollbackUndoesEarlierLinesAndRestoresTheJournal) {
  auto lines = Lines(10);
  lines[7] = "STS:fail";
  for (bool resumed : {false, true}) {
    ScriptRun run("Rollback");
    if (resumed)  // lines 0..2 done by an interrupted earlier run
      for (int i = 0; i < 3; ++i) journal::Write(run.Key(smInstalling), JournalValueName(i), lines[i]);
    run.setup.SetAutoRoolback(true);
    run.setup.RegisterComponent(lines, {}, {});
    EXPECT_TRUE(run.setup.RunScript());
    auto expected = resumed ? Steps({3, 4, 5, 6, 7}, smInstalling) : Steps({0, 1, 2, 3, 4, 5, 6, 7}, smInstalling);
    for (auto step : Steps({6, 5, 4, 3, 2, 1, 0}, smUninstalling)) expected.push_back(step);
    EXPECT_EQ(run.executed, expected) << (resumed ? "resumed" : "fresh");
    EXPECT_EQ(run.setup.RollbackState(), 2);
    EXPECT_EQ(run.setup.SetupMode(), smUninstalling);
    // Every undone line is forgotten; the rollback's mode swap moved nothing.
    EXPECT_EQ(JournalOf(run.Key(smInstalling), 10), Recorded(lines, {}));
    EXPECT_FALSE(journal::KeyExists(run.Key(smUninstalling)));

    // A second run after the rollback runs every line again.
    ScriptRun again("Rollback");
    auto fixed = lines;
    fixed[7] = "STS:fixed";
    again.setup.RegisterComponent(fixed, {}, {});
    EXPECT_TRUE(again.setup.RunScript());
    EXPECT_EQ(again.executed, Steps({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, smInstalling));
    journal::DeleteProductJournals("Rollback");
  }
}

TEST(RunControl, RollbackIsNotFooledByALeftoverUninstallJournal) {
  auto lines = Lines(5);
  lines[3] = "STS:fail";
  ScriptRun run("Leftover");
  for (int i = 0; i < 5; ++i) journal::Write(run.Key(smUninstalling), JournalValueName(i), lines[i]);
  run.setup.SetAutoRoolback(true);
  run.setup.RegisterComponent(lines, {}, {});
  EXPECT_TRUE(run.setup.RunScript());
  auto expected = Steps({0, 1, 2, 3}, smInstalling);
  for (auto step : Steps({2, 1, 0}, smUninstalling)) expected.push_back(step);
  EXPECT_EQ(run.executed, expected);
  EXPECT_EQ(JournalOf(run.Key(smInstalling), 5), Recorded(lines, {}));
  EXPECT_EQ(JournalOf(run.Key(smUninstalling), 5), lines);  // untouched
  journal::DeleteProductJournals("Leftover");
}

TEST(RunControl, FailureWithoutRollbackOrDuringRollbackEndsTheRun) {
  auto lines = Lines(10);
  lines[7] = "STS:fail";
  {
    ScriptRun run("NoRollback");
    run.setup.RegisterComponent(lines, {}, {});
    EXPECT_FALSE(run.setup.RunScript());
    EXPECT_EQ(run.executed, Steps({0, 1, 2, 3, 4, 5, 6, 7}, smInstalling));
    EXPECT_EQ(run.setup.ResultCode, -110);
    EXPECT_EQ(run.setup.RollbackState(), 0);
    EXPECT_EQ(JournalOf(run.Key(smInstalling), 10), Recorded(lines, {0, 1, 2, 3, 4, 5, 6}));
    journal::DeleteProductJournals("NoRollback");
  }
  {
    lines[3] = "STS:[x;fail]";  // fails only when undone
    ScriptRun run("RollbackFails");
    run.setup.SetAutoRoolback(true);
    run.setup.RegisterComponent(lines, {}, {});
    EXPECT_FALSE(run.setup.RunScript());
    auto expected = Steps({0, 1, 2, 3, 4, 5, 6, 7}, smInstalling);
    for (auto step : Steps({6, 5, 4, 3}, smUninstalling)) expected.push_back(step);
    EXPECT_EQ(run.executed, expected);
    // Lines 6..4 were undone; 3..0 stay recorded as the forward run left them.
    EXPECT_EQ(JournalOf(run.Key(smInstalling), 10), Recorded(lines, {0, 1, 2, 3}));
    journal::DeleteProductJournals("RollbackFails");
  }
  {
    ScriptRun run("Forced", {"/f"});
    run.setup.SetAutoRoolback(true);
    lines[3] = "STS:line3";
    run.setup.RegisterComponent(lines, {}, {});
    EXPECT_TRUE(run.setup.RunScript());  // a forced run never rolls back
    EXPECT_EQ(run.executed, Steps({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, smInstalling));
    EXPECT_EQ(run.setup.RollbackState(), 0);
    journal::DeleteProductJournals("Forced");
  }
}

TEST(RunControl, SetModeCarriesTheJournalOutsideARun) {
  ScriptRun run("Modes");
  journal::Write(run.Key(smInstalling), "000000", "STS:a");
  run.setup.SetMode(smRepairing);
  EXPECT_FALSE(journal::KeyExists(run.Key(smInstalling)));
  EXPECT_EQ(journal::Read(run.Key(smRepairing), "000000"), "STS:a");
  journal::Write(run.Key(smUninstalling), "000000", "STS:b");
  run.setup.SetMode(smUninstalling);  // the target exists: nothing moves
  EXPECT_EQ(journal::Read(run.Key(smRepairing), "000000"), "STS:a");
  EXPECT_EQ(journal::Read(run.Key(smUninstalling), "000000"), "STS:b");
  run.setup.SetMode(7);  // no mode name: nothing to move
  EXPECT_EQ(run.setup.SetupMode(), 7);
  journal::DeleteProductJournals("Modes");
  EXPECT_FALSE(journal::KeyExists(std::string(kJournalRoot) + "\\Modes"));
}

TEST(RunControl, JournalDeletionKeepsOtherProductsAndRemovesAnEmptyRoot) {
  journal::Write(JournalKeyPath("KeepA", "1", smInstalling), "000000", "x");
  journal::Write(JournalKeyPath("DropB", "1", smInstalling), "000000", "y");
  journal::DeleteProductJournals("DropB");
  EXPECT_TRUE(journal::KeyExists(JournalKeyPath("KeepA", "1", smInstalling)));
  EXPECT_FALSE(journal::KeyExists(std::string(kJournalRoot) + "\\DropB"));
  journal::DeleteProductJournals("");  // never the whole root
  EXPECT_TRUE(journal::KeyExists(JournalKeyPath("KeepA", "1", smInstalling)));
  journal::DeleteProductJournals("KeepA");
  EXPECT_FALSE(journal::KeyExists(std::string(kJournalRoot)));
}

}  // namespace
