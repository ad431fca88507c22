#include "foundation/WizardButtonStyle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A font like the class library's: the point size is stored as a height (at 96 dpi).
struct FakeFont {
  void SetBold(bool b) { bold = b; }
  void SetColor(unsigned c) { color = c; }
  void SetSize(int points) { height = -(points * 96 + 36) / 72; }
  void SetName(const std::string& n) { name = n; }
  void SetHeight(int h) { height = h; }
  bool operator==(const FakeFont&) const = default;
  bool bold = false;
  unsigned color = 0x80000008;
  int height = -11;
  std::string name = "MS Sans Serif";
};

struct Button {
  FakeFont& Font() { return font; }
  void SetHeight(int h) { height = h; }
  FakeFont font;
  int height = 25;
};

TEST(StyleWizardButton, BoldWhiteTwelvePixelsAndHeight26) {
  Button button;
  foundation::StyleWizardButton(button);
  EXPECT_TRUE(button.font.bold);
  EXPECT_EQ(button.font.color, 0xFFFFFFu);
  EXPECT_EQ(button.font.height, -12);  // set after the size, so it is what stays
  EXPECT_EQ(button.font.name, "Microsoft Sans Serif");
  EXPECT_EQ(button.height, 26);
  const Button once = button;
  foundation::StyleWizardButton(button);
  EXPECT_EQ(button.font, once.font);
  EXPECT_EQ(button.height, once.height);
}

}  // namespace
