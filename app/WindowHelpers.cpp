/*
 * Picks by window class between a posted close request and ending the owning process outright, and
 * swallows exceptions so that the caller's cleanup goes on. A true result does not mean that the
 * program is gone.
 */
#include "app/WindowHelpers.h"

#include <array>
#include <string>
#include <string_view>

#include "foundation/Handle.h"
#include "foundation/WinLib.h"

namespace app {

namespace {

// Programs that are asked to close rather than ended: they may hold a user's unsaved work.
constexpr std::array<std::string_view, 5> kCloseClasses = {
    "OPUSAPP", "EXPLOREWCLASS", "OUTLOOK EXPRESS BROWSER CLASS", "CABINETWCLASS", "RCTRL_RENWND32"};

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

bool CloseAppWindow(HWND Window) {
  try {
    const std::string className = UpperAscii(foundation::GetWindowClassName(Window));
    for (std::string_view name : kCloseClasses) {
      if (className == name) {
        PostMessageA(Window, WM_CLOSE, 0, 0);
        Sleep(10);
        return true;
      }
    }
    // Stays 0 when the window has vanished meanwhile; OpenProcess refuses process 0, so nothing is
    // ended and the result is still true.
    DWORD processId = 0;
    GetWindowThreadProcessId(Window, &processId);
    KillProcessById(processId);
    return true;
  } catch (...) {
    return false;
  }
}

void KillProcessById(DWORD ProcessId) {
  try {
    foundation::UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, ProcessId));
    if (process) TerminateProcess(process.get(), 0);
  } catch (...) {
  }
}

}  // namespace app
