// Colours, fonts, bitmaps and a canvas over a device context.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace classlib {

// A colour: an RGB value ($00BBGGRR), or a system colour index with the top bit set.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = 0x80000000u | COLOR_BTNFACE;
constexpr TColor clBtnShadow = 0x80000000u | COLOR_BTNSHADOW;
constexpr TColor clBtnHighlight = 0x80000000u | COLOR_BTNHIGHLIGHT;
constexpr TColor clWindowText = 0x80000000u | COLOR_WINDOWTEXT;
constexpr TColor clGrayText = 0x80000000u | COLOR_GRAYTEXT;

// Resolves a system colour to its current RGB value; RGB values pass unchanged.
COLORREF ColorToRGB(TColor color);

// RAII owner of one GDI object.
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(HGDIOBJ object) : object_(object) {}
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  GdiObject(GdiObject&& other) noexcept : object_(other.Release()) {}
  GdiObject& operator=(GdiObject&& other) noexcept;
  ~GdiObject() { Reset(); }
  HGDIOBJ Get() const { return object_; }
  HGDIOBJ Release();
  void Reset(HGDIOBJ object = nullptr);

 private:
  HGDIOBJ object_ = nullptr;
};

// A memory device context compatible with the screen, made once for the process, in which text
// is measured: a screen context would be asked of the window system at every measure. For the
// thread of the windows only (the program's main thread); a user restores what it selects.
HDC MeasuringDC();

// A font description and the GDI font made from it. OnChange fires after every change.
class TFont {
 public:
  TFont();
  TFont(const TFont& other) { Assign(other); }
  TFont& operator=(const TFont& other) {
    Assign(other);
    return *this;
  }
  // Copies the description (not the change handler) and fires OnChange.
  void Assign(const TFont& other);

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  int Height() const { return height_; }
  void SetHeight(int height);
  // Size in points at the screen's resolution; stored as a height.
  void SetSize(int points);
  bool Bold() const { return bold_; }
  void SetBold(bool bold);
  BYTE Charset() const { return charset_; }
  void SetCharset(BYTE charset);
  TColor Color() const { return color_; }
  void SetColor(TColor color);

  // The GDI font for the description; made when first asked for, remade after a change.
  HFONT Handle() const;

  std::function<void()> OnChange;

 private:
  void Changed();

  std::string name_;
  int height_ = -11;
  bool bold_ = false;
  BYTE charset_ = DEFAULT_CHARSET;
  TColor color_ = clWindowText;
  mutable GdiObject handle_;
};

// A device-dependent bitmap owned by this object.
class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;
  bool Empty() const { return handle_.Get() == nullptr; }
  HBITMAP Handle() const { return static_cast<HBITMAP>(handle_.Get()); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Takes ownership of a bitmap handle (nullptr empties the bitmap).
  void SetHandle(HBITMAP bitmap);
  // Loads a bitmap resource by name; false (and unchanged) when the module has none.
  bool LoadFromResourceName(HINSTANCE module, const std::string& name);
  // Makes this bitmap a copy of another (empty when the other is empty).
  void Assign(const TBitmap& other);

 private:
  GdiObject handle_;
  int width_ = 0;
  int height_ = 0;
};

// A canvas on a device context it does not own: pen, brush and font selected on demand,
// the context's previous objects restored on destruction.
class TCanvas {
 public:
  explicit TCanvas(HDC dc);
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  ~TCanvas();

  HDC Handle() const { return dc_; }
  void SetPen(TColor color, int width = 1);
  void SetBrush(TColor color);
  void SetFont(const TFont& font);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Ellipse(int x1, int y1, int x2, int y2);
  void FillRect(const RECT& rect);
  // Draws in the font's colour on a transparent background.
  void TextOut(int x, int y, const std::string& text);
  SIZE TextExtent(const std::string& text);
  int TextWidth(const std::string& text) { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) { return TextExtent(text).cy; }
  RECT ClipRect() const;
  // Painting from one thread only; kept for the paint routines that bracket their work.
  void Lock() {}
  void Unlock() {}

 private:
  HDC dc_;
  int saved_;
  GdiObject pen_, brush_;
  TColor brushColor_ = clWhite;
  TColor fontColor_ = clWindowText;
};

}  // namespace classlib
