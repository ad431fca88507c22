/*
 * Checks how a text bevel places a one-pixel line beside its caption: a resize moves the line to
 * the caption's end, a new caption alone does not, and a new font height moves it vertically
 * without a resize.
 */
#include "engine/wizard/TextBevel.h"

#include <gtest/gtest.h>

#include "classlib/Forms.h"

namespace {

using namespace classlib;

TEST(TextBevel, TheLineStartsAfterTheTextAtItsMiddleAndFollowsResizes) {
  TForm form(nullptr);
  form.SetClientSize(400, 100);
  form.Show();
  auto& bevel = CreateOwned<engine::TTextBevel>(form);
  bevel.SetParent(&form);
  EXPECT_EQ(bevel.CaptionText().Caption(), "TextBevel");
  EXPECT_EQ(bevel.Color(), clWhite);
  EXPECT_EQ(bevel.CaptionText().Color(), clWhite);
  const int textWidth = bevel.CaptionText().Width();
  EXPECT_GT(textWidth, 0);
  EXPECT_EQ(bevel.CaptionLine().Left(), textWidth);
  EXPECT_EQ(bevel.CaptionLine().Height(), 1);
  // Integer division: a text 13 high puts the line at 13 / 2 - 1 = 5.
  EXPECT_EQ(bevel.CaptionLine().Top(), bevel.CaptionText().Height() / 2 - 1);

  bevel.SetCaption("You must restart the computer for the changes to take effect.");
  EXPECT_GT(bevel.CaptionText().Width(), textWidth);
  EXPECT_EQ(bevel.CaptionLine().Left(), textWidth);  // kept until the next resize
  bevel.SetWidth(300);
  EXPECT_EQ(bevel.CaptionLine().Left(), bevel.CaptionText().Width());
  // The full width of the bevel, not what the text leaves over, so the line's right end lies past
  // the bevel's edge.
  EXPECT_EQ(bevel.CaptionLine().Width(), 300);

  bevel.Font().SetHeight(-30);
  EXPECT_EQ(bevel.CaptionText().Font().Height(), -30);
  EXPECT_EQ(bevel.CaptionLine().Top(), bevel.CaptionText().Height() / 2 - 1);
  EXPECT_GT(bevel.CaptionLine().Top(), 5);
}

}  // namespace
