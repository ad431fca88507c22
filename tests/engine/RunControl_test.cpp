// Run control against the real registry of a (cloned) Wine prefix.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "engine/Journal.h"
#include "engine/SetupWizard.h"
#include "foundation/Exception.h"
#include "foundation/RegLib.h"
#include "tests/support/SetupTestSupport.h"

namespace {

using namespace engine;
using setuptest::MakeEnvironment;
using testsupport::ScratchDir;
using setuptest::ShownMessage;

// The index in the text makes the lines distinct, so a journal value found under the wrong index
// shows up in a comparison.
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
    setup.Settings.ProductName = product;
    setup.SetProductVersion("5.0");
    setup.Events.OnGetStatus = [this](TObject*, int cmd, std::string& status) {
      executed.push_back({cmd, setup.SetupMode()});
      if (status == "fail") setup.Script().RaiseError(-110, setup.Script().CurrentLine());
      if (status == "throw") throw std::runtime_error("an error of the main form's handler");
    };
  }
  std::string Key(int mode) const { return JournalKeyPath(setup.Settings.ProductName, "5.0", mode); }
  std::vector<ShownMessage> shown;
  TMacroTable macros;
  TSetup setup;
  std::vector<std::pair<int, int>> executed;  // (CmdID, mode)
};

// Pairs each line index with one mode, in the order given, for comparison with ScriptRun's
// executed list. Runs that change mode are described by joining two such lists.
std::vector<std::pair<int, int>> Steps(std::initializer_list<int> ids, int mode) {
  std::vector<std::pair<int, int>> steps;
  for (int id : ids) steps.push_back({id, mode});
  return steps;
}

// With no journal to start from, the four lines run in order, and each is recorded under the
// installing key with its full text.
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

// The switch alone turns the order round: the last registered line runs first. The finished lines
// go under the uninstalling key, and no installing key is made.
TEST(RunControl, UninstallRunsBackwardUnderItsOwnKey) {
  ScriptRun run("Backward", {"/u"});
  const auto lines = Lines(3);
  run.setup.RegisterComponent(lines, {}, {});
  EXPECT_TRUE(run.setup.RunScript());
  EXPECT_EQ(run.executed, Steps({2, 1, 0}, smUninstalling));
  // JournalOf reads by line index, so this shows which lines were recorded, not the order in which
  // they ran.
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
    run.setup.Settings.AutoRoolback = true;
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
  run.setup.Settings.AutoRoolback = true;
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
    EXPECT_EQ(run.setup.ResultCode(), -110);
    EXPECT_EQ(run.setup.RollbackState(), 0);
    EXPECT_EQ(JournalOf(run.Key(smInstalling), 10), Recorded(lines, {0, 1, 2, 3, 4, 5, 6}));
    journal::DeleteProductJournals("NoRollback");
  }
  {
    lines[3] = "STS:[x;fail]";  // fails only when undone
    ScriptRun run("RollbackFails");
    run.setup.Settings.AutoRoolback = true;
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
    lines[3] = "STS:line3";
    ScriptRun run("Wizard");
    run.setup.SetMode(smWizard);  // no opposite mode: a failure ends the run without rollback
    run.setup.Settings.AutoRoolback = true;
    run.setup.RegisterComponent(lines, {}, {});
    EXPECT_FALSE(run.setup.RunScript());
    EXPECT_EQ(run.setup.RollbackState(), 0);
    EXPECT_EQ(run.executed, Steps({0, 1, 2, 3, 4, 5, 6, 7}, smWizard));
    journal::DeleteProductJournals("Wizard");
  }
  {
    ScriptRun run("Forced", {"/f"});
    run.setup.Settings.AutoRoolback = true;
    lines[3] = "STS:line3";
    run.setup.RegisterComponent(lines, {}, {});
    EXPECT_TRUE(run.setup.RunScript());  // a forced run never rolls back
    EXPECT_EQ(run.executed, Steps({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, smInstalling));
    EXPECT_EQ(run.setup.RollbackState(), 0);
    journal::DeleteProductJournals("Forced");
  }
}

