/*
 * Checks the string list: order and attached objects through adding, inserting and deleting, the
 * exceptions for positions outside the list, and the conversion to and from one text. Positions
 * start at 0; a lookup by text ignores case and gives -1 when nothing matches.
 */
#include "foundation/StringList.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using foundation::TObject;
using foundation::TStringList;

std::vector<std::string> Items(const TStringList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

TEST(StringList, AddInsertDeleteKeepOrderAndObjects) {
  TObject welcome, finish;
  TStringList list;
  EXPECT_EQ(list.AddObject("Welcome", &welcome), 0u);
  EXPECT_EQ(list.AddObject("Finish", &finish), 1u);
  list.Insert(1, "Modify");
  list.Insert(3, "End");
  EXPECT_EQ(Items(list), (std::vector<std::string>{"Welcome", "Modify", "Finish", "End"}));
  EXPECT_EQ(list.Objects(0), &welcome);
  EXPECT_EQ(list.Objects(1), nullptr);
  EXPECT_EQ(list.IndexOfObject(&finish), 2);
  list.Delete(0);
  EXPECT_EQ(list.IndexOf("welcome"), -1);
  EXPECT_EQ(list.IndexOf("FINISH"), 1);
  EXPECT_THROW(list.Delete(3), std::out_of_range);
  // Three items are left here. Inserting at 3 would append, so 4 is the first position that
  // throws, while Delete and Strings already throw at 3.
  EXPECT_THROW(list.Insert(4, "x"), std::out_of_range);
  EXPECT_THROW(list.Strings(3), std::out_of_range);
}

TEST(StringList, TextJoinsWithCrLfAndSplitsEveryLineBreak) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc", {"a", "b", "c"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"\n", {""}},
  };
  // A break ends a line instead of separating two: "a\r\n" is one item and "\n" is one empty item.
  for (const auto& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(Items(list), c.items) << "text: " << testing::PrintToString(std::string(c.text));
  }
  TStringList list{"x", "", "y"};
  EXPECT_EQ(list.Text(), "x\r\n\r\ny\r\n");
}

}  // namespace
