// The skin in real windows on the display: pixels read back from the screen show the skin's
// colours on the class library's controls and no focus rectangle; damaged archives leave the
// library's own look. Alone on the display (RUN_SERIAL), so that no other window covers the form.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/Skin.h"
#include "classlib/Application.h"
#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "tests/support/WindowCapture.h"

namespace {

using namespace classlib;

COLORREF Rgb(unsigned rrggbb) { return RGB(rrggbb >> 16 & 0xFF, rrggbb >> 8 & 0xFF, rrggbb & 0xFF); }

// A form with one control of each skinned kind, shown and painted.
struct SkinnedForm {
  SkinnedForm() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 420, 300);
    auto place = [this](TControl& c, int left, int top, int width, int height) {
      c.SetBounds(left, top, width, height);
      c.SetParent(form.get());
    };
    button = &CreateOwned<TButton>(*form);
    button->SetCaption("OK");
    place(*button, 10, 10, 100, 30);
    group = &CreateOwned<TGroupBox>(*form);
    group->SetCaption("Group");
    place(*group, 10, 60, 180, 100);
    radio = &CreateOwned<TRadioButton>(*form);
    radio->SetCaption("R");
    place(*radio, 220, 10, 180, 20);
    progress = &CreateOwned<TProgressBar>(*form);
    progress->SetPosition(50);
    place(*progress, 220, 50, 180, 20);
    panel = &CreateOwned<TPanel>(*form);
    place(*panel, 220, 90, 180, 70);
    form->Show();
    SetFocus(button->Handle());
    Paint();
  }
  void Paint() {
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Application().ProcessMessages();
    GdiFlush();
  }
  // The screen's pixel at (x, y) of Control's client area.
  COLORREF At(const TWinControl& control, int x, int y) const {
    POINT p{x, y};
    ClientToScreen(control.Handle(), &p);
    testsupport::Pixels pixel(1, 1);
    HDC screen = GetDC(nullptr);
    BitBlt(pixel.dc(), 0, 0, 1, 1, screen, p.x, p.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return pixel.At(0, 0);
  }
  // The colours on the row of the button where a focus rectangle lies (3 pixels in).
  std::vector<COLORREF> FocusRow() const {
    std::vector<COLORREF> row;
    for (int x = 3; x < button->Width() - 3; ++x) row.push_back(At(*button, x, 3));
    return row;
  }
  std::unique_ptr<TForm> form;
  TButton* button;
  TGroupBox* group;
  TRadioButton* radio;
  TProgressBar* progress;
  TPanel* panel;
};

class SkinTest : public ::testing::Test {
 protected:
  void TearDown() override {
    app::FreeEmbeddedSkin();
    EXPECT_EQ(ControlPainter(), nullptr);
  }
};

