/*
 * Draws panels, pictures and bevels with plain GDI calls on the canvas they are handed. Setters
 * store a value and invalidate, so the look is worked out afresh at the next paint; those that
 * change a panel's edges realign its children first. TPanel::PaintWindow and TPanel::AlignRect add
 * up the same bevel and border widths, one to draw them and one to keep children off them, so the
 * two must change together. Frame3D shrinks the rectangle it is given, which is how a panel gets
 * from its outer bevel to its text area.
 */
#include "classlib/ExtCtrls.h"

#include <vector>

#include "foundation/LibrarySearch.h"

namespace classlib {

// Each pass draws a one-pixel outline and moves inward. Right and bottom are exclusive: {0, 0, 10,
// 10} with width 1 is drawn along 0 and 9 and comes back as {1, 1, 9, 9}. A width of 0 draws
// nothing and leaves rect as it was.
void Frame3D(HDC dc, RECT& rect, TColor topColor, TColor bottomColor, int width) {
  GdiObject top(CreatePen(PS_SOLID, 1, ColorToRGB(topColor)));
  GdiObject bottom(CreatePen(PS_SOLID, 1, ColorToRGB(bottomColor)));
  HGDIOBJ old = SelectObject(dc, top.Get());
  for (int i = 0; i < width; ++i) {
    int l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    SelectObject(dc, top.Get());
    MoveToEx(dc, l, b, nullptr);
    LineTo(dc, l, t);
    LineTo(dc, r, t);
    SelectObject(dc, bottom.Get());
    LineTo(dc, r, b);
    // LineTo leaves out its end point, so the line aims one pixel past the left edge to cover the
    // lower left corner.
    LineTo(dc, l - 1, b);
    InflateRect(&rect, -1, -1);
  }
  // A pen cannot be deleted while selected, so the old one goes back before top and bottom are
  // destroyed.
  SelectObject(dc, old);
}

namespace {

using TransparentBltFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);

// The system's transparent copy lives in msimg32, which is not a Known DLL: loaded by full path
// when first needed; nullptr when the system has none.
TransparentBltFn TransparentCopy() {
  // The lookup runs once and its result is kept, a failure included. The module stays loaded
  // because the pointer leads into it.
  static const TransparentBltFn fn = [] {
    HMODULE module = foundation::LoadSystemLibrary(L"msimg32.dll");
    return module ? reinterpret_cast<TransparentBltFn>(
                        reinterpret_cast<void*>(GetProcAddress(module, "TransparentBlt")))
                  : nullptr;
  }();
  return fn;
}

// The colour of a bitmap's lower left pixel, read from its bits (not from a device context,
// whose colour format may differ from the bitmap's).
COLORREF LowerLeftColor(HDC dc, HBITMAP bitmap, int width) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  // At 32 bits a pixel fills one DWORD and rows need no padding. At least one element is made, so
  // that row[0] exists.
  std::vector<DWORD> row(static_cast<std::size_t>(width > 0 ? width : 1));
  // Scan line 0 of a bottom-up bitmap is its lowest row.
  if (!GetDIBits(dc, bitmap, 0, 1, row.data(), &info, DIB_RGB_COLORS)) return RGB(255, 255, 255);
  // The DIB holds 0x00RRGGBB and a COLORREF 0x00BBGGRR, so the bytes are taken apart and put back
  // in the other order: 0x00FF8000 becomes RGB(255, 128, 0).
  return RGB((row[0] >> 16) & 0xFF, (row[0] >> 8) & 0xFF, row[0] & 0xFF);
}

// Light falls from the upper left: a lowered edge is dark there, and every other cut gets the
// raised colours. Callers leave out bvNone themselves.
void BevelColors(TBevelCut cut, TColor& top, TColor& bottom) {
  top = cut == TBevelCut::bvLowered ? clBtnShadow : clBtnHighlight;
  bottom = cut == TBevelCut::bvLowered ? clBtnHighlight : clBtnShadow;
}

}  // namespace

// ---- TPanel ----

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
}

void TPanel::SetBevelOuter(TBevelCut value) {
  bevelOuter_ = value;
  // The bevel counts in AlignRect, so the children need placing again as well as a repaint.
  AlignControls();
  Invalidate();
}

void TPanel::SetBevelInner(TBevelCut value) {
  bevelInner_ = value;
  AlignControls();
  Invalidate();
}

void TPanel::SetBevelWidth(int value) {
  bevelWidth_ = value;
  AlignControls();
  Invalidate();
}

void TPanel::SetBorderWidth(int value) {
  borderWidth_ = value;
  AlignControls();
  Invalidate();
}

// The alignment moves only the caption, not the children, so a repaint is enough.
void TPanel::SetAlignment(TAlignment value) {
  alignment_ = value;
  Invalidate();
}

