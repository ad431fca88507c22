/*
 * Pins down the rules of the pattern matcher at two levels: lists of patterns separated by
 * semicolons, and single patterns. A table of cases covers the lists, while direct calls cover
 * case folding, zero bytes and long input. For short texts a random test compares the exact
 * matcher with the reference matcher, so a rule changed in one has to be changed in the other.
 */
#include "foundation/PatternList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "oracles/PatternReference.h"

namespace {

using namespace foundation;

struct ListCase { const char* name; const char* list; bool caseSensitive; bool matches; };
class PatternListTest : public testing::TestWithParam<ListCase> {};
TEST_P(PatternListTest, Matches) {
  const ListCase& c = GetParam();
  EXPECT_EQ(MatchesPatternList(c.name, c.list, c.caseSensitive), c.matches)
      << "'" << c.name << "' against '" << c.list << "'";
}
// Blanks count as part of a pattern, so "x; y" matches " y" but not "y". An empty part is a
// pattern for the empty name, yet an empty list holds no pattern. The final star may take nothing
// ("ab" fits "ab*"), but a star before another star needs a character: "ab**" takes "abc" and
// refuses "ab".
INSTANTIATE_TEST_SUITE_P(Lists, PatternListTest, testing::Values(
    ListCase{"b.txt", "a.txt;B.TXT", false, true},
    ListCase{"a.txt", "a.txt;B.TXT", true, true},
    ListCase{"b.txt", "a.txt;B.TXT", true, false},
    ListCase{"y", "x; y", false, false},
    ListCase{" y", "x; y", false, true},
    ListCase{"", "x;", false, true},
    ListCase{"x", "x;", false, true},
    ListCase{"z", "x;", false, false},
    ListCase{"", "", false, false},
    ListCase{"a", "", false, false},
    ListCase{"", ";", false, true},
    ListCase{"5.0.1.2", "5.0.*", false, true},
    ListCase{"5.0.", "5.0.*", false, true},
    ListCase{"5.0", "5.0.*", false, false},
    ListCase{"", "*", false, true},
    ListCase{"", "**", false, false},
    ListCase{"ab", "ab*", false, true},
    ListCase{"ab", "ab**", false, false},
    ListCase{"abc", "ab**", false, true},
    ListCase{"readme.txt", "*.*", false, true},
    ListCase{"a.", "*.*", false, true},
    ListCase{"readme", "*.*", false, false},
    ListCase{"a", "a?", false, false},
    ListCase{"ab", "a?", false, true},
    ListCase{"\xC9", "\xE9", false, false},  // only a-z fold
    ListCase{"\xE9", "\xE9", false, true},
    ListCase{"VOVWZD.EXE", "vov*.exe", false, true},
    ListCase{"VOVWZD.EXE", "vov*.exe", true, false},
    ListCase{"[a]", "[A]", false, true},
    ListCase{"x", "a;b;c;*", true, true},
    ListCase{"a*b", "a*b", true, true},
    ListCase{"a?b", "a\\?b", true, false}));  // no escape character

TEST(MatchPattern, ChoosesComparisonByIgnoreCase) {
  // True means ignoring case here, the opposite sense of the last argument of MatchesPatternList.
  EXPECT_TRUE(MatchPattern("Setup.EXE", "setup.exe", true));
  EXPECT_FALSE(MatchPattern("Setup.EXE", "setup.exe", false));
  EXPECT_TRUE(MatchPatternNoCase("abc", "A?C"));
  EXPECT_FALSE(MatchPatternExact("abc", "A?C"));
}

TEST(MatchPattern, ReadsUpToFirstZero) {
  EXPECT_TRUE(MatchPatternExact(std::string("ab\0cd", 5), "ab"));
  EXPECT_TRUE(MatchPatternExact("ab", std::string("ab\0x", 4)));
  // The name ends at its zero and is just "a", which leaves no character for the question mark.
  EXPECT_FALSE(MatchPatternExact(std::string("a\0", 2), "a?"));
}

TEST(MatchPattern, AgreesWithRecursiveRulesOnRandomTexts) {
  const unsigned seed = std::random_device{}();
  // Each run draws a new seed, so it is printed to let a failing run be repeated.
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  const char textChars[] = "ab.";
  const char patternChars[] = "ab.*?";
  auto draw = [&](const char* alphabet, std::size_t size, std::size_t maxLen) {
    // Length 0 is included, so empty names and empty patterns are drawn too.
    std::string s(std::uniform_int_distribution<std::size_t>(0, maxLen)(rng), ' ');
    for (char& c : s) c = alphabet[std::uniform_int_distribution<std::size_t>(0, size - 1)(rng)];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = draw(textChars, 3, 7);
    const std::string pattern = draw(patternChars, 5, 7);
    ASSERT_EQ(MatchPatternExact(text, pattern), pattern_reference::Match(text.c_str(), pattern.c_str()))
        << "seed " << seed << ": '" << text << "' against '" << pattern << "'";
  }
}

// Backtracking over these stars would take about C(255, 20) steps; the table takes 255 x 41.
TEST(MatchPattern, PathologicalPatternOnLongNameFinishes) {
  const std::string name(255, 'a');
  std::string pattern;
  for (int i = 0; i < 20; ++i) pattern += "*a";
  // The name holds no b, so a matcher has to rule out every way of placing the stars before it can
  // answer.
  EXPECT_FALSE(MatchPatternExact(name, pattern + "b"));
  EXPECT_TRUE(MatchPatternExact(name, pattern));
  EXPECT_TRUE(MatchesPatternList(name + "b", "x;" + pattern + "B", false));
}

TEST(MatchPattern, NoLengthLimit) {
  const std::string name = std::string(300, 'x') + ".txt";
  EXPECT_TRUE(MatchPatternExact(name, "*.txt"));
  EXPECT_TRUE(MatchPatternExact(name, name));
  EXPECT_FALSE(MatchPatternExact(name, name + "?"));
}

}  // namespace
