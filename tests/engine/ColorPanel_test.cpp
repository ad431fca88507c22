/*
 * Paints gradients, hatches and bevels into memory bitmaps and compares single pixels with
 * worked-out colours. The first tests call the drawing functions directly on a bitmap; the window
 * tests put a TColorPanel on a shown form and capture its client area. Bitmaps are first filled
 * with an odd colour, RGB(1, 2, 3), so that untouched pixels can be recognised.
 */
#include "engine/wizard/ColorPanel.h"

#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "tests/support/WindowCapture.h"

namespace {

using namespace classlib;
using engine::TColorPanel;
using engine::TGradient;
using engine::TGradientDirection;
using testsupport::Pixels;

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// Paints a gradient into a fresh bitmap clipped to W x H.
void FillInto(Pixels& pixels, COLORREF a, COLORREF b, TGradientDirection direction) {
  pixels.Fill(RGB(1, 2, 3));
  TCanvas canvas(pixels.dc());
  TGradient::FillGradient(a, b, direction, canvas);
}

// horizontal refers to the bands: with horizontal bands the step runs along y, otherwise along x.
struct LineCase {
  TGradientDirection direction;
  bool startFirst;  // the start colour is at step 0
  bool horizontal;
};

TEST(Gradient, EachDirectionStepsFromItsFirstColourToOneStepShortOfTheSecond) {
  // 10 steps from red to blue: 25.5 per step, halves rounded to the even neighbour.
  const LineCase cases[] = {{TGradientDirection::gdTopBottom, true, true},
                            {TGradientDirection::gdBottomTop, false, true},
                            {TGradientDirection::gdLeftRight, true, false},
                            {TGradientDirection::gdRightLeft, false, false}};
  for (const auto& c : cases) {
    TGradient gradient;
    gradient.SetStartColor(kRed);
    gradient.SetEndColor(kBlue);
    gradient.Direction = c.direction;
    Pixels pixels(10, 10);
    pixels.Fill(RGB(1, 2, 3));
    {
      TCanvas canvas(pixels.dc());
      gradient.Paint(canvas);
    }
    auto at = [&](int step) { return c.horizontal ? pixels.At(5, step) : pixels.At(step, 5); };
    // The colour at row or column 0. For the two reversed directions that is the end colour,
    // because the start colour lies at the far side.
    COLORREF first = c.startFirst ? kRed : kBlue;
    EXPECT_EQ(at(0), first) << static_cast<int>(c.direction);
    if (c.startFirst) {
      EXPECT_EQ(at(1), RGB(229, 0, 26));   // 255 - round(25.5) = 255 - 26, round(25.5) = 26
      EXPECT_EQ(at(3), RGB(179, 0, 76));   // round(76.5) = 76
      EXPECT_EQ(at(9), RGB(25, 0, 230));   // round(229.5) = 230: one step short of blue
    } else {
      // The same steps from blue: red rises by 26 and blue drops to 255 - 26 = 229.
      EXPECT_EQ(at(1), RGB(26, 0, 229));
      EXPECT_EQ(at(9), RGB(230, 0, 25));   // one step short of red
    }
  }
}

TEST(Gradient, AnEmptyClipBoxDrawsNothing) {
  Pixels pixels(10, 10);
  // One box has no width, the other no height; either must stop the drawing before it computes
  // steps.
  for (RECT clip : {RECT{0, 0, 0, 10}, RECT{0, 0, 10, 0}}) {
    pixels.Fill(RGB(1, 2, 3));
    HRGN region = CreateRectRgnIndirect(&clip);
    SelectClipRgn(pixels.dc(), region);
    // SelectClipRgn works on a copy, so the region can be deleted at once.
    DeleteObject(region);
    {
      TCanvas canvas(pixels.dc());
      TGradient::FillGradient(kRed, kBlue, TGradientDirection::gdCircle, canvas);
      TGradient::FillGradient(kRed, kBlue, TGradientDirection::gdTopBottom, canvas);
    }
    // Null removes the clip region, so that it does not last beyond this case.
    SelectClipRgn(pixels.dc(), nullptr);
    EXPECT_EQ(pixels.At(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(pixels.At(5, 5), RGB(1, 2, 3));
  }
}

TEST(Gradient, TheCircleFillsWithTheFirstColourAndRingsInwards) {
  Pixels pixels(20, 20);
  FillInto(pixels, kRed, kBlue, TGradientDirection::gdCircle);
  EXPECT_EQ(pixels.At(0, 0), kRed);   // a corner outside every ellipse
  COLORREF centre = pixels.At(10, 10);
  // Only a lower bound, since the exact colour depends on how many rings fit into the box.
  EXPECT_GT(GetBValue(centre), 150);  // the innermost rings are close to blue
  // A box of one pixel has no ring: it is filled and nothing else happens.
  Pixels tiny(1, 1);
  FillInto(tiny, kRed, kBlue, TGradientDirection::gdCircle);
  EXPECT_EQ(tiny.At(0, 0), kRed);
}

// Pixels with (x + y) % 4 == 3 are inverted, for example (3,0), (2,1), (1,2) and (0,3); on white
// they turn black.
TEST(ColorPanel, TheHatchInvertsEveryFourthDiagonal) {
  Pixels pixels(16, 16);
  pixels.Fill(RGB(255, 255, 255));
  TColorPanel::DrawDisabledHatch(pixels.dc(), RECT{0, 0, 16, 16});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(pixels.At(x, y), (x + y) % 4 == 3 ? RGB(0, 0, 0) : RGB(255, 255, 255))
          << x << "," << y;
}

TEST(ColorPanel, BevelsDrawTheirEdgesAndTheOuterLowerRightFallsOutside) {
  // bvSpace is drawn with the same colours as bvRaised.
  const struct {
    TBevelCut kind;
    COLORREF upperLeft, lowerRight;
  } cases[] = {{TBevelCut::bvLowered, GetSysColor(COLOR_BTNSHADOW), RGB(255, 255, 255)},
               {TBevelCut::bvRaised, RGB(255, 255, 255), GetSysColor(COLOR_BTNSHADOW)},
               {TBevelCut::bvSpace, RGB(255, 255, 255), GetSysColor(COLOR_BTNSHADOW)}};
  for (const auto& c : cases) {
    Pixels pixels(12, 12);
    pixels.Fill(RGB(1, 2, 3));
    {
      TCanvas canvas(pixels.dc());
      // Two rings from offset 0 with right and bottom at 12. Ring 0 has its lower right edge at
      // 12, outside the bitmap whose last pixel is 11; ring 1 has it at 11.
      TColorPanel::DrawBevel(canvas, c.kind, 0, 2, 12, 12);
    }
    EXPECT_EQ(pixels.At(5, 0), c.upperLeft);
    EXPECT_EQ(pixels.At(0, 5), c.upperLeft);
    EXPECT_EQ(pixels.At(5, 1), c.upperLeft);  // the second ring
    EXPECT_EQ(pixels.At(11, 5), c.lowerRight);  // ring 1: right edge at 12 - 1
    EXPECT_EQ(pixels.At(5, 11), c.lowerRight);
    // Inside both rings nothing is painted.
    EXPECT_EQ(pixels.At(5, 5), RGB(1, 2, 3));
  }
  Pixels none(12, 12);
  none.Fill(RGB(1, 2, 3));
  {
    TCanvas canvas(none.dc());
    // bvNone must not touch even the corner, although a width of 2 is given.
    TColorPanel::DrawBevel(canvas, TBevelCut::bvNone, 0, 2, 12, 12);
  }
  EXPECT_EQ(none.At(0, 0), RGB(1, 2, 3));
}

class ColorPanelWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetClientSize(200, 100);
    form->Show();
    panel = &CreateOwned<TColorPanel>(*form);
    panel->SetBounds(0, 0, 100, 48);
    // Without a bevel the pixels at the panel's edge show the gradient or the hatch, which the
    // tests below read in row 0.
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetParent(form.get());
  }
  std::unique_ptr<TForm> form;
  TColorPanel* panel = nullptr;
};

TEST_F(ColorPanelWindow, APanelWithWhiteColoursPaintsPlainWhite) {
  panel->Gradient().SetStartColor(clWhite);
  panel->Gradient().SetEndColor(clWhite);
  Pixels pixels(100, 48);
  testsupport::CaptureClient(panel->Handle(), pixels);
  // Samples a grid instead of every pixel; the first difference ends the test.
  for (int y = 0; y < 48; y += 7)
    for (int x = 0; x < 100; x += 9) ASSERT_EQ(pixels.At(x, y), RGB(255, 255, 255)) << x << "," << y;
  // A new panel is flat button face.
  auto& plain = CreateOwned<TColorPanel>(*form);
  plain.SetBounds(100, 0, 50, 20);
  plain.SetParent(form.get());
  Pixels face(50, 20);
  testsupport::CaptureClient(plain.Handle(), face);
  EXPECT_EQ(face.At(25, 10), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ColorPanelWindow, DisablingThePanelDisablesEveryDescendantButNotItself) {
  auto& inner = CreateOwned<TPanel>(*form);
  inner.SetParent(panel);
  auto& button = CreateOwned<TButton>(*form);
  // The button sits one level deeper than inner, so it shows that disabling goes through the whole
  // tree and not only to direct children.
  button.SetParent(&inner);
  auto& label = CreateOwned<TLabel>(*form);
  label.SetParent(panel);

  panel->SetEnabled(false);
  EXPECT_FALSE(inner.Enabled());
  EXPECT_FALSE(button.Enabled());
  // Checks the window as well as the property, since Windows keeps its own enabled state.
  EXPECT_FALSE(IsWindowEnabled(button.Handle()));
  EXPECT_FALSE(label.Enabled());
  // The panel's own window stays enabled although its Enabled property was set to false.
  EXPECT_TRUE(IsWindowEnabled(panel->Handle()));
  // The hatch shows over the gradient at the next repaint.
  panel->Gradient().SetStartColor(clWhite);
  panel->Gradient().SetEndColor(clWhite);
  // Hidden so that it cannot cover the pixels read below.
  inner.SetVisible(false);
  Pixels pixels(100, 48);
  testsupport::CaptureClient(panel->Handle(), pixels);
  // (3 + 0) % 4 is 3, so the white gradient is inverted to black here; (4,0) gives 0 and stays
  // white.
  EXPECT_EQ(pixels.At(3, 0), RGB(0, 0, 0));
  EXPECT_EQ(pixels.At(4, 0), RGB(255, 255, 255));

  // Enabling has to travel the same way down, to the button's window too.
  panel->SetEnabled(true);
  EXPECT_TRUE(button.Enabled());
  EXPECT_TRUE(IsWindowEnabled(button.Handle()));
  EXPECT_TRUE(label.Enabled());
}

}  // namespace
