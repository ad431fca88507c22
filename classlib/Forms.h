// Top-level forms, frames and message boxes.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "classlib/Control.h"

namespace classlib {

// Which of Shift, Alt and Ctrl were down during a key event.
enum TShiftStateFlag : unsigned { ssShift = 1u, ssAlt = 2u, ssCtrl = 4u };
using TShiftState = unsigned;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;

// A top-level window. Closing the main form ends the thread's message loop.
// The window is made on first need (HandleNeeded or Show), not by the constructor, so that a
// program can build and configure its form before anything can fail for want of a window; the
// windows of its controls follow when it is shown (or when a program asks for them).
// Every form has the keys of a Windows dialog (DialogKeys.h): Tab and Shift+Tab, Enter, Escape,
// access keys and the arrows in a group of radio buttons. Closing the window (its close button,
// Alt+F4, WM_CLOSE) presses its Cancel button when one is shown, and does nothing while that
// button cannot be pressed; a form without one closes.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner, bool mainForm = false);
  // Sets the outer size so that the client area gets the given size.
  void SetClientSize(int width, int height);
  // Shows the form, making its window first when needed and firing OnShow; the first time in the
  // middle of the screen.
  void Show();
  TNotifyEvent OnClose;
  TNotifyEvent OnShow;

  // With KeyPreview the form sees the key releases meant for its controls first, in OnKeyUp; a
  // handler that sets Key to 0 keeps the key from the control.
  bool KeyPreview = false;
  TKeyEvent OnKeyUp;
  // The message loop's look at a key message before it is dispatched: true when the form of the
  // message's window consumed it.
  static bool PreviewKeyMessage(const MSG& msg);

  // A key pressed with Shift in the form, as the message loop hands it over: true when it was
  // a dialog key that the form used (the focused control's own keys first, then Tab, Enter,
  // Escape and the arrows in a group of radio buttons).
  bool DialogKey(WORD Key, TShiftState Shift);
  // A character typed in the form, with Alt or without: true when it was an access key that
  // pressed a button or selected an option. Without Alt, only while the focus is not in a text.
  bool DialogChar(char Key, bool Alt);
  // The control of this form that has the focus and can keep it; nullptr when none.
  TWinControl* FocusedControl() const;

  // Fires OnCreate once the whole form is constructed (see CreateForm), so that handlers and
  // virtual operations of the derived form are in place.
  void AfterConstruction();
  TNotifyEvent OnCreate;

 protected:
  CreateParams GetCreateParams() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool PreviewKeyUp(const MSG& msg, TShiftState shift);
  // A user's close: the Cancel button's press where one is shown.
  void UserClose();
  void Close();
  bool mainForm_;
  bool shown_ = false;
};

// Makes a form as a form resource is read: constructs it, then runs AfterConstruction.
template <class T, class... Args>
std::unique_ptr<T> CreateForm(Args&&... args) {
  auto form = std::make_unique<T>(std::forward<Args>(args)...);
  form->AfterConstruction();
  return form;
}

// A container that groups controls inside another window.
class TFrame : public TWinControl {
 public:
  explicit TFrame(TComponent* owner);
};

// A modal message box owned by the active window; the system's answer (IDOK, IDYES, ...).
int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags);

}  // namespace classlib
