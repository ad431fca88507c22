// The device component as a visible control: run on the test display.
#include "tests/devices/SdkFixture.h"

#include <dbt.h>

#include <cstring>

#include "foundation/WinLib.h"

namespace {

using devices::TAES1610;

class ParentWindow {
 public:
  ParentWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FPBaseTestParent";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "FPBaseTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                              0, 200, 200, nullptr, nullptr, wc.hInstance, nullptr);
  }
  ~ParentWindow() { DestroyWindow(window_); }
  HWND get() const { return window_; }

 private:
  HWND window_;
};

void Pump() {
  for (int i = 0; i < 20; ++i) {
    foundation::ProcessMessages();
    Sleep(10);
  }
}

class FPBaseWindow : public devtest::SdkFixture {};

TEST_F(FPBaseWindow, SensorImagesAreDrawnOnTheControlsWindow) {
  Load("ImageWidth 2\nImageHeight 2");
  ParentWindow parent;
  ASSERT_NE(parent.get(), nullptr);
  TAES1610 d(&owner);
  d.EnableBeep = false;
  d.SetParentWindow(parent.get(), 40, 40);
  ASSERT_NE(d.Handle(), nullptr);
  Pump();
  HDC dc = GetDC(d.Handle());
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(GetPixel(dc, 5, 5), face);  // painted by clearing
  // A type-0 message carries an image: 2 x 2 pixels 0x80, 0x81 / 0x82, 0x83 stretched over
  // the whole control.
  auto* m = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 8));
  const uint32_t image = 1;
  std::memcpy(m + 4, &image, 4);
  devices::HandleSensorMessage(&d, m);
  EXPECT_EQ(GetRValue(GetPixel(dc, 5, 5)), 0x80);
  EXPECT_EQ(GetRValue(GetPixel(dc, 35, 35)), 0x83);
  d.ClearCanvas();
  EXPECT_EQ(GetPixel(dc, 35, 35), face);
  // An invisible control draws nothing.
  d.Visible = false;
  devices::HandleSensorMessage(&d, HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 8));
  EXPECT_EQ(GetPixel(dc, 35, 35), face);
  ReleaseDC(d.Handle(), dc);
}

TEST_F(FPBaseWindow, DeviceChangesReachingTheControlsWindowAreHandled) {
  Load("");
  ParentWindow parent;
  TAES1610 d(&owner);
  d.SetParentWindow(parent.get(), 10, 10);
  d.SetVID(0x08FF);
  int events = 0;
  d.OnDevDisconnected = [&](foundation::TObject*, int64_t) { ++events; };
  // Not connected under Wine: a removal changes nothing, but the message is taken.
  EXPECT_EQ(SendMessageA(d.Handle(), WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0), TRUE);
  EXPECT_EQ(events, 0);
}

}  // namespace
