#include "classlib/Application.h"

#include <utility>

#include "foundation/WinLib.h"

namespace classlib {

void TApplication::ProcessMessages() {
  // The message loop's own pump: a quit that arrives ends the loop, so it is taken here.
  if (foundation::DispatchWaitingMessages(hook_)) terminated_ = true;
}

void TApplication::Run() {
  while (!terminated_) {
    // Sleep until something is in the queue, then drain it. Not WaitMessage: it waits for input
    // that arrived after the last look at the queue, and a key that came in between (a look that
    // took no message, as the system's own calls make) would wait for the next one.
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    ProcessMessages();
  }
}

void TApplication::DiscardInput() {
  MSG msg;
  for (const auto& [first, last] : {std::pair<UINT, UINT>{WM_KEYFIRST, WM_KEYLAST},
                                    {WM_MOUSEFIRST, WM_MOUSELAST},
                                    {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK},
                                    {WM_CLOSE, WM_CLOSE},
                                    {WM_SYSCOMMAND, WM_SYSCOMMAND}})
    while (PeekMessageA(&msg, nullptr, first, last, PM_REMOVE)) {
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
