#include "classlib/Application.h"

#include "foundation/WinLib.h"

namespace classlib {

void TApplication::ProcessMessages() {
  // The message loop's own pump: a quit that arrives ends the loop, so it is taken here.
  if (foundation::DispatchWaitingMessages(hook_)) terminated_ = true;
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
    PostMessageA(mainWindow_, CloseRequestMessage(), 0, 0);
  else
    Terminate();
}

UINT TApplication::CloseRequestMessage() {
  static const UINT message = RegisterWindowMessageA("classlib.CloseRequest");
  return message;
}

TApplication& Application() {
  static TApplication application;
  return application;
}

}  // namespace classlib
