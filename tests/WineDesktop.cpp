// Started by the Wine test fixture in each prefix before any test, and by scripts/wine-run.sh in
// each test's clone before the test, and left running until that prefix's server ends: keeps the
// prefix's desktop in place for the tests.
//
// Wine closes a desktop about a second after the last process using it has ended, and makes a
// new one for the next. Processes that start at the same moment then race to make it: a thread
// can be handed the new desktop before its parent of message-only windows exists, and none of
// that thread's message-only windows can ever be created. This program is a lasting user of the
// desktop, so the tests always find it complete.
//
// With "--window" (given when the prefix has a display) it also makes and destroys a hidden
// top-level window: a desktop whose shell was too slow to start, or was started twice at once,
// has no display driver behind it, and every top-level window of every process on it fails.
// Such a desktop is reported, not held, so that the caller can start the prefix's server anew.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "WineDesktopHolder";
  HWND window = RegisterClassA(&wc)
                    ? CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, wc.hInstance, nullptr)
                    : nullptr;
  if (!window) {
    std::printf("no message-only window, error %lu\n", GetLastError());
    return 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "--window") == 0) {
    HWND top = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                               nullptr, wc.hInstance, nullptr);
    if (!top) {
      std::printf("no top-level window, error %lu\n", GetLastError());
      return 2;
    }
    DestroyWindow(top);
  }
  // The fixture waits for this line.
  std::printf("ready\n");
  std::fflush(stdout);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
