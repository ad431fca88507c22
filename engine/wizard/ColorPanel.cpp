/*
 * Draws a panel in layers and passes its enabled state down to its children. PaintWindow lets the
 * base class paint, then, if the gradient is visible, adds gradient, hatch, bevels and caption;
 * the hatch inverts what lies beneath it, so bevels and caption must come later. The gradient
 * points back to its panel, so its colour setters ask for a repaint, while Direction and visible
 * are plain fields that do not.
 */
#include "engine/wizard/ColorPanel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

using classlib::TBevelCut;
using classlib::TCanvas;
using classlib::TColor;

namespace {

// Rounds to the nearest integer, halves to the even neighbour (the default FPU rounding).
long RoundEven(double value) { return std::lrint(value); }

}  // namespace

void TGradient::SetEndColor(TColor color) {
  endColor_ = color;
  if (GradientPanel) GradientPanel->Invalidate();
}

void TGradient::SetStartColor(TColor color) {
  startColor_ = color;
  if (GradientPanel) GradientPanel->Invalidate();
}

// FillGradient works from the top, the left or the rim, so the remaining directions get their
// colours swapped. With gdCircle the end colour lies at the rim and the start colour in the
// centre.
void TGradient::Paint(TCanvas& canvas) const {
  COLORREF start = classlib::ColorToRGB(startColor_);
  COLORREF end = classlib::ColorToRGB(endColor_);
  switch (Direction) {
    case TGradientDirection::gdTopBottom:
    case TGradientDirection::gdLeftRight:
      FillGradient(start, end, Direction, canvas);
      break;
    default:
      FillGradient(end, start, Direction, canvas);
      break;
  }
}

void TGradient::FillGradient(COLORREF a, COLORREF b, TGradientDirection direction,
                             TCanvas& canvas) {
  RECT clip = canvas.ClipRect();
  int w = clip.right - clip.left, h = clip.bottom - clip.top;
  if (w <= 0 || h <= 0) return;
  bool horizontal = direction == TGradientDirection::gdTopBottom ||
                    direction == TGradientDirection::gdBottomTop;
  bool circle = direction == TGradientDirection::gdCircle;
  // One colour step per row or column, or for ellipses half the longer side. A 100 x 40 box gives
  // n = 50, xs = 1 and ys = 0.4, so both insets reach the middle together.
  int n = circle ? std::max(w, h) / 2 : horizontal ? h : w;
  double xs = 0, ys = 0;
  if (circle) {
    canvas.SetBrush(a);
    canvas.FillRect(clip);
    // A 1 x 1 box has no ring to draw; the steps below would divide by zero.
    if (n == 0) return;
    xs = static_cast<double>(w) / n / 2;
    ys = static_cast<double>(h) / n / 2;
  }
  const std::array<int, 3> from{GetRValue(a), GetGValue(a), GetBValue(a)};
  const std::array<int, 3> to{GetRValue(b), GetGValue(b), GetBValue(b)};
  std::array<double, 3> step{};
  for (int c = 0; c < 3; ++c) step[c] = static_cast<double>(to[c] - from[c]) / n;
  canvas.Lock();
  for (int i = 0; i < n; ++i) {
    std::array<int, 3> ch{};
    // Computed from i each time rather than added up, so rounding errors do not accumulate. A
    // channel going from 0 to 255 in 4 steps takes 0, 64, 128 and 191.
    for (int c = 0; c < 3; ++c) ch[c] = static_cast<int>(from[c] + RoundEven(i * step[c])) & 0xFF;
    COLORREF color = RGB(ch[0], ch[1], ch[2]);
    canvas.SetPen(color, circle ? 2 : 1);
    if (circle) {
      int x = static_cast<int>(RoundEven(i * xs)), y = static_cast<int>(RoundEven(i * ys));
      canvas.Ellipse(x, y, w - x, h - y);
    } else if (horizontal) {
      canvas.MoveTo(0, i);
      canvas.LineTo(w, i);
    } else {
      canvas.MoveTo(i, 0);
      canvas.LineTo(i, h);
    }
  }
  canvas.Unlock();
}

TColorPanel::TColorPanel(classlib::TComponent* owner) : TPanel(owner) {
  gradient_.GradientPanel = this;
}

