#include <gtest/gtest.h>

#include "engine/SetupWizard.h"
#include "foundation/Exception.h"
#include "tests/support/SetupTestSupport.h"

namespace {

using namespace engine;
using setuptest::MakeEnvironment;

// A component whose status handler records what each STS line hands it.
struct Recorder {
  explicit Recorder(std::vector<std::string> args, foundation::TWin32Version version = foundation::wvWinXPP)
      : setup(nullptr, WithVersion(std::move(args), version), macros) {
    setup.Events.OnGetStatus = [this](TObject*, int, std::string& status) {
      seen.push_back(status);
      seenModes.push_back(setup.SetupMode());
      if (status == "fail") setup.Script().RaiseError(-110, setup.Script().CurrentLine());
      if (status == "throw") throw std::runtime_error("handler error");
      status = replaceWith;
    };
  }
  static TSetupEnvironment WithVersion(std::vector<std::string> args, foundation::TWin32Version version) {
    TSetupEnvironment env = MakeEnvironment(std::move(args), nullptr);
    env.Version = version;
    return env;
  }
  TMacroTable macros;
  TSetup setup;
  std::vector<std::string> seen;
  std::vector<int> seenModes;
  std::string replaceWith;
};

TEST(ScriptEngine, StatusLinesExpandGroupsThenMacrosInEachMode) {
  struct Case {
    std::vector<std::string> args;
    const char* expected;  // nullptr: the line is skipped
  };
  const Case cases[] = {
      {{}, "install C:\\P\\A"},
      {{"/u"}, "remove {InstallDir}"},  // {Base} holds an earlier slot's name, left as it is
      {{"/m"}, "repair {InstallDir}"},
      {{"/g"}, nullptr},  // a line without an upgrade prefix does not run when upgrading
  };
  for (const auto& c : cases) {
    Recorder r(c.args);
    ASSERT_TRUE(r.setup.Script().SetMacro("{Base}", "{InstallDir}"));
    r.macros.SetBuiltIn(bmInstallDir, "C:\\P\\A");
    r.setup.Frame().TargetDir = "C:\\P\\A\\";
    r.setup.Script().ExecuteCommand("STS:[install {InstallDir};remove {Base};;repair {Base}]");
    const std::string where = testing::PrintToString(c.args);
    if (c.expected == nullptr) {
      EXPECT_TRUE(r.seen.empty()) << where;
    } else {
      EXPECT_EQ(r.seen, std::vector<std::string>{c.expected}) << where;
    }
  }
}

TEST(ScriptEngine, StatusLineShowsWhatTheHandlerLeaves) {
  {
    TMacroTable macros;
    TSetup setup(nullptr, MakeEnvironment({}, nullptr), macros);
    setup.Script().ExecuteCommand("STS:{Foo}");  // no handler, unknown macro
    EXPECT_EQ(setup.Frame().Status(), "{Foo}");
  }
  Recorder r({});
  r.replaceWith = "shown";
  r.setup.Script().ExecuteCommand("sts:first");
  EXPECT_EQ(r.setup.Frame().Status(), "shown");
  r.replaceWith = "";
  r.setup.Script().ExecuteCommand("STS:second");
  EXPECT_EQ(r.setup.Frame().Status(), "shown");  // an emptied text leaves the status line alone
  EXPECT_EQ(r.seen, (std::vector<std::string>{"first", "second"}));
}

TEST(ScriptEngine, WindowsVersionConditionsDecideWhetherTheLineRuns) {
  using namespace foundation;
  struct Case {
    TWin32Version version;
    bool runs;
  };
  const Case onlyXp[] = {{wvWinXPH, true}, {wvWinXPP, true}, {wvWin2000P, false}, {wvWinVista64, false}};
  for (const auto& c : onlyXp) {
    Recorder r({}, c.version);
    r.setup.Script().ExecuteCommand("STS@WINXPH;WINXPP:x");
    EXPECT_EQ(r.seen.size(), c.runs ? 1u : 0u) << Win32VersionName(c.version);
  }
  const Case notX64[] = {{wvWinXPP, true}, {wvWinVista, true}, {wvWinXP64, false}, {wvWinVista64, false}};
  for (const auto& c : notX64) {
    Recorder r({}, c.version);
    r.setup.Script().ExecuteCommand("STS@~WinXP64;WINVISTA64:x");
    EXPECT_EQ(r.seen.size(), c.runs ? 1u : 0u) << Win32VersionName(c.version);
  }
}

TEST(ScriptEngine, ErrAndUnknownLinesDoNothingAndReportNothing) {
  for (const char* line : {"ERR:whatever", "XYZ:a", "ab", "(5.*:1)STS:x"}) {
    Recorder r({});
    int errors = 0;
    r.setup.Events.OnError = [&](TObject*, int, int, int) { ++errors; };
    r.setup.SetResultCode(1);
    EXPECT_NO_THROW(r.setup.Script().ExecuteCommand(line)) << line;
    EXPECT_TRUE(r.seen.empty()) << line;
    EXPECT_EQ(errors, 0) << line;
    // Only a line that reaches dispatch marks the step as in progress.
    EXPECT_EQ(r.setup.ResultCode(), std::string(line).starts_with("ERR") || std::string(line).starts_with("XYZ") ? -103 : 1)
        << line;
  }
}

TEST(ScriptEngine, RaiseErrorReportsThenEndsTheLineUnlessForced) {
  for (bool forced : {false, true}) {
    Recorder r(forced ? std::vector<std::string>{"/f"} : std::vector<std::string>{});
    std::vector<std::array<int, 3>> errors;
    r.setup.Events.OnError = [&](TObject* sender, int cmd, int mode, int code) {
      EXPECT_EQ(sender, &r.setup);
      errors.push_back({cmd, mode, code});
    };
    if (forced) {
      EXPECT_NO_THROW(r.setup.Script().ExecuteCommand("STS:fail"));
    } else {
      EXPECT_THROW(r.setup.Script().ExecuteCommand("STS:fail"), foundation::EAbort);
    }
    EXPECT_EQ(r.setup.ResultCode(), -110);
    EXPECT_EQ(errors, (std::vector<std::array<int, 3>>{{0, smInstalling, -110}}));
  }
}

TEST(ScriptEngine, ScriptLogWritesLinesDetailsAndErrors) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {{}, {}},
      {{"/l"}, {"ab", "STS:x", "STS:fail", "ErrorEvent: -110-"}},
      {{"/e"},
       {"ab", "STS:x", "iCmd = 8, SetupMode = 0, Cmd = x", "STS:fail", "iCmd = 8, SetupMode = 0, Cmd = fail",
        "ErrorEvent: -110-"}},
  };
  for (const auto& c : cases) {
    testsupport::ScratchDir dir("log");
    Recorder r(c.args);
    r.setup.Frame().TargetDir = dir.File("inst") + "\\";
    r.setup.Script().ExecuteCommand("ab");
    r.setup.Script().ExecuteCommand("STS:x");
    EXPECT_THROW(r.setup.Script().ExecuteCommand("STS:fail"), foundation::EAbort);
    // The log lies beside the install folder: its path followed directly by "Log.txt".
    EXPECT_EQ(setuptest::LogTexts(dir.File("instLog.txt")), c.log) << testing::PrintToString(c.args);
  }
}

