#include "classlib/Graphics.h"

namespace classlib {

COLORREF ColorToRGB(TColor color) {
  // The low byte is the system colour's index: clBtnFace, 0x8000000F, asks for index 15. It is
  // looked up at each call, so a changed system colour shows at the next paint.
  if (color & 0x80000000u) return GetSysColor(static_cast<int>(color & 0xFF));
  return color & 0xFFFFFF;
}

GdiObject& GdiObject::operator=(GdiObject&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

HGDIOBJ GdiObject::Release() {
  HGDIOBJ object = object_;
  object_ = nullptr;
  return object;
}

// The old handle is deleted first, so object must not be the one already held.
void GdiObject::Reset(HGDIOBJ object) {
  if (object_) DeleteObject(object_);
  object_ = object;
}

TFont::TFont() : name_("Tahoma") {}

// The GDI handle is not shared: Changed drops this font's own, and the next Handle call makes a
// new one.
void TFont::Assign(const TFont& other) {
  name_ = other.name_;
  height_ = other.height_;
  bold_ = other.bold_;
  charset_ = other.charset_;
  color_ = other.color_;
  Changed();
}

void TFont::SetName(const std::string& name) {
  name_ = name;
  Changed();
}

void TFont::SetHeight(int height) {
  height_ = height;
  Changed();
}

HDC MeasuringDC() {
  static const HDC dc = CreateCompatibleDC(nullptr);
  return dc;
}

void TFont::SetSize(int points) {
  HDC screen = MeasuringDC();
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  SetHeight(-MulDiv(points, dpi, 72));
}

void TFont::SetBold(bool bold) {
  bold_ = bold;
  Changed();
}

void TFont::SetCharset(BYTE charset) {
  charset_ = charset;
  Changed();
}

void TFont::SetColor(TColor color) {
  color_ = color;
  Changed();
}

// The handle goes before OnChange fires, so a handler that asks for Handle gets the new font. An
// HFONT fetched earlier is dead after this.
void TFont::Changed() {
  handle_.Reset();
  if (OnChange) OnChange();
}

HFONT TFont::Handle() const {
  if (!handle_.Get()) {
    LOGFONTA lf{};
    lf.lfHeight = height_;
    lf.lfWeight = bold_ ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = charset_;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH;
    // Cuts a long name to 31 characters and the terminating zero.
    lstrcpynA(lf.lfFaceName, name_.c_str(), LF_FACESIZE);
    handle_.Reset(CreateFontIndirectA(&lf));
  }
  return static_cast<HFONT>(handle_.Get());
}

void TBitmap::SetHandle(HBITMAP bitmap) {
  handle_.Reset(bitmap);
  BITMAP info{};
  if (bitmap && GetObjectA(bitmap, sizeof info, &info)) {
    width_ = info.bmWidth;
    height_ = info.bmHeight;
  } else {
    width_ = height_ = 0;
  }
}

bool TBitmap::LoadFromResourceName(HINSTANCE module, const std::string& name) {
  HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(module, name.c_str(), IMAGE_BITMAP, 0, 0, 0));
  if (!bitmap) return false;
  SetHandle(bitmap);
  return true;
}

void TBitmap::Assign(const TBitmap& other) {
  if (this == &other) return;
  // If the copy fails, SetHandle receives nullptr and this bitmap ends up empty.
  SetHandle(other.Empty() ? nullptr
                          : static_cast<HBITMAP>(CopyImage(other.Handle(), IMAGE_BITMAP, 0, 0, 0)));
}

TCanvas::TCanvas(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}

TCanvas::~TCanvas() {
  // Restore the context before the pen and brush of this canvas are deleted.
  RestoreDC(dc_, saved_);
}

void TCanvas::SetPen(TColor color, int width) {
  GdiObject pen(CreatePen(PS_SOLID, width, ColorToRGB(color)));
  SelectObject(dc_, pen.Get());
  // The assignment deletes the previous pen, which is possible only because the new one has
  // already taken its place in the context.
  pen_ = std::move(pen);
}

void TCanvas::SetBrush(TColor color) {
  GdiObject brush(CreateSolidBrush(ColorToRGB(color)));
  SelectObject(dc_, brush.Get());
  brush_ = std::move(brush);
  brushColor_ = color;
}

// The canvas does not own the font's handle, so the font must live on unchanged while text is
// drawn with it.
void TCanvas::SetFont(const TFont& font) {
  SelectObject(dc_, font.Handle());
  fontColor_ = font.Color();
}

void TCanvas::MoveTo(int x, int y) { MoveToEx(dc_, x, y, nullptr); }

void TCanvas::LineTo(int x, int y) { ::LineTo(dc_, x, y); }

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) { ::Ellipse(dc_, x1, y1, x2, y2); }

void TCanvas::FillRect(const RECT& rect) {
  // Fills with the colour last given to SetBrush, or white before the first call.
  GdiObject brush(CreateSolidBrush(ColorToRGB(brushColor_)));
  ::FillRect(dc_, &rect, static_cast<HBRUSH>(brush.Get()));
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, ColorToRGB(fontColor_));
  ::TextOutA(dc_, x, y, text.data(), static_cast<int>(text.size()));
}

SIZE TCanvas::TextExtent(const std::string& text) {
  SIZE size{};
  GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

RECT TCanvas::ClipRect() const {
  RECT rect{};
  GetClipBox(dc_, &rect);
  return rect;
}

}  // namespace classlib
