#include "classlib/StdCtrls.h"

namespace classlib {

SIZE MeasureText(const TFont& font, const std::string& text, int wrapWidth, bool accelChars) {
  HDC dc = MeasuringDC();
  HGDIOBJ old = SelectObject(dc, font.Handle());
  RECT r{0, 0, wrapWidth, 0};
  // Line breaks of the text begin new lines, wrapped or not.
  UINT flags = DT_CALCRECT | (wrapWidth > 0 ? DT_WORDBREAK : 0) | (accelChars ? 0 : DT_NOPREFIX);
  DrawTextA(dc, text.empty() ? " " : text.c_str(), -1, &r, flags);
  SelectObject(dc, old);
  return {r.right - r.left, r.bottom - r.top};
}

// ---- TButton ----

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

TWinControl::CreateParams TButton::GetCreateParams() {
  // BS_NOTIFY: the focus coming and going is told, so that the default look can move.
  return {"BUTTON", BS_OWNERDRAW | BS_NOTIFY | WS_TABSTOP, 0};
}

void TButton::SetDefault(bool value) {
  default_ = value;
  Invalidate();
}

bool TButton::Active() const {
  if (Focused()) return true;
  if (!default_) return false;
  HWND focus = GetFocus();
  auto* other = dynamic_cast<TButton*>(FromHandle(focus));
  return !other || !HandleAllocated() || GetAncestor(focus, GA_ROOT) != GetAncestor(Handle(), GA_ROOT);
}

void TButton::Command(WORD code) {
  if (code == BN_CLICKED) Click();
  if (code != BN_SETFOCUS && code != BN_KILLFOCUS) return;
  // The default look follows the focus: repaint every button of the form that may take or
  // give it up.
  TWinControl* root = FromHandle(GetAncestor(Handle(), GA_ROOT));
  if (!root) return;
  ForEachControl(*root, [](TControl& control) {
    if (auto* button = dynamic_cast<TButton*>(&control); button && button->Default()) button->Invalidate();
  });
}

bool TButton::DrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  bool pressed = item.itemState & ODS_SELECTED;
  bool disabled = item.itemState & ODS_DISABLED;
  GdiObject face(CreateSolidBrush(pressed ? RGB(0x50, 0x50, 0x50) : RGB(0x30, 0x30, 0x30)));
  FillRect(dc, &r, static_cast<HBRUSH>(face.Get()));
  GdiObject border(CreateSolidBrush(Active() ? RGB(0xC0, 0xC0, 0xC0) : RGB(0x80, 0x80, 0x80)));
  FrameRect(dc, &r, static_cast<HBRUSH>(border.Get()));
  HGDIOBJ oldFont = SelectObject(dc, Font().Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled ? RGB(0x90, 0x90, 0x90) : ColorToRGB(Font().Color()));
  RECT text = r;
  if (pressed) OffsetRect(&text, 1, 1);
  DrawTextA(dc, Caption().c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = r;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
  return true;
}

// ---- TRadioButton ----

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 113, 17);
  SetTabStop(true);
}

TWinControl::CreateParams TRadioButton::GetCreateParams() {
  return {"BUTTON", BS_RADIOBUTTON | BS_NOTIFY | WS_TABSTOP, 0};
}

void TRadioButton::CreateWnd() {
  TWinControl::CreateWnd();
  if (HandleAllocated()) SendMessageA(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  if (HandleAllocated()) SendMessageA(Handle(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  if (!value) return;
  if (Parent()) {
    for (TControl* sibling : Parent()->Controls()) {
      auto* radio = dynamic_cast<TRadioButton*>(sibling);
      if (radio && radio != this) radio->SetChecked(false);
    }
  }
  Click();
}

void TRadioButton::Command(WORD code) {
  if (code == BN_CLICKED) SetChecked(true);
  if (code == BN_SETFOCUS || code == BN_KILLFOCUS) Invalidate();
}

// ---- TStaticText ----

TStaticText::TStaticText(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 65, 17); }

TWinControl::CreateParams TStaticText::GetCreateParams() { return {"STATIC", SS_LEFT, 0}; }

void TStaticText::SetAutoSize(bool value) {
  autoSize_ = value;
  AdjustBounds();
}

void TStaticText::AdjustBounds() {
  if (!autoSize_) return;
  SIZE size = MeasureText(Font(), Caption());
  SetBounds(Left(), Top(), size.cx, size.cy);
}

void TStaticText::CaptionChanged() {
  TWinControl::CaptionChanged();
  AdjustBounds();
}

void TStaticText::FontChanged() {
  TWinControl::FontChanged();
  AdjustBounds();
}

// ---- TMemo ----

TMemo::TMemo(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 185, 89);
  SetColor(clWhite);
  SetTabStop(true);
}

bool TMemo::KeyDown(WORD key) {
  if (!HandleAllocated()) return false;
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      const WPARAM step = key == VK_UP ? SB_LINEUP : key == VK_DOWN ? SB_LINEDOWN : key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN;
      SendMessageA(Handle(), EM_SCROLL, step, 0);
      return true;
    }
    case VK_HOME:
    case VK_END:
      SendMessageA(Handle(), WM_VSCROLL, key == VK_HOME ? SB_TOP : SB_BOTTOM, 0);
      return true;
    default:
      return false;
  }
}

