// The real setup.exe when one of the windows it makes at its start cannot be made: the form's own,
// a wizard button inside the form made already, or the install page's progress bar among the last.
// A hook library that this test installs for the prefix's programs refuses the window. The run
// ends by itself with -106, shows nothing and leaves the prefix as it was; a silent run, which
// makes its form's window alone, fails for that one only.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/app/SuiteRun.h"

namespace {

using namespace suiterun;

constexpr char kSource[] = "C:\\Download\\Suite";

// The hook of the window-refusal library, set for every thread of the prefix while it lives.
class TRefusalHook {
 public:
  TRefusalHook() : library_(LoadLibraryA(WINDOW_REFUSAL_DLL)) {
    if (!library_) return;
    const auto proc =
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(library_, "WindowRefusalHook")));
    if (proc) hook_ = SetWindowsHookExA(WH_CBT, proc, library_, 0);
  }
  ~TRefusalHook() {
    if (hook_) UnhookWindowsHookEx(hook_);
    if (library_) FreeLibrary(library_);
  }
  TRefusalHook(const TRefusalHook&) = delete;
  TRefusalHook& operator=(const TRefusalHook&) = delete;
  bool Set() const { return hook_ != nullptr; }

 private:
  HMODULE library_;
  HHOOK hook_ = nullptr;
};

TEST(SuiteStartup, AWindowThatCannotBeMadeEndsTheRunWithItsCode) {
  const TRefusalHook hook;
  ASSERT_TRUE(hook.Set());
  const std::string program = PrepareSource(kSource);
  const prefixstate::TState before = Capture();
  // The wizard makes every window of its pages before it changes anything; a silent run makes its
  // form's window alone.
  const struct {
    const char* refused;
    const char* args;
  } cases[] = {{"TfrmSetupSenkora KX5100", ""},
               {"TfrmSetupSenkora KX5100", "/s"},
               {"BUTTON", ""},
               {"msctls_progress32", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.refused) + ", arguments \"" + c.args + "\"");
    programrun::TRunOptions options;
    options.Env = {{"WINDOW_REFUSAL", c.refused}};
    options.BoundMs = 30000;
    const programrun::TRunResult run = RunSetup(program, c.args, options);
    ASSERT_TRUE(run.Ended) << "the run went on without its window";
    EXPECT_EQ(static_cast<int>(run.ExitCode), -106);
    EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
    const prefixstate::TState changes = Differences(before, Capture(), {});
    EXPECT_TRUE(changes.empty()) << prefixstate::Describe(changes);
  }
  // The same program and prefix, silent, with the buttons refused: a run nobody sees makes none
  // of the wizard's windows and installs; the runs before failed for their refused window alone.
  programrun::TRunOptions buttonsRefused;
  buttonsRefused.Env = {{"WINDOW_REFUSAL", "BUTTON"}};
  const programrun::TRunResult silent = RunSetup(program, "/s", buttonsRefused);
  EXPECT_EQ(static_cast<int>(silent.ExitCode), 0);
  EXPECT_TRUE(silent.Boxes.empty()) << silent.Boxes.front();
}

}  // namespace
