#include "classlib/Application.h"

namespace classlib {

bool TApplication::ProcessMessage() {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  if (hook_ && hook_(msg)) return true;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return true;
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

void TApplication::Run() {
  while (!terminated_) {
    // Sleep until something arrives, then drain the queue.
    WaitMessage();
    ProcessMessages();
  }
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::RequestClose() {
  if (mainWindow_ != nullptr && IsWindow(mainWindow_))
    PostMessageA(mainWindow_, WM_CLOSE, 0, 0);
  else
    Terminate();
}

TApplication& Application() {
  static TApplication application;
  return application;
}

}  // namespace classlib
