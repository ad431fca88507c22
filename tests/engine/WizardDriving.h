// Drives the wizard demo's real windows from another process, as a user does: controls found by
// their text, a screenshot of each page taken by the test runner, then buttons pressed.
#pragma once
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/WizardDemoRun.h"
#include "tests/support/ProgramRun.h"

namespace wizarddemo {

// The visible child window of Top whose text is Text (in this process's code page).
inline HWND FindVisible(HWND top, const std::string& text) { return programrun::FindChildByText(top, text); }

// The demo's visible main window in process Pid (its caption is the demo's fixed English one).
inline HWND MainWindowOf(DWORD pid) {
  HWND found = nullptr;
  for (HWND w = FindWindowA(nullptr, "Demo Suite Setup"); w; w = FindWindowExA(nullptr, w, nullptr, "Demo Suite Setup")) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid && IsWindowVisible(w)) found = w;
  }
  return found;
}

using programrun::Screenshot;

// One step of a user: wait until a text shows, take the page's picture, look at the page, then
// press buttons (by their texts).
struct Step {
  std::string waitFor;
  std::string shot;
  std::vector<std::string> press;
  std::function<void(HWND top)> look = nullptr;
};

// Runs Steps against the process; true when every step was done.
inline bool Drive(const PROCESS_INFORMATION& pi, const std::vector<Step>& steps, std::size_t& next) {
  if (next >= steps.size()) return true;
  HWND top = MainWindowOf(pi.dwProcessId);
  if (!top) return false;
  const Step& step = steps[next];
  if (!FindVisible(top, step.waitFor)) return false;
  Screenshot(step.shot);
  if (step.look) step.look(top);
  for (const std::string& text : step.press) {
    HWND control = FindVisible(top, text);
    // Never a click message to a disabled button: it would wait forever.
    if (!control || !IsWindowEnabled(control)) return false;
    PostMessageA(control, BM_CLICK, 0, 0);
    Sleep(200);
  }
  ++next;
  return next >= steps.size();
}

// Runs CommandLine driven by Steps; Done tells how many steps were done.
inline RunResult RunDriven(const std::string& commandLine, const std::vector<Step>& steps, std::size_t& done) {
  done = 0;
  // Slow status lines keep the Install page on show long enough for its picture.
  return RunProgram(commandLine, {{"DEMO_SLOW", "1"}}, 40000, [&](const PROCESS_INFORMATION& pi) { Drive(pi, steps, done); });
}

}  // namespace wizarddemo
