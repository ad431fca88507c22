// The page flow without controls: the page list, the page on show, the targets of Next and Back
// and the page marks the buttons leave.
#include "engine/wizard/WizardFlow.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace engine {
namespace {

void AddPages(TWizardFlow& flow, std::initializer_list<const char*> names) {
  for (const char* name : names) flow.Pages.Add(name);
}

TEST(WizardFlow, NextAndBackTargetsAlongThePageList) {
  TWizardFlow flow;
  AddPages(flow, {"Welcome", "License", "Install", "Finish"});
  const struct {
    int current;
    const char* next;
    const char* previous;
    bool hasNext;
    bool last;
  } cases[] = {{0, "License", "", true, false},
               {1, "Install", "Welcome", true, false},
               {2, "Finish", "License", true, false},
               {3, "", "Install", false, true},
               {4, "", "Finish", false, false}};
  for (const auto& c : cases) {
    flow.Current = c.current;
    EXPECT_EQ(flow.NextTarget(), c.next) << c.current;
    EXPECT_EQ(flow.PreviousTarget(), c.previous) << c.current;
    EXPECT_EQ(flow.HasNext(), c.hasNext) << c.current;
    EXPECT_EQ(flow.IsLast(), c.last) << c.current;
  }
  flow.Current = 2;
  EXPECT_EQ(flow.CurrentName(), "Install");
  EXPECT_EQ(flow.PageName(-1), "");
}

TEST(WizardFlow, LookUpIsExactButInsertionAndFinishIgnoreLetterCase) {
  TWizardFlow flow;
  AddPages(flow, {"Welcome", "License", "finish"});
  EXPECT_EQ(flow.IndexOf("License"), 1);
  EXPECT_EQ(flow.IndexOf("license"), -1);
  EXPECT_TRUE(flow.HasFinish());
  foundation::TObject view;
  EXPECT_EQ(flow.InsertAfter("WELCOME", "Modify", &view), 0);
  EXPECT_EQ(flow.Pages.Text(), "Welcome\r\nModify\r\nLicense\r\nfinish\r\n");
  EXPECT_EQ(flow.Pages.Objects(1), &view);
  EXPECT_EQ(flow.InsertAfter("Nowhere", "Other", &view), -1);
  EXPECT_EQ(flow.Pages.Count(), 4u);
  flow.Remove("license");  // exact names only
  flow.Remove("Modify");
  flow.Remove("finish");
  EXPECT_EQ(flow.Pages.Text(), "Welcome\r\nLicense\r\n");
  EXPECT_FALSE(flow.HasFinish());
}

// Records the marks in the order they are left, over a set of pages marked done.
class TMarkLog : public TPageMarks {
 public:
  std::vector<std::string> log;
  std::set<std::string> done;
  void MarkDone(const std::string& Page) override {
    log.push_back("done " + Page);
    done.insert(Page);
  }
  void Unmark(const std::string& Page) override {
    log.push_back("unmark " + Page);
    done.erase(Page);
  }
  void EndJournals() override {
    log.push_back("end");
    done.clear();
  }
  bool IsDone(const std::string& Page) const override { return done.count(Page) > 0; }
};

TEST(WizardFlow, ButtonsMarkThePageLeftAndUnmarkThePageReturnedTo) {
  TMarkLog marks;
  MarkPages(marks, TPageMove::Next, "Welcome", "License");
  MarkPages(marks, TPageMove::Next, "License", "SelectFolder");
  EXPECT_TRUE(marks.IsDone("License"));
  MarkPages(marks, TPageMove::Back, "SelectFolder", "License");
  EXPECT_FALSE(marks.IsDone("License"));
  EXPECT_TRUE(marks.IsDone("Welcome"));
  MarkPages(marks, TPageMove::End, "License", "");
  EXPECT_EQ(marks.log, (std::vector<std::string>{"done Welcome", "done License", "unmark License", "end"}));
  EXPECT_TRUE(marks.done.empty());
}

}  // namespace
}  // namespace engine