// Works from the outside in, with r shrinking at each frame; what is left at the end is filled and
// holds the caption.
void TPanel::PaintWindow(TCanvas& canvas) {
  HDC dc = canvas.Handle();
  RECT r{0, 0, ClientWidth(), ClientHeight()};
  TColor top, bottom;
  if (bevelOuter_ != TBevelCut::bvNone) {
    BevelColors(bevelOuter_, top, bottom);
    Frame3D(dc, r, top, bottom, bevelWidth_);
  }
  // The border is a frame in the panel's own colour, seen as a plain gap between the two bevels.
  Frame3D(dc, r, Color(), Color(), borderWidth_);
  if (bevelInner_ != TBevelCut::bvNone) {
    BevelColors(bevelInner_, top, bottom);
    Frame3D(dc, r, top, bottom, bevelWidth_);
  }
  canvas.SetBrush(Color());
  canvas.FillRect(r);
  if (Caption().empty()) return;
  canvas.SetFont(Font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Font().Color()));
  UINT align = alignment_ == TAlignment::taLeftJustify    ? DT_LEFT
               : alignment_ == TAlignment::taRightJustify ? DT_RIGHT
                                                           : DT_CENTER;
  // DT_VCENTER takes effect only together with DT_SINGLELINE.
  DrawTextA(dc, Caption().c_str(), -1, &r, align | DT_VCENTER | DT_SINGLELINE);
}

// The inset matches what PaintWindow draws: with both bevels, a bevel width of 2 and a border of
// 3, children stay 2 + 3 + 2 = 7 pixels from each edge.
RECT TPanel::AlignRect() const {
  RECT r = TWinControl::AlignRect();
  int inset = borderWidth_;
  if (bevelOuter_ != TBevelCut::bvNone) inset += bevelWidth_;
  if (bevelInner_ != TBevelCut::bvNone) inset += bevelWidth_;
  InflateRect(&r, -inset, -inset);
  return r;
}

// ---- TImage ----

TImage::TImage(TComponent* owner) : TControl(owner) { SetBounds(0, 0, 105, 105); }

void TImage::SetStretch(bool value) {
  stretch_ = value;
  Invalidate();
}

void TImage::SetTransparent(bool value) {
  transparent_ = value;
  Invalidate();
}

void TImage::Paint(TCanvas& canvas) {
  if (picture_.Empty()) return;
  HDC dc = canvas.Handle();
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ oldBitmap = SelectObject(source, picture_.Handle());
  int sw = picture_.Width(), sh = picture_.Height();
  int dw = stretch_ ? Width() : sw, dh = stretch_ ? Height() : sh;
  // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining them, so
  // picture and mask lose the same ones and still match.
  SetStretchBltMode(dc, COLORONCOLOR);
  if (!transparent_) {
    StretchBlt(dc, 0, 0, dw, dh, source, 0, 0, sw, sh, SRCCOPY);
  } else if (TransparentBltFn copy = TransparentCopy()) {
    copy(dc, 0, 0, dw, dh, source, 0, 0, sw, sh, LowerLeftColor(dc, picture_.Handle(), sw));
  } else {
    // A mask of the pixels in the transparent colour (1) and the rest (0), then
    // dest ^= src; dest &= mask; dest ^= src keeps the background under the mask's ones.
    HDC maskDc = CreateCompatibleDC(dc);
    GdiObject mask(CreateBitmap(sw, sh, 1, 1, nullptr));
    HGDIOBJ oldMask = SelectObject(maskDc, mask.Get());
    // A copy from colour to monochrome turns pixels of the source's background colour into 1 and
    // the others into 0.
    SetBkColor(source, LowerLeftColor(dc, picture_.Handle(), sw));
    BitBlt(maskDc, 0, 0, sw, sh, source, 0, 0, SRCCOPY);
    // Going back to colour, ones take the background colour and zeros the text colour, so white
    // and black make the mask all ones or all zeros for the AND.
    COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    // With background 0x0F and picture 0xF0 the first step gives 0xFF. Where the mask is one, the
    // last step returns 0x0F; where it is zero, the AND leaves 0 and the last step gives 0xF0.
    StretchBlt(dc, 0, 0, dw, dh, source, 0, 0, sw, sh, SRCINVERT);
    StretchBlt(dc, 0, 0, dw, dh, maskDc, 0, 0, sw, sh, SRCAND);
    StretchBlt(dc, 0, 0, dw, dh, source, 0, 0, sw, sh, SRCINVERT);
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);
    SelectObject(maskDc, oldMask);
    DeleteDC(maskDc);
  }
  // A bitmap can be selected into one context at a time, so the picture is released for the next
  // paint.
  SelectObject(source, oldBitmap);
  DeleteDC(source);
}

// ---- TBevel ----

TBevel::TBevel(TComponent* owner) : TControl(owner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape shape) {
  shape_ = shape;
  Invalidate();
}

void TBevel::Paint(TCanvas& canvas) {
  // A dark row above a light one reads as a groove; the shape uses the top two pixel rows whatever
  // the height.
  if (shape_ == TBevelShape::bsTopLine) {
    canvas.SetPen(clBtnShadow);
    canvas.MoveTo(0, 0);
    canvas.LineTo(Width(), 0);
    canvas.SetPen(clBtnHighlight);
    canvas.MoveTo(0, 1);
    canvas.LineTo(Width(), 1);
    return;
  }
  RECT r{0, 0, Width(), Height()};
  Frame3D(canvas.Handle(), r, clBtnShadow, clBtnHighlight, 1);
}

}  // namespace classlib