TEST(RunControl, AnyErrorOfAHandlerEndsTheLineWithoutOnError) {
  auto lines = Lines(4);
  lines[2] = "STS:throw";
  ScriptRun run("HandlerThrows");
  int errors = 0;
  run.setup.Events.OnError = [&](TObject*, int, int, int) { ++errors; };
  run.setup.Settings.AutoRoolback = true;
  run.setup.RegisterComponent(lines, {}, {});
  EXPECT_TRUE(run.setup.RunScript());
  auto expected = Steps({0, 1, 2}, smInstalling);
  for (auto step : Steps({1, 0}, smUninstalling)) expected.push_back(step);
  EXPECT_EQ(run.executed, expected);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(run.setup.RollbackState(), 2);
  journal::DeleteProductJournals("HandlerThrows");
}

// Outside a run, SetMode moves the journal from the old mode's key to the new one's, so that
// progress is not lost with the change. It does so only if both modes have a key name and the
// target key does not exist yet.
TEST(RunControl, SetModeCarriesTheJournalOutsideARun) {
  ScriptRun run("Modes");
  journal::Write(run.Key(smInstalling), "000000", "STS:a");
  run.setup.SetMode(smRepairing);
  // The key is moved, not copied: the old name is gone afterwards.
  EXPECT_FALSE(journal::KeyExists(run.Key(smInstalling)));
  EXPECT_EQ(journal::Read(run.Key(smRepairing), "000000"), "STS:a");
  journal::Write(run.Key(smUninstalling), "000000", "STS:b");
  // Moving here would mix two journals or overwrite one. Both keep their values, although the mode
  // itself changes.
  run.setup.SetMode(smUninstalling);  // the target exists: nothing moves
  EXPECT_EQ(journal::Read(run.Key(smRepairing), "000000"), "STS:a");
  EXPECT_EQ(journal::Read(run.Key(smUninstalling), "000000"), "STS:b");
  run.setup.SetMode(7);  // no mode name: nothing to move
  EXPECT_EQ(run.setup.SetupMode(), 7);
  journal::DeleteProductJournals("Modes");
  // Deletion takes the product's keys for every mode together, here those for repairing and
  // uninstalling.
  EXPECT_FALSE(journal::KeyExists(std::string(kJournalRoot) + "\\Modes"));
}

// Deleting one product's journal must leave its neighbours alone, and the last deletion also
// removes the shared root key once nothing is left below it.
TEST(RunControl, JournalDeletionKeepsOtherProductsAndRemovesAnEmptyRoot) {
  journal::Write(JournalKeyPath("KeepA", "1", smInstalling), "000000", "x");
  journal::Write(JournalKeyPath("DropB", "1", smInstalling), "000000", "y");
  journal::DeleteProductJournals("DropB");
  EXPECT_TRUE(journal::KeyExists(JournalKeyPath("KeepA", "1", smInstalling)));
  EXPECT_FALSE(journal::KeyExists(std::string(kJournalRoot) + "\\DropB"));
  // Put under the root path, an empty product name would address the root itself and take every
  // product's journal with it, so it must do nothing.
  journal::DeleteProductJournals("");  // never the whole root
  EXPECT_TRUE(journal::KeyExists(JournalKeyPath("KeepA", "1", smInstalling)));
  journal::DeleteProductJournals("KeepA");
  // This holds only while no other product has a journal, which is why the tests in this file
  // delete their own at the end.
  EXPECT_FALSE(journal::KeyExists(std::string(kJournalRoot)));
}

