#include "tests/support/TextFit.h"

#include <algorithm>

#include "classlib/StdCtrls.h"

namespace testsupport {

namespace {

using classlib::TControl;
using classlib::TWinControl;

// The font a control draws with: a window's own (what it was really given), else the control's.
HFONT DrawingFont(const TControl& control) {
  if (control.IsWindowed()) {
    const auto& windowed = static_cast<const TWinControl&>(control);
    if (windowed.HandleAllocated()) {
      if (auto font = reinterpret_cast<HFONT>(SendMessageA(windowed.Handle(), WM_GETFONT, 0, 0))) return font;
    }
  }
  return control.Font().Handle();
}

// The size Text takes in Font: on one line, or broken into lines Width wide (wider when a word
// alone is wider). Access-key ampersands are not drawn, as in the controls.
SIZE Measure(HFONT font, const std::string& text, int wrapWidth) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, wrapWidth, 0};
  const UINT flags = DT_CALCRECT | DT_EXPANDTABS | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  DrawTextA(dc, text.c_str(), -1, &r, flags);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return {r.right - r.left, r.bottom - r.top};
}

// The width of a radio button's round box and the gap before its text, as the system draws it.
int RadioBoxWidth() {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(nullptr, dc);
  return 13 * dpi / 96 + 4;
}

// Room for a text that grows with it (an auto-sized text): up to its parent's right edge.
int RoomToParentEdge(const TControl& control) {
  return control.Parent() ? control.Parent()->ClientWidth() - control.Left() : control.Width();
}

// How much of the control's width its parents show: each one ends it at its own right edge.
int VisibleWidth(const TControl& control) {
  int visible = control.Width();
  int left = control.Left();  // in the coordinates of the parent at hand
  for (const TWinControl* parent = control.Parent(); parent; parent = parent->Parent()) {
    visible = std::min(visible, parent->ClientWidth() - left);
    left += parent->Left();
  }
  return visible;
}

// A label is painted on its parent, under every window there: a window over its line, right of
// its left edge, ends it.
int UncoveredWidth(const TControl& label) {
  int width = label.Width();
  if (!label.Parent()) return width;
  for (const TControl* sibling : label.Parent()->Controls()) {
    const bool overLine =
        sibling->Top() < label.Top() + label.Height() && sibling->Top() + sibling->Height() > label.Top();
    if (sibling->IsWindowed() && sibling->Showing() && overLine && sibling->Left() >= label.Left())
      width = std::min(width, sibling->Left() - label.Left());
  }
  return width;
}

// The component name; a part without one (the text inside a compound control) is named after the
// control it belongs to.
std::string NameOf(const TControl& control) {
  if (!control.Name().empty() || !control.Parent()) return control.Name();
  return NameOf(*control.Parent()) + " (its text)";
}

void Check(const TControl& control, std::vector<TextMisfit>& out) {
  const std::string& text = control.Caption();
  if (text.empty() || !control.Showing()) return;
  const HFONT font = DrawingFont(control);
  SIZE needed{}, room{};
  if (dynamic_cast<const classlib::TButton*>(&control)) {
    // Inside the one-pixel frame, with a pixel to spare on each side.
    needed = Measure(font, text, 0);
    room = {control.Width() - 4, control.Height() - 4};
  } else if (dynamic_cast<const classlib::TRadioButton*>(&control)) {
    needed = Measure(font, text, 0);
    room = {control.Width() - RadioBoxWidth(), control.Height()};
  } else if (auto* st = dynamic_cast<const classlib::TStaticText*>(&control)) {
    if (st->AutoSize()) {
      needed = Measure(font, text, 0);
      room = {RoomToParentEdge(control), control.Height()};
    } else {
      needed = Measure(font, text, control.Width());
      room = {control.Width(), control.Height()};
    }
  } else if (auto* label = dynamic_cast<const classlib::TLabel*>(&control)) {
    if (label->WordWrap()) {
      needed = Measure(font, text, control.Width());
      room = {control.Width(), label->AutoSize() ? needed.cy : control.Height()};
    } else {
      needed = Measure(font, text, 0);
      room = {label->AutoSize() ? RoomToParentEdge(control) : control.Width(), control.Height()};
    }
    // A label that shortens its line draws no wider than itself.
    if (label->EllipsisPosition() != classlib::TEllipsisPosition::epNone)
      needed.cx = std::min<LONG>(needed.cx, control.Width());
  } else if (dynamic_cast<const classlib::TGroupBox*>(&control)) {
    // The caption starts 8 pixels in and keeps clear of the frame's right corner.
    needed = Measure(font, text, 0);
    room = {control.Width() - 16, control.Height()};
  } else {
    return;
  }
  int shown = VisibleWidth(control);
  if (dynamic_cast<const classlib::TLabel*>(&control)) shown = std::min(shown, UncoveredWidth(control));
  room.cx = std::min<LONG>(room.cx, shown);
  const bool hidden = shown < control.Width();
  if (needed.cx > room.cx || needed.cy > room.cy)
    out.push_back({NameOf(control), text, needed, room, hidden});
}

void Walk(const TControl& control, std::vector<TextMisfit>& out) {
  Check(control, out);
  if (!control.IsWindowed()) return;
  for (const TControl* child : static_cast<const TWinControl&>(control).Controls()) Walk(*child, out);
}

}  // namespace

std::vector<TextMisfit> FindCutTexts(const classlib::TControl& root) {
  std::vector<TextMisfit> out;
  Walk(root, out);
  return out;
}

int DrawingFontCharset(const classlib::TControl& control) {
  LOGFONTA log{};
  if (!GetObjectA(DrawingFont(control), sizeof log, &log)) return -1;
  return log.lfCharSet;
}

}  // namespace testsupport