TWinControl::CreateParams TMemo::GetCreateParams() {
  // Without ES_AUTOHSCROLL a multiline edit control wraps long lines at its width, so a vertical
  // scroll bar is enough.
  return {"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE};
}

void TMemo::SetText(const std::string& text) { SetCaption(text); }

// ---- TLabel ----

TLabel::TLabel(TComponent* owner) : TControl(owner) { SetBounds(0, 0, 65, 17); }

void TLabel::SetAutoSize(bool value) {
  autoSize_ = value;
  AdjustBounds();
}

void TLabel::SetWordWrap(bool value) {
  wordWrap_ = value;
  AdjustBounds();
}

void TLabel::SetEllipsisPosition(TEllipsisPosition value) {
  ellipsisPosition_ = value;
  // The ellipsis does not enter the measured size, so the bounds stay.
  Invalidate();
}

void TLabel::SetShowAccelChar(bool value) {
  showAccelChar_ = value;
  // An ampersand taken as a prefix is not drawn itself, so the text's width can change with this
  // setting.
  AdjustBounds();
  Invalidate();
}

void TLabel::AdjustBounds() {
  if (!autoSize_) return;
  SIZE size = MeasureText(Font(), Caption(), wordWrap_ ? Width() : 0, showAccelChar_);
  // With word wrap the width is given and only the height follows the text; a label 100 wide stays
  // 100 and grows downwards. Without it both follow.
  SetBounds(Left(), Top(), wordWrap_ ? Width() : size.cx, size.cy);
}

void TLabel::CaptionChanged() {
  AdjustBounds();
  Invalidate();
}

void TLabel::FontChanged() {
  AdjustBounds();
  Invalidate();
}

void TLabel::Paint(TCanvas& canvas) {
  HDC dc = canvas.Handle();
  canvas.SetFont(Font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Enabled() ? ColorToRGB(Font().Color()) : GetSysColor(COLOR_GRAYTEXT));
  RECT r{0, 0, Width(), Height()};
  // Line breaks of the caption begin new lines, with or without word wrap.
  UINT flags = wordWrap_ ? DT_WORDBREAK : 0;
  if (ellipsisPosition_ == TEllipsisPosition::epPathEllipsis) flags |= DT_PATH_ELLIPSIS;
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  DrawTextA(dc, Caption().c_str(), -1, &r, flags);
}

// ---- TGroupBox ----

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 185, 105); }

void TGroupBox::PaintWindow(TCanvas& canvas) {
  TWinControl::PaintWindow(canvas);
  canvas.SetFont(Font());
  int textHeight = canvas.TextHeight("0");
  // The frame starts at half the text height so that its top line meets the middle of the caption:
  // at a height of 13 it starts at 6.
  RECT frame{0, textHeight / 2, ClientWidth(), ClientHeight()};
  DrawEdge(canvas.Handle(), &frame, EDGE_ETCHED, BF_RECT);
  if (Caption().empty()) return;
  SIZE size = canvas.TextExtent(Caption());
  // Clears the line behind the caption with two pixels to spare on both sides: a caption 40 wide
  // clears 6 to 50 and is drawn from 8 to 48.
  RECT back{6, 0, 6 + size.cx + 4, size.cy};
  canvas.SetBrush(Color());
  canvas.FillRect(back);
  canvas.TextOut(8, 0, Caption());
}

// Children start below the caption's line and inside the two-pixel etched edge: a text height of
// 13 puts the top at 15. The height comes from MeasureText because there is no canvas here.
RECT TGroupBox::AlignRect() const {
  int textHeight = MeasureText(Font(), "0").cy;
  return {2, textHeight + 2, ClientWidth() - 2, ClientHeight() - 2};
}

}  // namespace classlib
