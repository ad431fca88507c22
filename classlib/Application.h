// The application object: message dispatch while long operations run, the main message loop and
// the requests that end it.
#pragma once
#ifdef _WIN32
#include <windows.h>

namespace classlib {

class TApplication {
 public:
  // Dispatches every message waiting in the calling thread's queue with the program's pump
  // (foundation::DispatchWaitingMessages, with the message hook), then returns. A quit message
  // is taken from the queue and marks the application as terminated instead of being dispatched.
  void ProcessMessages();
  // Runs the message loop until the application is terminated.
  void Run();
  // Asks the message loop to end (posts a quit message to the calling thread).
  void Terminate();
  bool Terminated() const { return terminated_; }

  // The window whose closing ends the program (the main form); may be null.
  HWND MainWindow() const { return mainWindow_; }
  void SetMainWindow(HWND window) { mainWindow_ = window; }
  // Posts a close request to the main window; without one, terminates. The program's own
  // request (CloseRequestMessage) closes the form at once: unlike a user's close, it presses no
  // Cancel button.
  void RequestClose();
  static UINT CloseRequestMessage();

  // Asked with every message before it is dispatched; true when it handled the message. The
  // class library's forms take their dialog keys and their key preview through it.
  using TMessageHook = bool (*)(const MSG& msg);
  void SetMessageHook(TMessageHook hook) { hook_ = hook; }

 private:
  bool terminated_ = false;
  TMessageHook hook_ = nullptr;
  HWND mainWindow_ = nullptr;
};

// The one application object of the process (user-interface thread only).
TApplication& Application();

}  // namespace classlib
#endif