void TColorPanel::SetGradient(const TGradient& gradient) {
  // GradientPanel is deliberately left out: copying it would send later repaints to the other
  // gradient's panel. The colours go through their setters, which request the repaint.
  gradient_.Direction = gradient.Direction;
  gradient_.visible = gradient.visible;
  gradient_.SetStartColor(gradient.StartColor());
  gradient_.SetEndColor(gradient.EndColor());
}

void TColorPanel::DrawBevel(TCanvas& canvas, TBevelCut kind, int offset, int width, int lower,
                            int right) {
  if (kind == TBevelCut::bvNone) return;
  TColor first = kind == TBevelCut::bvLowered ? classlib::clBtnShadow : classlib::clWhite;
  TColor second = kind == TBevelCut::bvLowered ? classlib::clWhite : classlib::clBtnShadow;
  // Each pass runs from the top right corner left, down, right and up, changing the pen halfway.
  // With offset 0, width 2, lower 40 and right 100 the corners are (0,0)-(100,40), then
  // (1,1)-(99,39).
  for (int i = 0; i < width; ++i) {
    int t = offset + i, b = lower - i, r = right - i;
    canvas.SetPen(first);
    canvas.MoveTo(r, t);
    canvas.LineTo(t, t);
    canvas.LineTo(t, b);
    canvas.SetPen(second);
    canvas.LineTo(r, b);
    canvas.LineTo(r, t);
  }
}

void TColorPanel::DrawDisabledHatch(HDC dc, const RECT& rect) {
  // Rows of a monochrome bitmap are padded to 16 bits.
  static const WORD kRows[8] = {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};
  classlib::GdiObject bitmap(CreateBitmap(8, 8, 1, 1, kRows));
  classlib::GdiObject brush(CreatePatternBrush(static_cast<HBITMAP>(bitmap.Get())));
  HGDIOBJ oldBrush = SelectObject(dc, brush.Get());
  // A monochrome pattern brush paints 0 bits in the text colour and 1 bits in the background
  // colour. PATINVERT combines them by XOR, so black keeps a pixel and white inverts it.
  COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
  PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATINVERT);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  SelectObject(dc, oldBrush);
}

void TColorPanel::PaintWindow(TCanvas& canvas) {
  TPanel::PaintWindow(canvas);
  canvas.Lock();
  if (gradient_.visible) {
    gradient_.Paint(canvas);
    int w = ClientWidth(), h = ClientHeight();
    if (!Enabled()) DrawDisabledHatch(canvas.Handle(), RECT{0, 0, w, h});
    // Inset of the inner bevel: BevelWidth 1 and BorderWidth 3 give 4. Without an outer bevel it
    // is 0 and the border width plays no part.
    int s = BevelOuter() != TBevelCut::bvNone ? BevelWidth() + BorderWidth() : 0;
    DrawBevel(canvas, BevelOuter(), 0, BevelWidth(), h, w);
    DrawBevel(canvas, BevelInner(), s, BevelWidth(), h - s, w - s);
    canvas.SetFont(Font());
    SIZE text = canvas.TextExtent(Caption());
    int y = static_cast<int>(RoundEven((Height() - text.cy) / 2.0));
    int x = Alignment() == classlib::TAlignment::taLeftJustify    ? 0
            : Alignment() == classlib::TAlignment::taRightJustify ? Width() - text.cx
                                                                   : static_cast<int>(RoundEven(
                                                                         (Width() - text.cx) / 2.0));
    canvas.TextOut(x, y, Caption());
  }
  canvas.Unlock();
}

void TColorPanel::EnabledChanged() {
  // The children's earlier states are not remembered: enabling the panel also enables a child that
  // had been disabled on its own.
  for (classlib::TControl* child : Controls()) {
    if (auto* win = dynamic_cast<classlib::TWinControl*>(child))
      SetControlEnabled(win, Enabled());
    else
      child->SetEnabled(Enabled());
  }
}

void SetControlEnabled(classlib::TWinControl* control, bool value) {
  control->SetEnabled(value);
  for (classlib::TControl* child : control->Controls()) {
    if (auto* win = dynamic_cast<classlib::TWinControl*>(child))
      SetControlEnabled(win, value);
    else
      child->SetEnabled(value);
  }
}

}  // namespace engine
