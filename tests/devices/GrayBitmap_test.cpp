/*
 * Builds bitmap files from small grey buffers and checks them byte by byte: 54 header bytes, 1024
 * palette bytes, then the rows from offset 1078, padded to a multiple of four. The parameterised
 * test covers the layout for ordinary and empty shapes; the other tests cover row order, palette,
 * resolution and refused input. Fields are read from the raw file at fixed offsets, so a field
 * that moves fails its check.
 */
#include "devices/GrayBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using devices::BuildGrayBitmapImage;

// Copies the bytes instead of casting the pointer, because fields such as the one at offset 2 are
// not aligned for a 32-bit read.
uint32_t U32(const std::vector<uint8_t>& f, size_t at) {
  uint32_t v;
  std::memcpy(&v, f.data() + at, 4);
  return v;
}
uint16_t U16(const std::vector<uint8_t>& f, size_t at) {
  uint16_t v;
  std::memcpy(&v, f.data() + at, 2);
  return v;
}

// The stride is written out by hand, not computed, so the test does not repeat the builder's
// rounding: width 5 gives 8, width 8 stays 8.
struct Shape {
  uint32_t width;
  int32_t height;
  uint32_t stride;
};

class GrayBitmapShapes : public testing::TestWithParam<Shape> {};

TEST_P(GrayBitmapShapes, HeadersAndPaddedRows) {
  const Shape s = GetParam();
  std::vector<uint8_t> pixels(size_t{s.width} * s.height);
  // Starts at 1 so that the first pixels differ from the zero padding; the value wraps to 0 at
  // index 255.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i + 1);
  auto file = BuildGrayBitmapImage(s.width, s.height, pixels, false, 3780);
  ASSERT_TRUE(file);
  const uint32_t image = s.stride * s.height;
  ASSERT_EQ(file->size(), image + 1078u);
  EXPECT_EQ((*file)[0], 'B');
  EXPECT_EQ((*file)[1], 'M');
  EXPECT_EQ(U32(*file, 2), image + 1078);
  EXPECT_EQ(U32(*file, 6), 0u);
  EXPECT_EQ(U32(*file, 10), 1078u);
  EXPECT_EQ(U32(*file, 14), 40u);
  EXPECT_EQ(U32(*file, 18), s.width);
  EXPECT_EQ(U32(*file, 22), static_cast<uint32_t>(s.height));
  EXPECT_EQ(U16(*file, 26), 1);
  EXPECT_EQ(U16(*file, 28), 8);
  EXPECT_EQ(U32(*file, 30), 0u);
  EXPECT_EQ(U32(*file, 34), image);
  EXPECT_EQ(U32(*file, 38), 3780u);
  EXPECT_EQ(U32(*file, 42), 3780u);
  EXPECT_EQ(U32(*file, 46), 0u);
  EXPECT_EQ(U32(*file, 50), 0u);
  // Stored row r is image row height-1-r, then zeros up to the stride.
  for (int32_t r = 0; r < s.height; ++r) {
    const uint8_t* stored = file->data() + 1078 + size_t{s.stride} * r;
    const uint8_t* source = pixels.data() + size_t{s.width} * (s.height - 1 - r);
    // With width 0 both pointers may come from empty data, so the comparison is skipped.
    if (s.width > 0) {
      EXPECT_EQ(std::memcmp(stored, source, s.width), 0) << "row " << r;
    }
    for (uint32_t x = s.width; x < s.stride; ++x) EXPECT_EQ(stored[x], 0) << "pad " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GrayBitmapShapes,
                         testing::Values(Shape{1, 1, 4}, Shape{5, 3, 8}, Shape{8, 2, 8},
                                         Shape{4, 0, 4}, Shape{0, 3, 0}, Shape{3, 7, 4},
                                         Shape{255, 2, 256}));

TEST(GrayBitmap, OnePixelFileIs1082Bytes) {
  const uint8_t pixel = 0x5A;
  auto file = BuildGrayBitmapImage(1, 1, {&pixel, 1}, false, 3780);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->size(), 1082u);
  EXPECT_EQ((*file)[1078], 0x5A);
  EXPECT_EQ((*file)[1079], 0);
  EXPECT_EQ((*file)[1081], 0);
}

TEST(GrayBitmap, TopDownBufferStoresItsLastRowFirst) {
  std::vector<uint8_t> pixels{0, 0, 0, 0, 255, 255, 255, 255};  // row 0 black, row 1 white
  auto down = BuildGrayBitmapImage(4, 2, pixels, false, 3780);
  auto up = BuildGrayBitmapImage(4, 2, pixels, true, 3780);
  ASSERT_TRUE(down && up);
  // Rows are 4 bytes wide without padding, so the second stored row starts at 1078 + 4 = 1082.
  EXPECT_EQ((*down)[1078], 255);
  EXPECT_EQ((*down)[1082], 0);
  EXPECT_EQ((*up)[1078], 0);
  EXPECT_EQ((*up)[1082], 255);
}

TEST(GrayBitmap, PaletteIsGreyWithZeroFourthBytes) {
  const auto& p = devices::GreyPalette();
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(p[i * 4], i);
    EXPECT_EQ(p[i * 4 + 1], i);
    EXPECT_EQ(p[i * 4 + 2], i);
    EXPECT_EQ(p[i * 4 + 3], 0);
  }
  const uint8_t pixel = 0;
  auto file = BuildGrayBitmapImage(1, 1, {&pixel, 1}, false, 1);
  ASSERT_TRUE(file);
  EXPECT_EQ(std::memcmp(file->data() + 54, p.data(), p.size()), 0);
  // Entry 128 starts 512 bytes into the palette, which itself follows the 54 header bytes.
  EXPECT_EQ((*file)[54 + 128 * 4], 128);
}

TEST(GrayBitmap, PixelsPerMetreRoundsToNearest) {
  struct Case {
    int dpi;
    int32_t ppm;
  };
  // One inch is 0.0254 m: 96 / 0.0254 = 3779.5 gives 3780, while 120 / 0.0254 = 4724.4 goes down
  // to 4724.
  for (Case c : {Case{96, 3780}, Case{120, 4724}, Case{72, 2835}, Case{144, 5669}, Case{0, 0}}) {
    EXPECT_EQ(devices::PixelsPerMetre(c.dpi), c.ppm) << c.dpi;
  }
}

TEST(GrayBitmap, RefusesNegativeHeightShortBuffersAndOversizedImages) {
  std::vector<uint8_t> pixels(16);
  EXPECT_FALSE(BuildGrayBitmapImage(4, -1, pixels, false, 3780));
  EXPECT_FALSE(BuildGrayBitmapImage(4, 5, pixels, false, 3780));  // needs 20 bytes
  // Stride 2^32: the byte count does not fit the 32-bit size field.
  EXPECT_FALSE(BuildGrayBitmapImage(0xFFFFFFFFu, 2, pixels, false, 3780));
  // Just above the limit with height 1: 4294966220 + 1078 > 2^32 - 1 after rounding up.
  EXPECT_FALSE(BuildGrayBitmapImage(0xFFFFFBCAu, 1, pixels, false, 3780));
  // 4 x 4 needs exactly the 16 bytes given, so a buffer that just fits is accepted.
  EXPECT_TRUE(BuildGrayBitmapImage(4, 4, pixels, false, 3780));
}

}  // namespace
