// Top-level forms, frames and message boxes.
#pragma once
#include <string>

#include "classlib/Control.h"

namespace classlib {

// A top-level window. Closing the main form ends the thread's message loop.
// The window is made on first need (HandleNeeded or Show), not by the constructor, so that a
// program can build and configure its form before anything can fail for want of a window.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner, bool mainForm = false);
  // Sets the outer size so that the client area gets the given size.
  void SetClientSize(int width, int height);
  // Shows the form, making its window first when needed; the first time in the middle of the
  // screen.
  void Show();
  TNotifyEvent OnClose;

 protected:
  CreateParams GetCreateParams() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool mainForm_;
  bool shown_ = false;
};

// A container that groups controls inside another window.
class TFrame : public TWinControl {
 public:
  explicit TFrame(TComponent* owner);
};

// A modal message box owned by the active window; the system's answer (IDOK, IDYES, ...).
int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags);

}  // namespace classlib