TEST_F(SkinTest, TheEmbeddedSkinPaintsTheControlsWithoutFocusRectangles) {
  app::ActivateEmbeddedSkin();
  app::TSkinData* skin = app::EmbeddedSkin();
  ASSERT_NE(skin, nullptr);
  ASSERT_TRUE(skin->Loaded());
  EXPECT_TRUE(skin->Active());
  EXPECT_EQ(ControlPainter(), skin);
  EXPECT_EQ(skin->SkinControls & (app::xcMainMenu | app::xcSystemMenu), 0u);
  EXPECT_NE(skin->Options & app::xoNoFocusRect, 0u);

  SkinnedForm f;
  ASSERT_EQ(GetFocus(), f.button->Handle());
  EXPECT_EQ(f.At(*f.form, 5, 250), Rgb(0xEEF2F7)) << "window face";
  EXPECT_EQ(f.At(*f.button, 0, 0), Rgb(0x3C6EA5)) << "button frame";
  EXPECT_EQ(f.At(*f.button, 5, 15), Rgb(0xD7E3F1)) << "button face";
  EXPECT_EQ(f.FocusRow(), std::vector<COLORREF>(f.button->Width() - 6, Rgb(0xD7E3F1))) << "a focus rectangle";
  EXPECT_EQ(f.At(*f.group, 90, 60), Rgb(0xE4EBF3)) << "group box face";
  EXPECT_EQ(f.At(*f.group, 90, 99), Rgb(0x6F8FB3)) << "group box frame";
  EXPECT_EQ(f.At(*f.radio, 175, 10), Rgb(0xE4EBF3)) << "radio button background";
  EXPECT_EQ(f.At(*f.progress, 20, 10), Rgb(0x2F7BC9)) << "progress bar";
  EXPECT_EQ(f.At(*f.progress, 160, 10), Rgb(0xFFFFFF)) << "progress bar background";
  EXPECT_EQ(f.At(*f.panel, 0, 0), Rgb(0x9FB6CF)) << "panel frame";
  EXPECT_EQ(f.At(*f.panel, 90, 10), Rgb(0xEEF2F7)) << "panel face";

  // The pixels would show a focus rectangle: without the option, one is drawn.
  skin->Options &= ~app::xoNoFocusRect;
  f.Paint();
  EXPECT_NE(f.FocusRow(), std::vector<COLORREF>(f.button->Width() - 6, Rgb(0xD7E3F1)));
  // And a kind left out keeps the library's own look.
  skin->SkinControls &= ~app::xcButton;
  f.Paint();
  EXPECT_EQ(f.At(*f.button, 5, 15), RGB(0x30, 0x30, 0x30));
  EXPECT_EQ(f.At(*f.group, 90, 60), Rgb(0xE4EBF3));
}

// No focus rectangle: the focused button has the default look (a second frame inside the first)
// in the default button's place, and the focused radio button the part's frame colour.
TEST_F(SkinTest, TheFocusShowsByTheDefaultLookAndTheRadioButtonsColours) {
  app::ActivateEmbeddedSkin();
  SkinnedForm f;
  auto& other = CreateOwned<TButton>(*f.form);
  other.SetBounds(120, 10, 80, 30);
  other.SetParent(f.form.get());
  f.button->SetDefault(true);
  const COLORREF frame = Rgb(0x3C6EA5), face = Rgb(0xD7E3F1);
  const struct {
    TWinControl* focus;
    COLORREF defaultInner, otherInner, radioBack;
  } cases[] = {{f.radio, frame, face, Rgb(0x6F8FB3)}, {&other, face, frame, Rgb(0xE4EBF3)},
               {f.button, frame, face, Rgb(0xE4EBF3)}};
  for (const auto& c : cases) {
    c.focus->SetFocus();
    ASSERT_EQ(GetFocus(), c.focus->Handle());
    f.Paint();
    EXPECT_EQ(f.At(*f.button, 1, 1), c.defaultInner) << c.focus->Caption();
    EXPECT_EQ(f.At(other, 1, 1), c.otherInner) << c.focus->Caption();
    EXPECT_EQ(f.At(*f.radio, 175, 10), c.radioBack) << c.focus->Caption();
  }
}

std::vector<std::byte> Bytes(const std::string& text) {
  const auto* p = reinterpret_cast<const std::byte*>(text.data());
  return std::vector<std::byte>(p, p + text.size());
}

TEST_F(SkinTest, ADamagedArchiveLeavesTheLibrarysOwnLook) {
  const std::string header = "QSKIN 1\n[Window]\nFace=FFFFFF\n";
  const std::vector<std::string> damaged = {
      "",
      "QSKIN",
      header,
      header + "Text=000000\nFrame=000000\nLight=000000\nFont=Tahoma,-11,400\nEND\n",  // five parts missing
      std::string(20000, 'Q'),
      std::string("QSKIN 1\n\0\0\0", 11),
  };
  for (const std::string& text : damaged) {
    app::TSkinData skin(nullptr);
    EXPECT_FALSE(skin.LoadFromStream(Bytes(text)));
    skin.SetActive(true);
    EXPECT_FALSE(skin.Loaded());
    EXPECT_EQ(ControlPainter(), nullptr);
  }
  SkinnedForm f;
  EXPECT_EQ(f.At(*f.button, 5, 15), RGB(0x30, 0x30, 0x30)) << "the library's own button";
  EXPECT_EQ(f.At(*f.form, 5, 250), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
