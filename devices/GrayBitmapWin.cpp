/*
 * Turns grey sensor pixels into a GDI bitmap and paints it on a canvas. The pixels pass through a
 * BMP file image held in memory, which is loaded into a DIB section and then copied to the canvas
 * from a memory device context. Each failing step gives a null bitmap or draws nothing, so callers
 * see no exception from making the bitmap.
 */
#include "devices/GrayBitmapWin.h"

#include <cstring>

#include "devices/GrayBitmap.h"

namespace devices {
namespace {

// Loads a BMP file image into a DIB section: the headers and palette as they stand, then the
// pixel rows. Null when the image is not one BuildGrayBitmapImage makes.
HBITMAP LoadBitmapImage(const std::vector<uint8_t>& file) {
  if (file.size() < kGrayBitmapHeaderSize || file[0] != 'B' || file[1] != 'M') return nullptr;
  uint32_t offset = 0;
  std::memcpy(&offset, file.data() + 10, 4);
  if (offset != kGrayBitmapHeaderSize) return nullptr;
  // The info header and the palette lie next to each other from byte 14, which is the layout
  // BITMAPINFO expects.
  const auto* info = reinterpret_cast<const BITMAPINFO*>(file.data() + 14);
  const size_t bits = file.size() - offset;
  if (bits < info->bmiHeader.biSizeImage) return nullptr;
  // A BMP image can have no pixels, but a DIB section needs both dimensions.
  if (info->bmiHeader.biWidth == 0 || info->bmiHeader.biHeight == 0) return nullptr;
  void* target = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &target, nullptr, 0);
  if (!bitmap || !target) {
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  // The image and the DIB section both store rows lowest first and padded to 4 bytes, so one copy
  // does for all rows.
  std::memcpy(target, file.data() + offset, info->bmiHeader.biSizeImage);
  return bitmap;
}

// A memory device context with a bitmap selected, restored and deleted on every path.
class MemoryCanvas {
 public:
  MemoryCanvas(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)) {
    if (dc_) old_ = SelectObject(dc_, bitmap);
  }
  ~MemoryCanvas() {
    if (!dc_) return;
    // GDI does not delete a bitmap while it is selected, so the former one goes back first.
    if (old_) SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;
  // Null also when the bitmap could not be selected, so one check covers both failures.
  HDC get() const { return old_ ? dc_ : nullptr; }

 private:
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

int32_t ScreenPixelsPerMetre() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return PixelsPerMetre(dpi);
}

std::optional<std::vector<uint8_t>> BuildGrayBitmapStream(uint32_t width, int32_t height,
                                                          std::span<const uint8_t> pixels,
                                                          bool upward) {
  return BuildGrayBitmapImage(width, height, pixels, upward, ScreenPixelsPerMetre());
}

OwnedBitmap CreateGrayBitmap(uint32_t width, int32_t height, std::span<const uint8_t> pixels,
                             bool upward) {
  try {
    auto file = BuildGrayBitmapStream(width, height, pixels, upward);
    if (!file) return nullptr;
    return OwnedBitmap(LoadBitmapImage(*file));
  } catch (...) {  // an image too large for memory gives no bitmap, as a failed load does
    return nullptr;
  }
}

void DrawGrayBitmap(HDC canvas, std::span<const uint8_t> pixels, uint32_t width, int32_t height,
                    bool stretch, bool upward) {
  if (!canvas) return;
  OwnedBitmap bitmap = CreateGrayBitmap(width, height, pixels, upward);
  if (!bitmap) return;
  // Declared after the bitmap and so destroyed before it, which deselects the bitmap before its
  // owner deletes it.
  MemoryCanvas source(canvas, bitmap.get());
  if (!source.get()) return;
  const int w = static_cast<int>(width);
  if (stretch) {
    RECT clip{};
    if (GetClipBox(canvas, &clip) == ERROR) return;
    // Drops surplus rows and columns when shrinking instead of combining their colour bits.
    SetStretchBltMode(canvas, COLORONCOLOR);
    StretchBlt(canvas, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top,
               source.get(), 0, 0, w, height, SRCCOPY);
  } else {
    BitBlt(canvas, 0, 0, w, height, source.get(), 0, 0, SRCCOPY);
  }
}

}  // namespace devices
