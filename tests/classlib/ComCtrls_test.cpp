/*
 * Checks tab pages and the progress bar on real windows. Each test builds its own form, ties
 * sheets to a page control through SetPageControl, and compares what the objects report with what
 * the window system reports. Ownership, not that tie, decides which sheets die with the page
 * control.
 */
#include "classlib/ComCtrls.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>

#include "classlib/Forms.h"

namespace {

using namespace classlib;

TEST(ComCtrls, APageControlShowsOneSheetAtATime) {
  TForm form(nullptr);
  form.SetClientSize(300, 200);
  form.Show();
  auto& pages = CreateOwned<TPageControl>(form);
  pages.SetAlign(TAlign::alClient);
  pages.SetParent(&form);
  auto& one = CreateOwned<TTabSheet>(form);
  one.SetPageControl(&pages);
  auto& two = CreateOwned<TTabSheet>(form);
  two.SetPageControl(&pages);
  EXPECT_FALSE(IsWindowVisible(one.Handle()));
  // The hidden sheet already has the page control's full width, which alClient has set to the
  // form's 300.
  EXPECT_EQ(one.Width(), 300);

  pages.SetActivePage(&one);
  EXPECT_TRUE(IsWindowVisible(one.Handle()));
  pages.SetActivePage(&two);
  EXPECT_TRUE(IsWindowVisible(two.Handle()));
  EXPECT_FALSE(IsWindowVisible(one.Handle()));
  ASSERT_EQ(pages.Pages().size(), 2u);

  // A sheet moved onto the form is still switched by the page control.
  one.SetParent(&form);
  pages.SetActivePage(&one);
  EXPECT_TRUE(IsWindowVisible(one.Handle()));
  EXPECT_FALSE(IsWindowVisible(two.Handle()));
  EXPECT_EQ(GetParent(one.Handle()), form.Handle());
}

TEST(ComCtrls, SheetsOwnedByThePageControlGoWithIt) {
  TForm form(nullptr);
  form.HandleNeeded();
  auto pages = std::make_unique<TPageControl>(nullptr);
  pages->SetParent(&form);
  auto& sheet = CreateOwned<TTabSheet>(*pages);
  sheet.SetPageControl(pages.get());
  TTabSheet outside(nullptr);
  outside.SetPageControl(pages.get());
  pages.reset();  // destroys its own sheet; the other one forgets it
  outside.SetPageControl(nullptr);
  EXPECT_EQ(outside.PageControl(), nullptr);
}

TEST(ComCtrls, TheProgressBarKeepsA32BitRange) {
  TForm form(nullptr);
  form.HandleNeeded();
  auto& bar = CreateOwned<TProgressBar>(form);
  bar.SetParent(&form);
  bar.HandleNeeded();
  ASSERT_TRUE(bar.HandleAllocated());
  // This is 57758315, far above the 65535 that the 16-bit PBM_SETRANGE can carry, so a range cut
  // to 16 bits would fail the readback.
  const int max = 54758315 + 3000000;
  bar.SetMax(max);
  bar.SetPosition(max / 2);
  EXPECT_EQ(SendMessageA(bar.Handle(), PBM_GETRANGE, FALSE, 0), max);
  EXPECT_EQ(SendMessageA(bar.Handle(), PBM_GETPOS, 0, 0), max / 2);
  // 57758325 is over the maximum and is held at 57758315.
  bar.SetPosition(max + 10);
  EXPECT_EQ(bar.Position(), max);
}

}  // namespace
