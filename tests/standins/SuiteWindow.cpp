// Stand-in for a program of the suite, or any program, with one top-level window.
//   SuiteWindow CLASS   creates a hidden top-level window of class CLASS and runs its message
//                       loop; ends with 3 when the window is asked to close (WM_CLOSE), and with
//                       4 after a minute, so that it never outlives a test.
#include <windows.h>

namespace {

constexpr int kClosed = 3;
constexpr int kTimedOut = 4;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    PostQuitMessage(kClosed);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = argv[1];
  if (!RegisterClassA(&wc)) return 2;
  if (!CreateWindowExA(0, argv[1], "Stand-in", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                       wc.hInstance, nullptr))
    return 2;
  SetTimer(nullptr, 0, 60000, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER) return kTimedOut;
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
