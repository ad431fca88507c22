/*
 * Checks that styling a wizard button sets its font and height, and that styling it a second time
 * changes nothing.
 */
#include "foundation/WizardButtonStyle.h"

#include <gtest/gtest.h>

#include "classlib/StdCtrls.h"

namespace {

TEST(StyleWizardButton, BoldWhiteTwelvePixelsAndHeight26) {
  classlib::TButton button(nullptr);
  foundation::StyleWizardButton(button);
  const classlib::TFont& font = button.Font();
  EXPECT_TRUE(font.Bold());
  EXPECT_EQ(font.Color(), classlib::clWhite);
  EXPECT_EQ(font.Height(), -12);  // set after the point size, so it is what stays
  EXPECT_EQ(font.Name(), "Microsoft Sans Serif");
  EXPECT_EQ(button.Height(), 26);

  // A copy by value keeps the state after the first call, even if font refers to the button's own
  // object.
  const classlib::TFont once = font;
  foundation::StyleWizardButton(button);
  EXPECT_EQ(font.Bold(), once.Bold());
  EXPECT_EQ(font.Color(), once.Color());
  EXPECT_EQ(font.Height(), once.Height());
  EXPECT_EQ(font.Name(), once.Name());
  EXPECT_EQ(button.Height(), 26);
}

}  // namespace
