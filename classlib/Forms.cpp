#include "classlib/Forms.h"

#include "classlib/Application.h"
#include "classlib/DialogKeys.h"
#include "classlib/StdCtrls.h"

namespace classlib {

TForm::TForm(TComponent* owner, bool mainForm) : TWinControl(owner), mainForm_(mainForm) {
  // The hook is a static function that finds the form from the message, so each form installs the
  // same one.
  Application().SetMessageHook(PreviewKeyMessage);
  SetVisible(false);
  SetColor(clBtnFace);
  SetBounds(0, 0, 640, 480);
}

void TForm::AfterConstruction() {
  if (OnCreate) OnCreate(this);
}

bool TForm::PreviewKeyMessage(const MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  auto* form = dynamic_cast<TForm*>(FromHandle(GetAncestor(msg.hwnd, GA_ROOT)));
  if (!form || !form->HandleAllocated() || !IsWindowEnabled(form->Handle())) return false;
  TShiftState shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  // Bit 29: Alt was down. With no window focused, every key comes as a system key, Alt or not.
  if (msg.lParam & (1 << 29)) shift |= ssAlt;
  try {
    switch (msg.message) {
      case WM_KEYUP:
      case WM_SYSKEYUP:
        return form->PreviewKeyUp(msg, shift);
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        const auto key = static_cast<WORD>(msg.wParam);
        // A held Enter or Escape presses its button once.
        if ((msg.lParam & (1 << 30)) && (key == VK_RETURN || key == VK_ESCAPE)) return true;
        return form->DialogKey(key, shift);
      }
      case WM_CHAR:
      case WM_SYSCHAR:
        return form->DialogChar(static_cast<char>(msg.wParam), (shift & ssAlt) != 0);
      default:
        return false;
    }
  } catch (...) {
    HandleException(std::current_exception());
    return true;
  }
}

bool TForm::PreviewKeyUp(const MSG& msg, TShiftState shift) {
  if (!KeyPreview || !OnKeyUp) return false;
  WORD key = static_cast<WORD>(msg.wParam);
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  OnKeyUp(this, key, shift);
  return key == 0;
}

TWinControl* TForm::FocusedControl() const {
  HWND focus = GetFocus();
  if (!focus || !HandleAllocated() || GetAncestor(focus, GA_ROOT) != Handle()) return nullptr;
  TWinControl* control = FromHandle(focus);
  return control && control != this && control->TabStop() && control->CanFocus() ? control : nullptr;
}

bool TForm::DialogKey(WORD Key, TShiftState Shift) {
  if (Shift & (ssAlt | ssCtrl)) return false;
  TWinControl* focused = FocusedControl();
  if (focused && focused->KeyDown(Key)) return true;
  switch (Key) {
    case VK_TAB:
      if (TWinControl* next = NextTabControl(*this, focused, (Shift & ssShift) == 0)) next->SetFocus();
      return true;
    case VK_RETURN:
      if (TButton* button = EnterButton(*this)) {
        button->Click();
        return true;
      }
      return false;
    case VK_ESCAPE:
      if (TButton* cancel = ShownCancelButton(*this); cancel && cancel->CanFocus()) {
        cancel->Click();
        return true;
      }
      return false;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      TWinControl* next = focused ? NextRadioInGroup(*focused, Key == VK_RIGHT || Key == VK_DOWN) : nullptr;
      if (!next) return false;
      next->SetFocus();
      static_cast<TRadioButton*>(next)->SetChecked(true);
      return true;
    }
    default:
      return false;
  }
}

bool TForm::DialogChar(char Key, bool Alt) {
  TWinControl* focused = FocusedControl();
  // A letter typed into a text is the text's.
  if (!Alt && dynamic_cast<TMemo*>(focused)) return false;
  TWinControl* target = AccessKeyControl(*this, Key);
  if (!target) return false;
  if (auto* button = dynamic_cast<TButton*>(target)) {
    button->Click();
    return true;
  }
  target->SetFocus();
  if (auto* radio = dynamic_cast<TRadioButton*>(target)) radio->SetChecked(true);
  return true;
}

TWinControl::CreateParams TForm::GetCreateParams() {
  return {nullptr, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0};
}

void TForm::SetClientSize(int width, int height) {
  RECT r{0, 0, width, height};
  const CreateParams params = GetCreateParams();
  const DWORD style =
      HandleAllocated() ? static_cast<DWORD>(GetWindowLongA(Handle(), GWL_STYLE)) : params.style;
  const DWORD exStyle =
      HandleAllocated() ? static_cast<DWORD>(GetWindowLongA(Handle(), GWL_EXSTYLE)) : params.exStyle;
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  SetBounds(Left(), Top(), r.right - r.left, r.bottom - r.top);
}

void TForm::Show() {
  HandleNeeded();
  if (OnShow) OnShow(this);
  if (!shown_) {
    // The first time, in the middle of the screen's work area.
    shown_ = true;
    RECT area{0, 0, 1024, 768};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    SetBounds(area.left + (area.right - area.left - Width()) / 2, area.top + (area.bottom - area.top - Height()) / 2,
              Width(), Height());
  }
  SetVisible(true);
  if (HandleAllocated()) {
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
  }
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    UserClose();
    return 0;
  }
  if (message == TApplication::CloseRequestMessage()) {
    Close();
    return 0;
  }
  if (message == WM_MOVE && HandleAllocated()) {
    RECT r{};
    GetWindowRect(Handle(), &r);
    // Keep the stored position in step with moves made by the user or the system.
    TControl::SetBounds(r.left, r.top, Width(), Height());
  }
  return TWinControl::WndProc(message, wParam, lParam);
}

void TForm::UserClose() {
  TButton* cancel = ShownCancelButton(*this);
  if (!cancel) {
    Close();
    return;
  }
  // While the Cancel button cannot be pressed (a step runs that it cannot stop, or a message box
  // of the form is open) the close waits as the button does: nothing happens.
  if (cancel->CanFocus() && IsWindowEnabled(Handle())) cancel->Click();
}

void TForm::Close() {
  if (OnClose) OnClose(this);
  if (mainForm_) PostQuitMessage(0);
  SetVisible(false);
}

TFrame::TFrame(TComponent* owner) : TWinControl(owner) {}

int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags) {
  return MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(), flags);
}

}  // namespace classlib
