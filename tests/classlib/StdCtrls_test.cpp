/*
 * Checks buttons, radio buttons, texts, memos, group boxes and labels on a shown form. State is
 * set through the control objects and read back from the native windows, or clicks are sent as
 * messages and counted in OnClick handlers. Drawing is checked by capturing pixels, either
 * counting colours or comparing them with the system's own text output.
 */
#include "classlib/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>

#include "classlib/Forms.h"
#include "tests/support/WindowCapture.h"

namespace {

using namespace classlib;

class StdCtrlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetClientSize(300, 200);
    // The form has its window before a test adds controls, so SetParent gives them theirs and
    // messages can be sent right away.
    form->Show();
  }
  std::unique_ptr<TForm> form;
};

TEST_F(StdCtrlsTest, AProgrammaticClickRunsTheHandlerOfADisabledButton) {
  auto& button = CreateOwned<TButton>(*form);
  button.SetParent(form.get());
  int clicks = 0;
  button.OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, &button);
    ++clicks;
  };
  SendMessageA(button.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  button.SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(button.Handle()));
  // Click goes straight to the handler, so the disabled state, which only holds back user input,
  // does not stop it and the count reaches 2.
  button.Click();
  EXPECT_EQ(clicks, 2);
}

TEST_F(StdCtrlsTest, RadioButtonsFireOnlyWhenTheyBecomeChecked) {
  auto& a = CreateOwned<TRadioButton>(*form);
  a.SetParent(form.get());
  auto& b = CreateOwned<TRadioButton>(*form);
  b.SetParent(form.get());
  int aClicks = 0, bClicks = 0;
  a.OnClick = [&](TObject*) { ++aClicks; };
  b.OnClick = [&](TObject*) { ++bClicks; };

  a.SetChecked(true);
  // The second call finds the button already checked and must not fire, so the count stays at 1.
  a.SetChecked(true);
  EXPECT_EQ(aClicks, 1);
  EXPECT_EQ(SendMessageA(a.Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);

  // A user's click on the other one (a real message) moves the check and fires once.
  SendMessageA(b.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(bClicks, 1);
  EXPECT_TRUE(b.Checked());
  EXPECT_FALSE(a.Checked());
  EXPECT_EQ(SendMessageA(a.Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // Clicking the checked one again changes nothing and fires nothing.
  SendMessageA(b.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(bClicks, 1);
  // The first button lost its check to the second one, and that loss must not count as a click.
  EXPECT_EQ(aClicks, 1);
  // Unchecking fires nothing.
  b.SetChecked(false);
  EXPECT_EQ(bClicks, 1);
}

TEST_F(StdCtrlsTest, AButtonIsDrawnWithItsFontColourOnADarkFace) {
  auto& button = CreateOwned<TButton>(*form);
  button.SetBounds(0, 0, 99, 26);
  button.SetCaption("WWWWWWWW");
  button.Font().SetColor(clWhite);
  button.Font().SetBold(true);
  button.SetParent(form.get());
  testsupport::Pixels pixels(99, 26);
  testsupport::CaptureClient(button.Handle(), pixels);
  // Only pure white counts as text, so smoothed edges are left out. A pixel is dark when each
  // channel is below 0x60, and more than half of the face, 1287 of 2574 pixels, has to be dark.
  int white = 0, dark = 0;
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 99; ++x) {
      COLORREF c = pixels.At(x, y);
      if (c == RGB(255, 255, 255)) ++white;
      if (GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60) ++dark;
    }
  EXPECT_GT(white, 20);
  EXPECT_GT(dark, 99 * 26 / 2);
}

TEST_F(StdCtrlsTest, TextsSizeThemselvesAndShowTheirCaption) {
  auto& text = CreateOwned<TStaticText>(*form);
  text.SetParent(form.get());
  text.SetAutoSize(true);
  text.SetCaption("short");
  int shortWidth = text.Width();
  text.SetCaption("a much longer caption");
  EXPECT_GT(text.Width(), shortWidth);
  char buffer[64] = {};
  GetWindowTextA(text.Handle(), buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "a much longer caption");

  auto& label = CreateOwned<TLabel>(*form);
  label.SetParent(form.get());
  label.SetCaption("label");
  int oneLine = label.Height();
  // A negative height asks for a character height of 24 pixels; the label must grow from the font
  // change alone, as its caption stays the same.
  label.Font().SetHeight(-24);
  EXPECT_GT(label.Height(), oneLine);
}

TEST_F(StdCtrlsTest, AMemoIsReadOnlyAndHoldsItsLines) {
  auto& memo = CreateOwned<TMemo>(*form);
  memo.SetParent(form.get());
  memo.SetText("line 1\r\nline 2\r\n");
  EXPECT_EQ(SendMessageA(memo.Handle(), EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_TRUE(GetWindowLongA(memo.Handle(), GWL_STYLE) & ES_READONLY);
  EXPECT_TRUE(GetWindowLongA(memo.Handle(), GWL_STYLE) & WS_VSCROLL);
}

TEST_F(StdCtrlsTest, AGroupBoxHoldsItsControlsInsideItsFrame) {
  auto& box = CreateOwned<TGroupBox>(*form);
  box.SetParent(form.get());
  box.SetCaption("Group");
  auto& inner = CreateOwned<TButton>(box);
  inner.SetAlign(TAlign::alClient);
  inner.SetParent(&box);
  // Although aligned to the whole client area, the button has to start below the top edge and end
  // above the bottom one, so that it covers neither caption nor frame.
  EXPECT_GT(inner.Top(), 0);
  EXPECT_LT(inner.Top() + inner.Height(), box.Height());
  EXPECT_EQ(GetParent(inner.Handle()), box.Handle());
  int clicks = 0;
  inner.OnClick = [&](TObject*) { ++clicks; };
  // The native button reports its click to its parent window, here the group box, which has to
  // pass it on for the handler to run.
  SendMessageA(inner.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
}

// A label draws "&" as the access-key mark by default, and as a letter when it shows data; the
// label's pixels are those of the system's own drawing of the text, with or without the mark.
TEST_F(StdCtrlsTest, ALabelShowsAnAmpersandAsALetterWhenItShowsData) {
  const std::string text = "C:\\R&D Tools";
  // Each drawing gets a fresh white 120 x 20 surface, so two results differ only in what was
  // drawn.
  auto paint = [&](auto draw) {
    auto pixels = std::make_unique<testsupport::Pixels>(120, 20);
    pixels->Fill(RGB(255, 255, 255));
    draw(pixels->dc());
    return pixels;
  };
  // Walks the size of the first picture, so both must be equally large, as those from paint are.
  auto same = [](const testsupport::Pixels& a, const testsupport::Pixels& b) {
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.At(x, y) != b.At(x, y)) return false;
    return true;
  };
  for (const bool accel : {true, false}) {
    SCOPED_TRACE(accel ? "access keys" : "data");
    auto& label = CreateOwned<TLabel>(*form);
    label.SetParent(form.get());
    label.SetShowAccelChar(accel);
    label.SetCaption(text);
    const auto shown = paint([&](HDC dc) {
      TCanvas canvas(dc);
      label.Paint(canvas);
    });
    // Draws the text as the reference, with the label's own font. The transparent mode leaves the
    // white fill visible behind the letters, and the old font is selected again before the surface
    // goes.
    auto system = [&](UINT flags) {
      return paint([&](HDC dc) {
        HGDIOBJ old = SelectObject(dc, label.Font().Handle());
        SetBkMode(dc, TRANSPARENT);
        RECT r{0, 0, 120, 20};
        DrawTextA(dc, text.c_str(), -1, &r, flags);
        SelectObject(dc, old);
      });
    };
    // With flags 0 the "&" vanishes and the D after it is underlined; DT_NOPREFIX draws the "&" as
    // a letter.
    EXPECT_TRUE(same(*shown, *system(accel ? 0 : DT_NOPREFIX)));
    // The opposite flag must give another picture, which shows that the comparison can tell the
    // two modes apart.
    EXPECT_FALSE(same(*shown, *system(accel ? DT_NOPREFIX : 0)));
    // The measured width depends on the same setting, since a drawn "&" takes room and a mark does
    // not.
    EXPECT_EQ(label.Width(), MeasureText(label.Font(), text, 0, accel).cx);
  }
}

}  // namespace
