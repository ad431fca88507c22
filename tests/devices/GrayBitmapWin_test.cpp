/*
 * Checks that grey images become 8-bit bitmaps, reach a device context with the right rows, and
 * are refused when size and data do not fit. Drawing goes to a memory canvas, and the pixels are
 * read back through GDI, so the outcome does not depend on a visible window.
 */
#include "devices/GrayBitmapWin.h"
#include "devices/GrayBitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 32-bit memory canvas whose pixels the test reads back through GDI.
class Canvas {
 public:
  // The negative height makes the rows run from the top down. The canvas starts black, so a
  // drawing that was refused reads back as 0.
  Canvas(int w, int h) : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, w, h};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  ~Canvas() {
    // A bitmap cannot be deleted while it is selected, so the old one goes back first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  int Grey(int x, int y) const { return GetRValue(GetPixel(dc_, x, y)); }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

TEST(GrayBitmapWin, BitmapHoldsTheImageRowsFromTheTop) {
  // Three pixels a row are packed here, while GDI pads bitmap rows to four bytes, so rows copied
  // without padding would show up as shifted pixels.
  const std::vector<uint8_t> pixels{10, 20, 30, 40, 50, 60};  // 3 x 2, top row first
  devices::OwnedBitmap bmp = devices::CreateGrayBitmap(3, 2, pixels, false);
  ASSERT_TRUE(bmp);
  BITMAP info{};
  ASSERT_TRUE(GetObject(bmp.get(), sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(info.bmBitsPixel, 8);
  Canvas canvas(3, 2);
  devices::DrawGrayBitmap(canvas.dc(), pixels, 3, 2, false, false);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(canvas.Grey(x, y), pixels[y * 3 + x]) << x << "," << y;
  Canvas flipped(3, 2);
  // Flipping swaps the rows but not the columns: the top left is 40, from the second row, and the
  // bottom right is 30, from the first.
  devices::DrawGrayBitmap(flipped.dc(), pixels, 3, 2, false, true);
  EXPECT_EQ(flipped.Grey(0, 0), 40);
  EXPECT_EQ(flipped.Grey(2, 1), 30);
}

TEST(GrayBitmapWin, StretchFillsTheClippingRectangle) {
  const std::vector<uint8_t> pixels{200, 100};  // 1 x 2
  Canvas canvas(4, 4);
  // Two rows over a height of four give two lines each, so y 0 and 1 show 200, and y 2 and 3 show
  // 100.
  devices::DrawGrayBitmap(canvas.dc(), pixels, 1, 2, true, false);
  EXPECT_EQ(canvas.Grey(0, 0), 200);
  EXPECT_EQ(canvas.Grey(3, 1), 200);
  EXPECT_EQ(canvas.Grey(3, 3), 100);
}

TEST(GrayBitmapWin, RefusedOrEmptyImagesGiveNoBitmapAndDrawNothing) {
  const std::vector<uint8_t> pixels(4, 255);
  EXPECT_FALSE(devices::CreateGrayBitmap(2, -2, pixels, false));
  // Six pixels are needed and only four are given; the size is checked before anything is read.
  EXPECT_FALSE(devices::CreateGrayBitmap(2, 3, pixels, false));
  EXPECT_FALSE(devices::CreateGrayBitmap(2, 0, pixels, false));
  Canvas canvas(2, 2);
  devices::DrawGrayBitmap(canvas.dc(), pixels, 2, 3, false, false);
  EXPECT_EQ(canvas.Grey(0, 0), 0);
  devices::DrawGrayBitmap(nullptr, pixels, 2, 2, false, false);
}

TEST(GrayBitmapWin, StreamUsesTheScreenResolution) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const uint8_t pixel = 1;
  auto file = devices::BuildGrayBitmapStream(1, 1, {&pixel, 1}, false);
  ASSERT_TRUE(file);
  int32_t ppm = 0;
  // The vertical resolution lies at byte 42: 14 bytes of file header plus 28 into the info header.
  memcpy(&ppm, file->data() + 42, 4);
  EXPECT_EQ(ppm, devices::PixelsPerMetre(dpi));
  EXPECT_EQ(devices::ScreenPixelsPerMetre(), ppm);
}

}  // namespace