TEST(ScriptEngine, SetMacroReportsItsCodesThroughResultCode) {
  Recorder r({});
  EXPECT_FALSE(r.setup.Script().SetMacro("{InstallDir}", "x"));
  EXPECT_EQ(r.setup.ResultCode(), -107);
  EXPECT_FALSE(r.setup.Script().SetMacro("{}", "x"));
  EXPECT_EQ(r.setup.ResultCode(), -105);
  EXPECT_FALSE(r.setup.Script().SetMacro("Name", "x"));
  EXPECT_EQ(r.setup.ResultCode(), -105);
  for (int i = 0; i < 51; ++i) ASSERT_TRUE(r.setup.Script().SetMacro("{C" + std::to_string(i) + "}", "v")) << i;
  EXPECT_EQ(r.setup.ResultCode(), -105);  // the code of the last check, as before every step
  EXPECT_FALSE(r.setup.Script().SetMacro("{C51}", "x"));
  EXPECT_EQ(r.setup.ResultCode(), -108);
}

TEST(ScriptEngine, BuiltInMacrosTakeTheRunsValues) {
  for (auto version : {foundation::wvWinXPP, foundation::wvWin98}) {
    Recorder r({}, version);
    r.setup.SetProductFolder("Folder");
    r.setup.SetProductVersion("5.0.1.2");
    r.setup.SetProductDisplayName("Suite");
    r.setup.SetNameSuffix("SP1");
    r.setup.Script().SetBuiltInMacros();
    EXPECT_EQ(r.setup.ExpandMacros("{Windows}|{System}|{InstallDir}|{ProgramFile}"),
              "C:\\windows|C:\\windows\\system32|C:\\Program Files\\Tessarine\\Folder|C:\\Program Files");
    EXPECT_EQ(r.setup.ExpandMacros("{COMMON_PROGRAMS}|{USER_PROGRAMS}|{DESKTOP}"),
              std::string(version == foundation::wvWin98 ? "C:\\Shell\\2" : "C:\\Shell\\23") +
                  "|C:\\Shell\\2|C:\\Shell\\0");
    EXPECT_EQ(r.setup.ExpandMacros("{ProductFolder}|{Version}|{DisplayName}"), "Folder|5.0.1.2|Suite SP1");
    EXPECT_EQ(r.setup.ExpandMacros("{START_SERVICE}|{STOP_SERVICE}|{UNINSTALL}"),
              "Starting service......|Stopping service...|Uninstalling");
  }
}

}  // namespace
