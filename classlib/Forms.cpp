/*
 * Makes, places and shows top-level windows, answers their close and move messages, and offers
 * them key releases ahead of their controls. Closing hides a form without destroying it, so Show
 * can bring it back; the main form also posts the quit message. The stored bounds are those of the
 * outer window on the screen.
 */
#include "classlib/Forms.h"

#include "classlib/Application.h"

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
  if (msg.message != WM_KEYUP && msg.message != WM_SYSKEYUP) return false;
  auto* form = dynamic_cast<TForm*>(FromHandle(GetAncestor(msg.hwnd, GA_ROOT)));
  if (!form || !form->KeyPreview || !form->OnKeyUp) return false;
  WORD key = static_cast<WORD>(msg.wParam);
  TShiftState shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  // Bit 29 of lParam tells that Alt was down when the key event was made.
  if (GetKeyState(VK_MENU) < 0 || (msg.lParam & (1 << 29))) shift |= ssAlt;
  try {
    form->OnKeyUp(form, key, shift);
  } catch (...) {
    HandleException(std::current_exception());
  }
  // The handler gets key by reference; a zero left there marks the message as consumed, even after
  // an exception.
  return key == 0;
}

TWinControl::CreateParams TForm::GetCreateParams() {
  return {nullptr, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0};
}

void TForm::SetClientSize(int width, int height) {
  RECT r{0, 0, width, height};
  const CreateParams params = GetCreateParams();
  const DWORD style = Handle() ? static_cast<DWORD>(GetWindowLongA(Handle(), GWL_STYLE)) : params.style;
  const DWORD exStyle = Handle() ? static_cast<DWORD>(GetWindowLongA(Handle(), GWL_EXSTYLE)) : params.exStyle;
  // The rectangle grows outwards, so left and top turn negative: 300 wide with 3-pixel borders
  // runs from -3 to 303, an outer width of 306.
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  SetBounds(Left(), Top(), r.right - r.left, r.bottom - r.top);
}

void TForm::Show() {
  HandleNeeded();
  // Runs before the centring, so a size set by the handler counts in the position.
  if (OnShow) OnShow(this);
  if (!shown_) {
    // The first time, in the middle of the screen's work area.
    shown_ = true;
    // These values stand if the system gives no work area. With them a 640 by 480 form lands at
    // (192, 144).
    RECT area{0, 0, 1024, 768};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    SetBounds(area.left + (area.right - area.left - Width()) / 2, area.top + (area.bottom - area.top - Height()) / 2,
              Width(), Height());
  }
  SetVisible(true);
  if (Handle()) {
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
  }
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    if (OnClose) OnClose(this);
    if (mainForm_) PostQuitMessage(0);
    SetVisible(false);
    // Returning here keeps WM_CLOSE from the default handling, which would destroy the window.
    return 0;
  }
  if (message == WM_MOVE && Handle()) {
    RECT r{};
    GetWindowRect(Handle(), &r);
    // Keep the stored position in step with moves made by the user or the system.
    TControl::SetBounds(r.left, r.top, Width(), Height());
  }
  return TWinControl::WndProc(message, wParam, lParam);
}

TFrame::TFrame(TComponent* owner) : TWinControl(owner) {}

int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags) {
  return MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(), flags);
}

}  // namespace classlib
