/*
 * Checks the helpers for separated lists, text replacement, byte-to-text conversion, bracket pairs
 * and line wrapping. Most checks are parameterized: a small struct holds one row of inputs with
 * the expected result, a fixture class carries it, and the instantiation below the test lists the
 * rows. Item numbers start at 1, and an index outside the list gives an empty text instead of an
 * error. DeleteItem is checked against fixed rows and again against a rebuild made with ItemCount,
 * GetItem and AppendItem, so the second check rests on those three being right.
 */
#include "foundation/StrLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace foundation;

struct CountCase { const char* list; char sep; int count; };
class ItemCountTest : public testing::TestWithParam<CountCase> {};
TEST_P(ItemCountTest, CountsSeparatorsPlusOne) {
  EXPECT_EQ(ItemCount(GetParam().list, GetParam().sep), GetParam().count) << GetParam().list;
}
// The empty list is the exception to separators plus one: it has 0 items, while ";" has two empty
// ones. Only the separator passed in divides the list, so "a,b;c" has two items by ';' and two by
// ','.
INSTANTIATE_TEST_SUITE_P(Lists, ItemCountTest, testing::Values(
    CountCase{"", ';', 0}, CountCase{";", ';', 2}, CountCase{"a", ';', 1},
    CountCase{"a;b", ';', 2}, CountCase{"a;", ';', 2}, CountCase{";;", ';', 3},
    CountCase{"a,b;c", ';', 2}, CountCase{"a,b;c", ',', 2}, CountCase{"5.0.1.2", '.', 4},
    CountCase{"SOFTWARE\\A\\B", '\\', 3}));

struct ItemCase { int index; const char* list; const char* item; };
class GetItemTest : public testing::TestWithParam<ItemCase> {};
TEST_P(GetItemTest, ReadsItemOrEmpty) {
  const ItemCase& c = GetParam();
  EXPECT_EQ(GetItem(c.index, c.list, ';'), c.item) << c.index << " of '" << c.list << "'";
}
// An empty result does not tell a missing item from an empty one: index 2 of "a;;b" and index 3 of
// "a;b" both give "". Blanks around an item belong to it.
INSTANTIATE_TEST_SUITE_P(Lists, GetItemTest, testing::Values(
    ItemCase{1, "", ""}, ItemCase{0, "a;b", ""}, ItemCase{-1, "a;b", ""},
    ItemCase{3, "a;b", ""}, ItemCase{1, "a;b", "a"}, ItemCase{2, "a;b", "b"},
    ItemCase{2, "a;;b", ""}, ItemCase{3, "a;;b", "b"}, ItemCase{2, "a;b;", "b"},
    ItemCase{3, "a;b;", ""}, ItemCase{1, " a ;b", " a "}, ItemCase{1, ";a", ""},
    ItemCase{2, ";a", "a"}, ItemCase{1, "abc", "abc"}, ItemCase{2, "abc", ""},
    ItemCase{2147483647, "a;b", ""}));

TEST(GetItem, OtherSeparatorsAndBytes) {
  EXPECT_EQ(GetItem(3, "5.0.1.2", '.'), "1");
  EXPECT_EQ(GetItem(2, "RUN:cmd arg", ':'), "cmd arg");
  // The explicit length keeps the zero byte and what follows it; from the literal alone the string
  // would end after "a".
  const std::string withZero("a\0b;c", 5);
  EXPECT_EQ(GetItem(1, withZero, ';'), std::string("a\0b", 3));
  EXPECT_EQ(GetItem(2, "\xff;\xfe", ';'), "\xfe");
}

struct AppendCase { const char* list; const char* item; const char* result; };
class AppendItemTest : public testing::TestWithParam<AppendCase> {};
TEST_P(AppendItemTest, JoinsWithSeparator) {
  EXPECT_EQ(AppendItem(GetParam().list, GetParam().item, ';'), GetParam().result);
}
// An empty list takes the item without a separator, so appending "" to "" leaves no trace of the
// empty item. A list that already ends in a separator still gets another one, because its last
// item is an empty one that has to be kept.
INSTANTIATE_TEST_SUITE_P(Lists, AppendItemTest, testing::Values(
    AppendCase{"", "x", "x"}, AppendCase{"a", "", "a;"}, AppendCase{"", "", ""},
    AppendCase{"a", "b", "a;b"}, AppendCase{"a;", "b", "a;;b"}, AppendCase{";", "", ";;"}));

