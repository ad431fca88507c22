/*
 * Builds a complete BMP file in memory from raw grey pixels. The sizes are worked out in 64 bits
 * and checked first, then the headers and the grey palette go to fixed byte offsets, and the rows
 * follow from the lowest up. The buffer starts zeroed, so header fields that are not written and
 * the row padding are zero.
 */
#include "devices/GrayBitmap.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

namespace devices {
namespace {

void Put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }  // little-endian targets only
void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

const std::array<uint8_t, 1024>& GreyPalette() {
  static const std::array<uint8_t, 1024> palette = [] {
    std::array<uint8_t, 1024> p{};
    for (int i = 0; i < 256; ++i) {
      p[i * 4] = p[i * 4 + 1] = p[i * 4 + 2] = static_cast<uint8_t>(i);
    }
    return p;
  }();
  return palette;
}

int32_t PixelsPerMetre(int dotsPerInch) {
  // nearbyint rounds in the current mode, which is to nearest with ties to even by default.
  return static_cast<int32_t>(std::nearbyint(dotsPerInch / 2.54 * 100.0));
}

std::optional<std::vector<uint8_t>> BuildGrayBitmapImage(uint32_t width, int32_t height,
                                                         std::span<const uint8_t> pixels,
                                                         bool upward, int32_t pixelsPerMetre) {
  if (height < 0) return std::nullopt;
  // Rounds up to a multiple of 4: width 5 gives 8, so 3 rows take 24 bytes and the file 1102.
  // Neither product can overflow 64 bits, as the height is below 2^31.
  const uint64_t stride = (uint64_t{width} + 3) & ~uint64_t{3};
  const uint64_t imageSize = stride * static_cast<uint64_t>(height);
  const uint64_t fileSize = imageSize + kGrayBitmapHeaderSize;
  if (fileSize > std::numeric_limits<uint32_t>::max() ||
      fileSize > std::numeric_limits<size_t>::max()) {
    return std::nullopt;
  }
  const uint64_t pixelCount = uint64_t{width} * static_cast<uint64_t>(height);
  if (pixels.size() < pixelCount) return std::nullopt;

  std::vector<uint8_t> file(static_cast<size_t>(fileSize), 0);
  uint8_t* h = file.data();
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, static_cast<uint32_t>(fileSize));
  // The pixels start after the 14-byte file header, the 40-byte info header and the 1024-byte
  // palette.
  Put32(h + 10, kGrayBitmapHeaderSize);
  Put32(h + 14, 40);
  Put32(h + 18, width);
  Put32(h + 22, static_cast<uint32_t>(height));
  Put16(h + 26, 1);
  Put16(h + 28, 8);
  Put32(h + 34, static_cast<uint32_t>(imageSize));
  Put32(h + 38, static_cast<uint32_t>(pixelsPerMetre));
  Put32(h + 42, static_cast<uint32_t>(pixelsPerMetre));
  std::memcpy(h + 54, GreyPalette().data(), GreyPalette().size());

  // A BMP with a positive height stores its lowest row first.
  uint8_t* out = h + kGrayBitmapHeaderSize;
  for (int32_t i = 0; i < height; ++i) {
    // With height 3 and upward false, the rows are taken in the order 2, 1, 0.
    const int32_t row = upward ? i : height - 1 - i;
    if (width > 0) std::memcpy(out, pixels.data() + uint64_t{width} * row, width);
    out += stride;
  }
  return file;
}

}  // namespace devices
