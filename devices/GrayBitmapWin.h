// Grey sensor images as GDI bitmaps: loading the BMP image of GrayBitmap.h and drawing it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace devices {

struct GdiObjectDeleter {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
// A bitmap owned by its holder.
using OwnedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

// Pixels per metre of the screen's vertical resolution (LOGPIXELSY).
int32_t ScreenPixelsPerMetre();

// The BMP image of the pixels at the screen's resolution; nullopt when refused (GrayBitmap.h).
std::optional<std::vector<uint8_t>> BuildGrayBitmapStream(uint32_t width, int32_t height,
                                                          std::span<const uint8_t> pixels,
                                                          bool upward);

// A device-independent bitmap of the pixels, or null when it cannot be made.
OwnedBitmap CreateGrayBitmap(uint32_t width, int32_t height, std::span<const uint8_t> pixels,
                             bool upward);

// Draws the pixels on Canvas: stretched over its clipping rectangle, or unscaled at (0, 0).
// Nothing happens when Canvas is null or the bitmap cannot be made.
void DrawGrayBitmap(HDC canvas, std::span<const uint8_t> pixels, uint32_t width, int32_t height,
                    bool stretch, bool upward);

}  // namespace devices
