// The script run against a journal kept in memory: which lines run, in which order and mode,
// what the journal holds afterwards, on a fresh run, a resumed one, a failing line with and
// without the rollback, and a rollback of a whole run.
#include "engine/ScriptRun.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MemoryJournal.h"

namespace engine {
namespace {

// One executed step: the line's index and the mode it ran in.
using TStep = std::pair<int, int>;

struct TRunFixture {
  explicit TRunFixture(int StartMode) : mode(StartMode) {}

  // Key recording every line of kLines.
  static std::map<std::pair<std::string, std::string>, std::string> AllLines(const std::string& Key);

  TMemoryStore store;
  int mode;
  std::string key = "Journal\\Product\\1.0\\Mode";
  std::set<int> failing;      // lines that fail when run in the run's own mode
  std::set<int> throwing;     // lines that throw in the run's own mode
  std::set<int> undoFailing;  // lines whose undo fails
  std::vector<TStep> steps;
  std::vector<bool> rollbacks;  // RollbackBegins calls
  TScriptRun run{{[this] {
                    const int index = run.CurrentIndex();
                    steps.emplace_back(index, mode);
                    const bool undo = run.State() == rsRunning;
                    if (undo) return undoFailing.count(index) == 0;
                    if (throwing.count(index)) throw 1;
                    return failing.count(index) == 0;
                  },
                  [this] { return mode; }, [this](int Mode) { mode = Mode; },
                  [this](int Mode) { return key + SetupModeName(Mode).data(); },
                  [this](bool LineFailed) { rollbacks.push_back(LineFailed); }},
                 store};
};

const std::vector<std::string> kLines = {"A", "B", "C", "D"};

std::map<std::pair<std::string, std::string>, std::string> TRunFixture::AllLines(const std::string& Key) {
  std::map<std::pair<std::string, std::string>, std::string> journal;
  for (std::size_t i = 0; i < kLines.size(); ++i)
    journal[{Key, JournalValueName(static_cast<int>(i))}] = kLines[i];
  return journal;
}

TEST(ScriptRun, RunsInTheModesDirectionAndRecordsEveryLine) {
  struct TCase {
    int mode;
    std::vector<int> order;
  };
  for (const TCase& c : {TCase{smInstalling, {0, 1, 2, 3}}, TCase{smRepairing, {0, 1, 2, 3}},
                         TCase{smUninstalling, {3, 2, 1, 0}}}) {
    TRunFixture f(c.mode);
    ASSERT_TRUE(f.run.Run(kLines, true));
    std::vector<TStep> expected;
    for (int index : c.order) expected.emplace_back(index, c.mode);
    EXPECT_EQ(f.steps, expected) << c.mode;
    const std::string key = f.key + SetupModeName(c.mode).data();
    EXPECT_EQ(f.run.JournalKey(), key);
    EXPECT_EQ(f.store.values, f.AllLines(key));
    EXPECT_EQ(f.mode, c.mode);
    EXPECT_FALSE(f.run.Running());
  }
}

TEST(ScriptRun, ResumeSkipsTheLinesTheJournalRecordsWithTheirText) {
  TRunFixture f(smInstalling);
  const std::string key = f.key + "Installing";
  f.store.values[{key, "000000"}] = "A";
  f.store.values[{key, "000001"}] = "B changed";  // another script's line 1: runs again
  f.store.values[{key, "000003"}] = "D";
  ASSERT_TRUE(f.run.Run(kLines, true));
  EXPECT_EQ(f.steps, (std::vector<TStep>{{1, smInstalling}, {2, smInstalling}}));
  EXPECT_EQ(f.store.values, f.AllLines(key));
}

TEST(ScriptRun, AFailingLineRollsBackEveryEarlierLineInThePartnerMode) {
  struct TCase {
    int mode;
    int failing;
    bool throws;
    std::vector<TStep> steps;
    std::vector<int> keptLines;  // lines left in the journal: those after the failing one
  };
  const TCase cases[] = {
      {smInstalling, 2, false, {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {0, 1}}, {}},
      {smInstalling, 2, true, {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {0, 1}}, {}},
      {smUpgrading, 1, false, {{0, 2}, {1, 2}, {0, 3}}, {}},
      {smUninstalling, 1, false, {{3, 1}, {2, 1}, {1, 1}, {2, 0}, {3, 0}}, {}},
  };
  for (const TCase& c : cases) {
    TRunFixture f(c.mode);
    (c.throws ? f.throwing : f.failing).insert(c.failing);
    EXPECT_TRUE(f.run.Run(kLines, true)) << c.mode;
    EXPECT_EQ(f.steps, c.steps) << c.mode;
    EXPECT_EQ(f.rollbacks, std::vector<bool>{true}) << c.mode;
    EXPECT_EQ(f.run.State(), rsRunning);
    EXPECT_TRUE(f.store.values.empty()) << c.mode;  // the undone lines are forgotten
    EXPECT_EQ(f.mode, PartnerMode(c.mode)) << c.mode;
  }
}

TEST(ScriptRun, ARollbackUndoesTheLinesTheResumedRunSkipped) {
  TRunFixture f(smInstalling);
  const std::string key = f.key + "Installing";
  f.store.values[{key, "000000"}] = "A";
  f.store.values[{key, "000001"}] = "B";
  f.failing.insert(2);
  EXPECT_TRUE(f.run.Run(kLines, true));
  EXPECT_EQ(f.steps, (std::vector<TStep>{{2, smInstalling}, {1, smUninstalling}, {0, smUninstalling}}));
  EXPECT_TRUE(f.store.values.empty());
}

TEST(ScriptRun, AFailingLineWithoutRollbackEndsTheRunAndKeepsTheJournal) {
  struct TCase {
    int mode;
    bool autoRollback;
  };
  for (const TCase& c : {TCase{smInstalling, false}, TCase{smWizard, true}}) {
    TRunFixture f(c.mode);
    f.failing.insert(2);
    EXPECT_FALSE(f.run.Run(kLines, c.autoRollback)) << c.mode;
    EXPECT_EQ(f.steps, (std::vector<TStep>{{0, c.mode}, {1, c.mode}, {2, c.mode}}));
    EXPECT_TRUE(f.rollbacks.empty());
    const std::string key = f.key + SetupModeName(c.mode).data();
    EXPECT_EQ(f.store.values, (std::map<std::pair<std::string, std::string>, std::string>{
                                  {{key, "000000"}, "A"}, {{key, "000001"}, "B"}}));
  }
}

TEST(ScriptRun, RollbackAllUndoesEveryLineLastFirstAndForgetsItsValue) {
  struct TCase {
    int mode;
    std::vector<TStep> steps;
  };
  for (const TCase& c : {TCase{smInstalling, {{3, 1}, {2, 1}, {1, 1}, {0, 1}}},
                         TCase{smUninstalling, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}}}) {
    TRunFixture f(c.mode);
    ASSERT_TRUE(f.run.Run(kLines, true));
    f.steps.clear();
    f.undoFailing.insert(2);  // an undo that fails does not stop the others
    f.run.RollbackAll(kLines);
    EXPECT_EQ(f.steps, c.steps) << c.mode;
    EXPECT_EQ(f.rollbacks, std::vector<bool>{false});
    EXPECT_TRUE(f.store.values.empty()) << c.mode;
  }
}

// The names stay those that journals of earlier runs and the uninstall read in the registry.
TEST(JournalNames, AreTheRegistryLayout) {
  EXPECT_EQ(JournalValueName(0), "000000");
  EXPECT_EQ(JournalValueName(44), "000044");
  EXPECT_EQ(JournalValueName(123456), "123456");
  EXPECT_EQ(kProgramCopiesLine, "999999");
  struct TName {
    const char* name;
    int index;
  };
  for (const TName& n : {TName{"000000", 0}, TName{"000044", 44}, TName{"999999", -1}, TName{"44", -1},
                         TName{"000044-temp", -1}, TName{"SelectFolder", -1}})
    EXPECT_EQ(LineOfValueName(n.name), n.index) << n.name;
  const std::pair<TLineNote, const char*> notes[] = {
      {TLineNote::Count, "000003-count"},       {TLineNote::Temporary, "000003-temp"},
      {TLineNote::Deferred, "000003-deferred"}, {TLineNote::Kept, "000003-kept"},
      {TLineNote::Keys, "000003-keys"},         {TLineNote::Folders, "000003-folders"}};
  for (const auto& [kind, name] : notes) {
    EXPECT_EQ(LineNoteName("000003", kind), name);
    EXPECT_EQ(LineOfTemporaryNote(name),
              kind == TLineNote::Temporary ? std::optional<std::string>("000003") : std::nullopt)
        << name;
  }
  EXPECT_EQ(LineOfTemporaryNote("999999-temp"), "999999");
  EXPECT_EQ(LineOfTemporaryNote("-temp"), std::nullopt);
}

// The notes of TJournal, as the registry holds them, and read back.
TEST(JournalNames, CountNoteAndProgramCopies) {
  TMemoryStore store;
  const TJournal journal(store, "Key");
  EXPECT_EQ(journal.CountNote(3), std::nullopt);
  EXPECT_FALSE(journal.ProgramCopied());
  ASSERT_TRUE(journal.NoteCount(3, 7));
  ASSERT_TRUE(journal.MarkProgramCopied("CPY:SETUP.EXE"));
  ASSERT_TRUE(journal.MarkLineDone(2, "LINE"));
  EXPECT_EQ(store.values, (std::map<std::pair<std::string, std::string>, std::string>{
                              {{"Key", "000003-count"}, "7"},
                              {{"Key", "999999"}, "CPY:SETUP.EXE"},
                              {{"Key", "000002"}, "LINE"}}));
  EXPECT_EQ(journal.CountNote(3), 7);
  EXPECT_TRUE(journal.ProgramCopied());
  EXPECT_TRUE(journal.LineDone(2, "LINE"));
  EXPECT_FALSE(journal.LineDone(2, "LINE2"));
  store.values[{"Key", "000003-count"}] = "seven";  // a note written by someone else
  EXPECT_EQ(journal.CountNote(3), std::nullopt);
  store.values[{"Key", "999999"}] = "";
  EXPECT_FALSE(journal.ProgramCopied());
  EXPECT_TRUE(journal.ForgetLine(2));
  EXPECT_FALSE(journal.ForgetLine(2));
}

// The wizard's page marks: the page's name, with "DONE".
TEST(JournalNames, PageMarks) {
  TMemoryStore store;
  const TJournal journal(store, "Key");
  EXPECT_FALSE(journal.PageDone("License"));
  ASSERT_TRUE(journal.MarkPageDone("License"));
  EXPECT_EQ(store.values,
            (std::map<std::pair<std::string, std::string>, std::string>{{{"Key", "License"}, "DONE"}}));
  EXPECT_TRUE(journal.PageDone("License"));
  EXPECT_FALSE(journal.PageDone("SelectFolder"));
  EXPECT_TRUE(journal.ForgetPage("License"));
  EXPECT_FALSE(journal.PageDone("License"));
  EXPECT_FALSE(journal.ForgetPage("License"));
}

}  // namespace
}  // namespace engine