// The registry is changed here both through the journal and behind its back with the plain
// registry functions. After each change the journal must report what the registry holds now, not
// what an earlier read or write of the same key found.
TEST(RunControl, JournalSeesItsKeyAsTheRegistryHoldsItAfterADeletionOrMoveElsewhere) {
  const std::string key = JournalKeyPath("KeyHandles", "1", smInstalling);
  const std::string moved = JournalKeyPath("KeyHandles", "1", smUninstalling);
  ASSERT_TRUE(journal::Write(key, "000000", "STS:a"));
  EXPECT_EQ(journal::Read(key, "000000"), "STS:a");
  // Deleted by another hand: the journal finds nothing, and its next write makes the key again.
  ASSERT_TRUE(foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, key));
  // The value was read successfully a moment ago; after the deletion neither it nor an empty
  // string may come back, but no value at all. A missing list reads as an empty one.
  EXPECT_EQ(journal::Read(key, "000000"), std::nullopt);
  EXPECT_TRUE(journal::ReadList(key, "000000-temp").empty());
  ASSERT_TRUE(journal::Write(key, "000001", "STS:b"));
  // Read with the registry function and not the journal, to show that the write reached a real key
  // and not just the journal's own view of it.
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, key, "000001", "-"), "STS:b");
  // A list longer than one read's first guess; a value of another type reads as no record.
  std::vector<std::string> items;
  // Each item has 35 or 36 characters, so the forty come to 1430 characters before any separators.
  for (int i = 0; i < 40; ++i) items.push_back("C:\\Program Files\\Product\\file " + std::to_string(i) + ".dll");
  ASSERT_TRUE(journal::WriteList(key, "000001-temp", items));
  EXPECT_EQ(journal::ReadList(key, "000001-temp"), items);
  // The value exists but is a number; the journal must not turn it into text.
  ASSERT_TRUE(foundation::WriteRegInteger(HKEY_LOCAL_MACHINE, key, "000002", 7));
  EXPECT_EQ(journal::Read(key, "000002"), std::nullopt);
  // Moved: the old name holds nothing any more, the new one everything; a write under the old
  // name makes a key of its own again, as a rollback's forward key needs.
  ASSERT_TRUE(journal::MoveKey(key, moved));
  EXPECT_EQ(journal::Read(key, "000001"), std::nullopt);
  EXPECT_EQ(journal::Read(moved, "000001"), "STS:b");
  // The write must not follow the key to its new name. The two registry reads below check both
  // sides: the value is under the old name and absent under the new one.
  ASSERT_TRUE(journal::Write(key, "000003", "STS:c"));
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, key, "000003", "-"), "STS:c");
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, moved, "000003", "-"), "-");
  journal::DeleteProductJournals("KeyHandles");
  EXPECT_FALSE(journal::KeyExists(std::string(kJournalRoot) + "\\KeyHandles"));
  // The deletion went through the product's key, not through this one, yet a read of the key must
  // notice it.
  EXPECT_EQ(journal::Read(key, "000003"), std::nullopt);
}

}  // namespace