struct DeleteCase { int index; const char* list; const char* result; };
class DeleteItemTest : public testing::TestWithParam<DeleteCase> {};
TEST_P(DeleteItemTest, RebuildsWithoutItem) {
  const DeleteCase& c = GetParam();
  EXPECT_EQ(DeleteItem(c.index, c.list, ';'), c.result) << c.index << " of '" << c.list << "'";
}
// Empty items at the front vanish in the rebuild: for ";a;b" without item 3, the empty first item
// joins an empty result and leaves nothing, then "a" joins without a separator. For the same
// reason ";;a" becomes "a" even at index 0, which deletes no item.
INSTANTIATE_TEST_SUITE_P(Lists, DeleteItemTest, testing::Values(
    DeleteCase{2, "a;b;c", "a;c"}, DeleteCase{1, "a;b", "b"}, DeleteCase{3, ";a;b", "a"},
    DeleteCase{1, "a;;b", "b"}, DeleteCase{9, "a;b", "a;b"}, DeleteCase{0, ";;a", "a"},
    DeleteCase{2, "a;;b", "a;b"}, DeleteCase{3, "a;b;", "a;b"}, DeleteCase{1, "", ""},
    DeleteCase{1, "a", ""}, DeleteCase{2, "a;b;;c", "a;;c"}, DeleteCase{9, "a;", "a;"}));

// Deleting by walking the items with GetItem and AppendItem, as the rebuild is defined.
TEST(DeleteItem, AgreesWithRebuildFromGetItem) {
  // The lists put empty items at the start, in the middle and at the end, where separators are
  // lost or kept.
  const std::vector<std::string> lists{"", ";", ";;", "a", ";a", "a;", ";a;;b;", "x;;;y;z;"};
  for (const std::string& list : lists) {
    // Goes from -1 to one past the count, so indexes that name no item are compared too: for "a"
    // these are -1, 0, 1 and 2.
    for (int index = -1; index <= ItemCount(list, ';') + 1; ++index) {
      std::string expected;
      for (int i = 1; i <= ItemCount(list, ';'); ++i) {
        if (i != index) expected = AppendItem(expected, GetItem(i, list, ';'), ';');
      }
      EXPECT_EQ(DeleteItem(index, list, ';'), expected) << index << " of '" << list << "'";
    }
  }
}

struct ReplaceCase { const char* oldPattern; const char* newPattern; const char* s; const char* result; };
class ReplaceAllTest : public testing::TestWithParam<ReplaceCase> {};
TEST_P(ReplaceAllTest, ReplacesLeftToRightWithoutRescan) {
  const ReplaceCase& c = GetParam();
  EXPECT_EQ(ReplaceAll(c.oldPattern, c.newPattern, c.s), c.result) << c.s;
}
// Matches do not overlap: "aa" in "aaa" takes the first two characters and leaves the third, which
// gives "ba". If inserted text were searched again, the row that turns "{X}" into "{X}{X}" would
// never end. An empty pattern leaves the text as it is, and case matters.
INSTANTIATE_TEST_SUITE_P(Texts, ReplaceAllTest, testing::Values(
    ReplaceCase{"{X}", "{X}{X}", "a{X}b", "a{X}{X}b"}, ReplaceCase{"aa", "b", "aaa", "ba"},
    ReplaceCase{"", "z", "abc", "abc"}, ReplaceCase{"x", "y", "", ""},
    ReplaceCase{"x", "y", "X", "X"}, ReplaceCase{"ab", "", "abcab", "c"},
    ReplaceCase{"a", "aa", "aaa", "aaaaaa"}, ReplaceCase{"{APP}", "C:\\P", "{APP}\\{APP}", "C:\\P\\C:\\P"},
    ReplaceCase{"abc", "x", "ab", "ab"}, ReplaceCase{"b", "a", "abab", "aaaa"}));

