// The real setup.exe when one of the windows it makes at its start cannot be made: the form's own,
// a wizard button inside the form made already, or the install page's progress bar among the last.
// A hook library that this test installs for the prefix's programs refuses the window. Silent or
// not, the run ends by itself with -106, shows nothing and leaves the prefix as it was.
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
  for (const char* refused : {"TfrmSetupSenkora KX5100", "BUTTON", "msctls_progress32"}) {
    for (const char* args : {"", "/s"}) {
      SCOPED_TRACE(std::string(refused) + ", arguments \"" + args + "\"");
      programrun::TRunOptions options;
      options.Env = {{"WINDOW_REFUSAL", refused}};
      options.BoundMs = 30000;
      const programrun::TRunResult run = RunSetup(program, args, options);
      ASSERT_TRUE(run.Ended) << "the run went on without its window";
      EXPECT_EQ(static_cast<int>(run.ExitCode), -106);
      EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
      const prefixstate::TState changes = Differences(before, Capture(), {});
      EXPECT_TRUE(changes.empty()) << prefixstate::Describe(changes);
    }
  }
  // The same program and prefix without a refused window: the runs before failed for that alone.
  EXPECT_EQ(static_cast<int>(RunSetup(program, "/s").ExitCode), 0);
}

}  // namespace