namespace {

// One start of a run: what the system holds and what the component is told.
struct StartCase {
  // Also becomes part of the product name, so each case has registry keys, journal and restart
  // marker of its own.
  const char* name;
  std::vector<std::string> args = {};
  bool acceptThisOs = true;
  // Written as the product's Version value even when empty; an empty one counts as nothing
  // installed, as the accepted case shows.
  const char* installed = "";      // in the registry
  const char* compatable = "";
  bool programDirExists = true;
  // The marker is a file in the Windows folder, named after the product with its version directly
  // behind.
  bool rebootMarker = false;
  bool veto = false;
  bool installJournal = false;     // an unfinished install of this version
  // Expected:
  bool started = true;
  // The default -106 is also the code of the vetoed start, so the code alone does not tell a start
  // from a refusal; started has to be checked with it.
  int code = -106;
  const char* text = nullptr;      // the box shown, if any
  // The mode after Execute, refused or not: a start refused under the uninstall switch still ends
  // in uninstalling mode.
  int mode = smInstalling;
};

TEST(RunControl, StartupChecksRefuseWithTheirCodesAndTexts) {
  const StartCase cases[] = {
      {.name = "accepted"},
      {.name = "os", .acceptThisOs = false, .started = false, .code = -113, .text = "Unsupported Operation System"},
      {.name = "os silent", .args = {"/s"}, .acceptThisOs = false, .started = false, .code = -113},
      {.name = "same version", .installed = "5.0", .started = false, .code = -114,
       .text = "Please uninstall the old version first before installation."},
      {.name = "same version silent", .args = {"/s"}, .installed = "5.0", .started = false, .code = -114},
      {.name = "older, compatible", .installed = "4.5", .compatable = "4.*", .mode = smUpgrading},
      {.name = "older, no pattern", .installed = "4.5", .started = false, .code = -114,
       .text = "Please uninstall the old version first before installation."},
      {.name = "newer", .installed = "6.0", .compatable = "6.*;4.*", .started = false, .code = -114,
       .text = "This PC already has the latest version"},
      {.name = "interrupted install resumes", .installed = "5.0", .installJournal = true},
      {.name = "uninstall, no folder", .args = {"/u"}, .programDirExists = false, .started = false, .code = -115,
       .text = "Unable to find install information", .mode = smUninstalling},
      {.name = "uninstall", .args = {"/u"}, .installed = "5.0", .mode = smUninstalling},
      {.name = "restart pending", .rebootMarker = true, .started = false, .code = -116,
       .text = "You must restart the computer for the changes to take effect."},
      {.name = "restart pending, uninstall", .args = {"/u"}, .rebootMarker = true, .started = false, .code = -116,
       .text = "You must restart the computer for the changes to take effect.", .mode = smUninstalling},
      {.name = "veto", .veto = true, .started = false, .code = -106},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string product = std::string("Start ") + c.name;
    ScratchDir programDir("prog"), windowsDir("win");
    programDir.Touch("Setup.bin");
    if (c.rebootMarker) windowsDir.Touch(product + "5.0");
    foundation::WriteRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessarine\\" + product, "Version", c.installed);
    if (c.installJournal) journal::Write(JournalKeyPath(product, "5.0", smInstalling), "000000", "STS:x");

    std::vector<ShownMessage> shown;
    TMacroTable macros;
    auto env = MakeEnvironment(c.args, &shown, c.programDirExists ? programDir.Path() : programDir.File("gone"),
                               windowsDir.Path());
    TSetup setup(nullptr, env, macros);
    setup.Settings.ProductName = product;
    setup.SetProductVersion("5.0");
    setup.Settings.CompatableVersion = c.compatable;
    setup.SetDataFile("Setup.bin");
    setup.SetViewPage({spWelcome, spLicense, spSelectFolder, spInstall, spFinish});
    foundation::TWinVersionSet os{foundation::wvWin2000P};
    if (c.acceptThisOs) os.Include(foundation::wvWinXPP);
    setup.Settings.AcceptOS = os;
    setup.Events.OnBeforeExecute = [&](TObject*, int, bool& canExec) { canExec = !c.veto; };
    setup.RegisterComponent({"STS:a"}, {}, {});

    EXPECT_EQ(setup.Execute(), c.started);
    EXPECT_EQ(setup.ResultCode(), c.code);
    EXPECT_EQ(setup.SetupMode(), c.mode);
    ASSERT_EQ(shown.size(), c.text ? 1u : 0u);
    if (c.text) {
      EXPECT_EQ(shown[0].text, c.text);
      if (c.code == -116) {
        EXPECT_EQ(shown[0].kind, mkRestartPending);
        EXPECT_EQ(shown[0].caption, product);
      }
    }
    EXPECT_EQ(setup.Frame().NextEnabled(), c.started);
    if (c.started && c.mode != smInstalling) {
      // Every mode but installing drops the licence and folder pages and runs in the
      // program's own folder.
      EXPECT_EQ(setup.Frame().Flow.Pages.Text(), "Welcome\r\nInstall\r\nFinish\r\n");
      EXPECT_EQ(setup.GetInstallDir(), programDir.Path());
    }
    foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessarine\\" + product);
    journal::DeleteProductJournals(product);
    // A refused start asked the application to close: take that request back off the queue.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

TEST(RunControl, NothingRegisteredStartsNothing) {
  std::vector<ShownMessage> shown;
  TMacroTable macros;
  TSetup setup(nullptr, MakeEnvironment({}, &shown), macros);
  EXPECT_FALSE(setup.Execute());
  EXPECT_EQ(setup.ResultCode(), -103);
  EXPECT_TRUE(shown.empty());
}

TEST(RunControl, EventHandlerErrorsRefuseTheStartAndInstallFolderComesFromTheEvent) {
  ScratchDir programDir("prog");
  programDir.Touch("Setup.bin");
  {
    TMacroTable macros;
    TSetup setup(nullptr, MakeEnvironment({}, nullptr, programDir.Path()), macros);
    setup.Settings.AcceptOS = {foundation::wvWinXPP};
    setup.SetDataFile("Setup.bin");
    setup.Settings.ProductName = "HandlerError";
    setup.RegisterComponent({"STS:a"}, {}, {});
    setup.Events.OnBeforeExecute = [](TObject*, int, bool&) { throw std::runtime_error("handler"); };
    EXPECT_FALSE(setup.Execute());
    EXPECT_EQ(setup.ResultCode(), -103);
  }
  {
    TMacroTable macros;
    TSetup setup(nullptr, MakeEnvironment({}, nullptr, programDir.Path()), macros);
    setup.Settings.AcceptOS = {foundation::wvWinXPP};
    setup.SetDataFile("Setup.bin");
    setup.Settings.ProductName = "InstallDirEvent";
    setup.RegisterComponent({"STS:a"}, {}, {});
    setup.Frame().TargetDir = "C:\\Chosen\\";
    std::string offered;
    setup.Events.OnGetInstallDir = [&](TObject*, std::string& dir) {
      offered = dir;
      dir = "D:\\Elsewhere";
    };
    EXPECT_TRUE(setup.Execute());
    EXPECT_EQ(offered, "C:\\Chosen");
    EXPECT_EQ(setup.Frame().TargetDir, "D:\\Elsewhere");
    EXPECT_EQ(macros.BuiltIn(bmInstallDir), "D:\\Elsewhere");
  }
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(RunControl, MissingPackageFileIsAnErrorOrASilentFailure) {
  ScratchDir programDir("prog");
  for (bool silent : {false, true}) {
    std::vector<ShownMessage> shown;
    TMacroTable macros;
    TSetup setup(nullptr, MakeEnvironment(silent ? std::vector<std::string>{"/s"} : std::vector<std::string>{},
                                          &shown, programDir.Path()),
                 macros);
    setup.Settings.AcceptOS = {foundation::wvWinXPP};
    setup.SetDataFile("Setup.bin");
    setup.Settings.ProductName = "NoPackage";
    setup.RegisterComponent({"STS:a"}, {}, {});
    if (silent) {
      EXPECT_FALSE(setup.Execute());
      EXPECT_NE(setup.ResultCode(), 0);
    } else {
      try {
        setup.Execute();
        ADD_FAILURE() << "no error raised";
      } catch (const foundation::Exception& e) {
        EXPECT_EQ(e.Message(), foundation::GetSysErrorText(2) + "Setup.bin");
      }
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(setup.Frame().NextEnabled());
  }
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(RunControl, UpgradePrefixRunsLinesInTheirModeForMatchingInstalledVersions) {
  ScratchDir programDir("prog");
  programDir.Touch("Setup.bin");
  ScriptRun run("Upgrade", {}, programDir.Path());
  run.setup.Settings.AcceptOS = {foundation::wvWinXPP};
  run.setup.SetDataFile("Setup.bin");
  run.setup.Settings.CompatableVersion = "4.*";
  run.setup.Events.OnGetVersion = [](TObject*, std::string& version) { version = "4.2"; };
  const std::vector<std::string> lines{"(4.*:1)STS:a", "(4.*:2)STS:b", "STS:c", "(3.*:2)STS:d", "(4.*:9)STS:e",
                                       "(4.*:3)STS:f"};
  run.setup.RegisterComponent(lines, {}, {});
  ASSERT_TRUE(run.setup.Execute());
  ASSERT_EQ(run.setup.SetupMode(), smUpgrading);
  EXPECT_TRUE(run.setup.RunScript());
  EXPECT_EQ(run.executed, (std::vector<std::pair<int, int>>{{0, smUninstalling}, {1, smUpgrading}, {5, smRepairing}}));
  EXPECT_EQ(run.setup.SetupMode(), smUpgrading);
  // Skipped lines are recorded as done too, all under the run's own key.
  EXPECT_EQ(JournalOf(run.Key(smUpgrading), 6), lines);
  EXPECT_FALSE(journal::KeyExists(run.Key(smUninstalling)));
  journal::DeleteProductJournals("Upgrade");
}

TEST(RunControl, UpgradeDetectionCarriesAnInstallJournalAlong) {
  ScratchDir programDir("prog");
  programDir.Touch("Setup.bin");
  ScriptRun run("UpgradeMove", {}, programDir.Path());
  journal::Write(run.Key(smInstalling), "Welcome", "DONE");
  run.setup.Settings.AcceptOS = {foundation::wvWinXPP};
  run.setup.SetDataFile("Setup.bin");
  run.setup.Settings.CompatableVersion = "4.*";
  run.setup.Events.OnGetVersion = [](TObject*, std::string& version) { version = "4.2"; };
  run.setup.RegisterComponent({"STS:a"}, {}, {});
  ASSERT_TRUE(run.setup.Execute());
  EXPECT_EQ(journal::Read(run.Key(smUpgrading), "Welcome"), "DONE");
  EXPECT_FALSE(journal::KeyExists(run.Key(smInstalling)));
  journal::DeleteProductJournals("UpgradeMove");
}

// Rollback through lines with an upgrade prefix, in a run started by its switch over the
// installed version 4.2. An upgrading rollback (of a repair) runs a prefixed line in the
// partner of its prefix's mode and skips a line whose partner mode has no name; a repairing
// rollback (of an upgrade) skips every prefixed line. Every undone line leaves the journal.
TEST(RunControl, RollbackRunsUpgradeLinesInThePartnerOfTheirMode) {
  const struct {
    const char* name;
    const char* sw;
    std::vector<std::string> lines;
    std::vector<std::pair<int, int>> steps;  // (line, mode) executed, in order
    int endMode;
  } cases[] = {
      {"repair", "/m",
       {"STS:a", "(4.*:1)STS:b", "(4.*:0)STS:c", "(4.*:4)STS:d", "(3.*:1)STS:e", "STS:fail"},
       {{0, smRepairing}, {5, smRepairing}, {2, smUninstalling}, {1, smInstalling}},
       smUpgrading},
      {"repair, prefix in mode 2 and 3", "/m",
       {"(4.*:2)STS:a", "(4.*:3)STS:b", "STS:c", "STS:fail"},
       {{2, smRepairing}, {3, smRepairing}, {1, smUpgrading}, {0, smRepairing}},
       smUpgrading},
      {"upgrade", "/g",
       {"(4.*:1)STS:a", "STS:b", "(4.*:3)STS:c", "(4.*:2)STS:fail"},
       {{0, smUninstalling}, {2, smRepairing}, {3, smUpgrading}, {1, smRepairing}},
       smRepairing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string product = std::string("UpgradeRollback ") + c.name;
    ScratchDir programDir("prog");
    programDir.Touch("Setup.bin");
    foundation::WriteRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessarine\\" + product, "Version", "4.2");
    ScriptRun run(product, {c.sw}, programDir.Path());
    run.setup.Settings.AcceptOS = {foundation::wvWinXPP};
    run.setup.SetDataFile("Setup.bin");
    run.setup.Settings.AutoRoolback = true;
    run.setup.RegisterComponent(c.lines, {}, {});
    ASSERT_TRUE(run.setup.Execute());
    ASSERT_EQ(run.setup.InstalledVersion(), "4.2");
    const int runMode = run.setup.SetupMode();
    EXPECT_TRUE(run.setup.RunScript());
    EXPECT_EQ(run.executed, c.steps);
    EXPECT_EQ(run.setup.RollbackState(), 2);
    EXPECT_EQ(run.setup.SetupMode(), c.endMode);
    // The run's own key holds nothing of the rolled-back lines, and no other key appeared.
    EXPECT_TRUE(journal::KeyExists(run.Key(runMode)));
    EXPECT_EQ(setuptest::JournalValuesOf(product), std::vector<std::string>{});
    foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessarine\\" + product);
    journal::DeleteProductJournals(product);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

// Window creation through the class library's seam fails for every window.
HWND WINAPI NoWindow(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID) {
  // The error must be set here, since the caller reads it after the null result; this code, 8, is
  // expected in the exception and in the log line.
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

TEST(RunControl, WithoutItsWindowsARunEndsBeforeAnythingHappens) {
  ScratchDir dir("nowindow");
  CreateDirectoryA(dir.File("prog").c_str(), nullptr);
  dir.Touch("prog\\Setup.bin");
  const struct {
    std::vector<std::string> args;
    std::string log;  // the script log that receives the failure; empty: none
  } cases[] = {
      {{"/s", "/l"}, dir.File("ProductLog.txt")},  // installing: the wizard's install folder
      {{"/u", "/s", "/l"}, dir.File("progLog.txt")},  // other modes: the program's folder
      {{"/m", "/e"}, dir.File("progLog.txt")},
      {{"/s"}, ""},
      {{}, ""},
  };
  classlib::WindowApi().CreateWindowExA = NoWindow;
  for (const auto& c : cases) {
    const std::string what = c.args.empty() ? "no switch" : c.args.front() + " ... " + c.args.back();
    std::vector<ShownMessage> shown;
    TMacroTable macros;
    classlib::TForm form(nullptr, true);
    TSetup& setup = classlib::CreateOwned<TSetup>(form, MakeEnvironment(c.args, &shown, dir.File("prog")), macros);
    setup.SetParent(&form);
    setup.Settings.AcceptOS = {foundation::wvWinXPP};
    setup.SetDataFile("Setup.bin");
    setup.Settings.ProductName = "NoWindow";
    setup.Frame().TargetDir = dir.File("Product\\");
    setup.RegisterComponent({"STS:a"}, {}, {});
    int handlers = 0;
    setup.Events.OnGetVersion = [&](TObject*, std::string&) { ++handlers; };
    setup.Events.OnGetInstallDir = [&](TObject*, std::string&) { ++handlers; };
    setup.Events.OnBeforeExecute = [&](TObject*, int, bool&) { ++handlers; };
    setup.Events.OnGetStatus = [&](TObject*, int, std::string&) { ++handlers; };
    try {
      setup.Execute();
      ADD_FAILURE() << what << ": no error";
    } catch (const classlib::ECreateWindowError& e) {
      EXPECT_EQ(e.ClassName(), "ClasslibContainer") << what;
      EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << what;
    }
    EXPECT_EQ(setup.ResultCode(), -106) << what;
    EXPECT_EQ(handlers, 0) << what;
    EXPECT_TRUE(shown.empty()) << what;
    EXPECT_FALSE(journal::KeyExists("SOFTWARE\\VEMK\\Installer\\NoWindow")) << what;
    if (!c.log.empty()) {
      const std::vector<std::string> log = setuptest::LogTexts(c.log);
      ASSERT_EQ(log.size(), 1u) << what;
      EXPECT_EQ(log[0].rfind("ErrorEvent: -106-Cannot create a window of class \"ClasslibContainer\": error 8", 0), 0u)
          << log[0];
      DeleteFileA(c.log.c_str());
    }
    for (const char* name : {"ProductLog.txt", "progLog.txt"})
      EXPECT_EQ(GetFileAttributesA(dir.File(name).c_str()), INVALID_FILE_ATTRIBUTES) << what << ": " << name;
  }
  classlib::WindowApi() = classlib::SystemWindowCalls();
}

}  // namespace

namespace {

// A timer callback has no parameter for user data, so the component and the time of the signal
// pass through globals. The test sets both before it starts the timer.
engine::TSetup* g_finishing = nullptr;
DWORD g_signalledAt = 0;

void CALLBACK FinishLater(HWND, UINT, UINT_PTR id, DWORD) {
  // Timers repeat until they are killed; this makes it fire once. Having no window, the timer is
  // known by the id the system gave it.
  KillTimer(nullptr, id);
  g_signalledAt = GetTickCount();
  g_finishing->SignalFinish(7);
}

TEST(RunControl, SilentRunWaitsForItsOwnFinishSignal) {
  ScratchDir programDir("prog");
  programDir.Touch("Setup.bin");
  // Another program left an event of that name signalled; it must not end the wait.
  HANDLE stale = CreateEventA(nullptr, TRUE, TRUE, "Finish");
  ASSERT_NE(stale, nullptr);
  TMacroTable macros;
  TSetup setup(nullptr, MakeEnvironment({"/s"}, nullptr, programDir.Path()), macros);
  setup.Settings.AcceptOS = {foundation::wvWinXPP};
  setup.SetDataFile("Setup.bin");
  setup.Settings.ProductName = "Silent";
  setup.RegisterComponent({"STS:a"}, {}, {});
  g_finishing = &setup;
  g_signalledAt = 0;
  ASSERT_NE(SetTimer(nullptr, 0, 300, FinishLater), 0u);
  EXPECT_TRUE(setup.Execute());
  EXPECT_NE(g_signalledAt, 0u);  // Execute returned only after the signal
  EXPECT_EQ(setup.ResultCode(), 7);
  // The signal went through the named event as well.
  EXPECT_EQ(WaitForSingleObject(stale, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(stale);
  g_finishing = nullptr;
}

}  // namespace