TEST(BufferToStr, StopsAtFirstZeroInsideRange) {
  const char raw[] = {'a', 'b', '\0', 'c', 'd', 'e', 'f'};
  const auto buffer = std::as_bytes(std::span(raw));
  // The buffer has seven bytes, so a range may end at 7 but not beyond: offset 3 with count 4
  // gives "cdef", with count 5 nothing. Offset 7 is still valid with count 0. In the last row
  // offset plus count exceeds the range of int, so a bounds check must not simply add the two as
  // int.
  struct { int offset, count; const char* text; } cases[] = {
      {0, 5, "ab"}, {0, 0, ""}, {0, -1, ""}, {3, 2, "cd"}, {3, 4, "cdef"}, {0, 1, "a"},
      {2, 5, ""}, {7, 0, ""}, {6, 1, "f"},
      // Ranges that leave the buffer give the empty text instead of reading past it.
      {3, 5, ""}, {8, 1, ""}, {-1, 2, ""}, {1, 2147483647, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(BufferToStr(buffer, c.offset, c.count), c.text) << c.offset << "," << c.count;
  }
}

TEST(Brackets, PairedByPosition) {
  const std::string pairs[] = {"[]", "{}", "()", "\"\"", "''"};
  for (std::size_t i = 0; i < 5; ++i) {
    // Both arrays are read with the same index, so reordering one without the other fails here.
    EXPECT_EQ(std::string(OpenBrackets[i]) + std::string(CloseBrackets[i]), pairs[i]);
  }
}

struct WrapCase { const char* text; std::size_t maxCol; const char* wrapped; };
class WrapTextTest : public testing::TestWithParam<WrapCase> {};
TEST_P(WrapTextTest, BreaksAfterBreakCharacters) {
  const WrapCase& c = GetParam();
  EXPECT_EQ(WrapText(c.text, c.maxCol), c.wrapped) << "'" << c.text << "' at " << c.maxCol;
}
// The break goes after a blank, tab or hyphen, which stays on its line. Blanks at the end of a
// line do not count towards the width: "aaa bbb " has 8 characters and still fits 7 columns. A
// word longer than the limit is not cut, line breaks already in the text start a new line, and a
// limit of 0 turns wrapping off.
INSTANTIATE_TEST_SUITE_P(Texts, WrapTextTest, testing::Values(
    WrapCase{"", 5, ""}, WrapCase{"short", 5, "short"}, WrapCase{"aaa bbb ccc", 7, "aaa bbb \r\nccc"},
    WrapCase{"aaa bbb ccc", 6, "aaa \r\nbbb \r\nccc"},
    WrapCase{"aaa bbb ccc", 8, "aaa bbb \r\nccc"}, WrapCase{"well-known words", 6, "well-\r\nknown \r\nwords"},
    WrapCase{"abcdefghij k", 5, "abcdefghij \r\nk"}, WrapCase{"abcdefghij", 5, "abcdefghij"},
    WrapCase{"ab   cd", 3, "ab   \r\ncd"}, WrapCase{"ab\tcd", 3, "ab\t\r\ncd"},
    WrapCase{"abc ", 3, "abc "}, WrapCase{"ab cd\r\nef gh", 5, "ab cd\r\nef gh"},
    WrapCase{"ab cd\r\nef gh", 3, "ab \r\ncd\r\nef \r\ngh"}, WrapCase{"a\r\n\r\nb", 1, "a\r\n\r\nb"},
    WrapCase{"x y", 0, "x y"}));

// A long question of several sentences: no character is lost or added but the breaks, and every
// line that has a break character in it fits.
TEST(WrapText, KeepsEveryCharacterAndFitsEachLine) {
  const std::string text =
      "You have already installed other versions of this product as below:\r\nLTX820 Utility\r\n"
      "It is suggested that you remove them and restart the computer before installing this "
      "product. If not, this program will continue installation, but problems may occur.\r\n"
      "Go to Control Panel to remove software?";
  const std::string wrapped = WrapText(text, 45);
  std::string joined;
  std::size_t begin = 0, lines = 0;
  // Steps over each CR LF with end + 2. When no break is left, end is the size of the text, so
  // begin moves past it and the loop stops after counting the last line.
  for (std::size_t end; begin <= wrapped.size(); begin = end + 2, ++lines) {
    end = wrapped.find("\r\n", begin);
    if (end == std::string::npos) end = wrapped.size();
    std::string line = wrapped.substr(begin, end - begin);
    joined += line;
    // Blanks may hang over the limit, so they are cut before measuring, but only after the line
    // went into joined. For a line of blanks find_last_not_of gives npos, npos + 1 is 0, and the
    // whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_LE(line.size(), 45u) << line;
  }
  // joined has lost the text's own line breaks as well as the added ones, so they are taken out of
  // the original before the two are compared.
  std::string plain = text;
  plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
  plain.erase(std::remove(plain.begin(), plain.end(), '\n'), plain.end());
  EXPECT_EQ(joined, plain);
  // Four lines come from the text itself; the others must come from wrapping.
  EXPECT_GE(lines, 8u);
}

}  // namespace
