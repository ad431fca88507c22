/*
 * Checks how facts about a Windows system are turned into one version value, and how lists of
 * version names are turned into sets of such values. Small builders fill the facts, so the
 * classification runs on made-up systems and does not depend on the one the test runs on. One
 * table of rows serves two tests: each row is classified, and together the rows must reach every
 * value of the enumeration. The list tests depend on the exact spelling of the names, which a test
 * of its own pins down.
 */
#include "foundation/WinVersion.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace foundation;

struct ClassifyCase {
  TWinVersionFacts facts;
  TWin32Version expected;
};

// Base for the other builders; fields not set here keep the defaults of the facts type.
TWinVersionFacts Platform(std::uint32_t id, std::uint32_t major, std::uint32_t minor) {
  TWinVersionFacts f;
  f.PlatformId = id;
  f.Major = major;
  f.Minor = minor;
  return f;
}
// Platform 1 is the Windows 9x line. Its rows differ in the CSD text as well as the version: on
// 4.0 a "B" or "C" means OSR2, on 4.10 an "A" means the second edition. Blanks around the letter
// do not matter, but its case does.
TWinVersionFacts Nine(std::uint32_t major, std::uint32_t minor, const char* csd) {
  TWinVersionFacts f = Platform(1, major, minor);
  f.CSDVersion = csd;
  return f;
}
// Platform 2 is the NT line. The defaults describe a system with product type 0, which is enough
// for 3.51, 4.0 and 6.x but unknown on 5.x. On 5.0 and 5.2 the types 2 and 3 count alike, and the
// suite bits then choose the edition.
TWinVersionFacts NT(std::uint32_t major, std::uint32_t minor, std::uint8_t type = 0,
                    std::uint16_t suite = 0, bool wow64 = false, bool extended = true) {
  TWinVersionFacts f = Platform(2, major, minor);
  f.CSDVersion = "Service Pack 2";
  f.HaveExtended = extended;
  f.ProductType = type;
  f.SuiteMask = suite;
  f.Wow64 = wow64;
  return f;
}

class ClassifyTest : public testing::TestWithParam<ClassifyCase> {};
TEST_P(ClassifyTest, GivesVersion) {
  const ClassifyCase& c = GetParam();
  // Compared by name so that a failure prints readable versions instead of numbers.
  EXPECT_EQ(Win32VersionName(ClassifyWin32Version(c.facts)), Win32VersionName(c.expected))
      << "platform " << c.facts.PlatformId << " " << c.facts.Major << "." << c.facts.Minor
      << " csd '" << c.facts.CSDVersion << "' type " << int(c.facts.ProductType) << " suite "
      << c.facts.SuiteMask << " wow64 " << c.facts.Wow64;
}

// Every value of the enumeration is reached by at least one row (checked below).
const ClassifyCase kCases[] = {
    {Platform(0, 3, 11), wvWin32s},
    {Nine(4, 0, ""), wvWin95},
    {Nine(4, 0, " A"), wvWin95},
    {Nine(4, 0, "B"), wvWin95OSR2},
    {Nine(4, 0, "C"), wvWin95OSR2},
    {Nine(4, 0, "b"), wvWin95},
    {Nine(4, 10, ""), wvWin98},
    {Nine(4, 10, "A "), wvWin98SE},
    {Nine(4, 10, "B"), wvWin98},
    {Nine(4, 90, " "), wvWinMe},
    {Nine(4, 3, ""), wvUnknown},
    {Nine(5, 0, ""), wvUnknown},
    {NT(3, 51), wvWinNT351},
    {NT(3, 50), wvUnknown},
    {NT(4, 0), wvWinNT40},
    {NT(4, 1), wvUnknown},
    {NT(5, 0, 1), wvWin2000P},
    {NT(5, 0, 1, 0x0082), wvWin2000P},
    {NT(5, 0, 3), wvWin2000S},
    {NT(5, 0, 2, 0x0002), wvWin2000A},
    {NT(5, 0, 3, 0x0080), wvWin2000D},
    {NT(5, 0, 3, 0x0082), wvWin2000D},  // datacenter is tested before enterprise
    {NT(5, 0, 3, 0x0400), wvWin2000S},  // the blade bit means nothing on 2000
    {NT(5, 0, 4), wvUnknown},
    {NT(5, 0, 0), wvUnknown},
    {NT(5, 1, 1), wvWinXPP},
    {NT(5, 1, 1, 0x0200), wvWinXPH},
    {NT(5, 1, 1, 0x0300), wvWinXPH},
    {NT(5, 1, 3), wvUnknown},
    {NT(5, 1, 2, 0x0200), wvUnknown},
    {NT(5, 2, 1), wvWinXP64},
    {NT(5, 2, 3), wvWin2003S},
    {NT(5, 2, 2), wvWin2003S},
    {NT(5, 2, 3, 0x0400), wvWin2003W},
    {NT(5, 2, 3, 0x0002), wvWin2003E},
    {NT(5, 2, 3, 0x0402), wvWin2003E},
    {NT(5, 2, 3, 0x0080), wvWin2003D},
    {NT(5, 2, 3, 0x0482), wvWin2003D},
    {NT(5, 2, 3, 0x0200), wvWin2003S},
    {NT(5, 2, 9), wvUnknown},
    {NT(5, 3, 1), wvUnknown},
    {NT(5, 1, 1, 0, false, false), wvUnknown},  // extended query failed
    {NT(6, 0), wvWinVista},
    {NT(6, 1, 1), wvWinVista},
    {NT(6, 1, 3, 0x0080), wvWinVista},
    {NT(6, 0, 1, 0, true), wvWinVista64},
    {NT(6, 1, 1, 0, true), wvWinVista64},
    {NT(6, 3, 1, 0, true), wvWinVista64},
    {NT(7, 0), wvUnknown},
    {NT(10, 0, 1, 0, true), wvUnknown},
    {NT(2, 0), wvUnknown},
    {Platform(3, 6, 1), wvUnknown},
    {Platform(0xFFFFFFFF, 5, 1), wvUnknown},
};
// Takes the whole array, so a row added to it is run here and counted in the next test without
// further changes.
INSTANTIATE_TEST_SUITE_P(Facts, ClassifyTest, testing::ValuesIn(kCases));

TEST(Classify, TableReachesEveryValue) {
  std::set<int> reached;
  // The set drops repeated values, so its size equals the number of versions only if each one is
  // expected by some row. A new enumeration value needs a row of its own.
  for (const ClassifyCase& c : kCases) reached.insert(c.expected);
  EXPECT_EQ(reached.size(), std::size_t(kWin32VersionCount));
}

// Starts from facts that give a version and spoils one of them at a time, so each of the two
// conditions is seen to matter alone.
TEST(Classify, Win5RulesNeedPlatformAndMajor) {
  TWinVersionFacts f = NT(5, 1, 1);
  EXPECT_EQ(ClassifyWin5Version(f), wvWinXPP);
  f.Major = 6;
  EXPECT_EQ(ClassifyWin5Version(f), wvUnknown);
  f = NT(5, 1, 1);
  f.PlatformId = 1;
  EXPECT_EQ(ClassifyWin5Version(f), wvUnknown);
}

TEST(VersionNames, InValueOrder) {
  // The position in this array is the numeric value of the version, so it needs one entry for each
  // value. The mixed case of "WinXP64" matters: it keeps that name out of what the list item
  // "WINXP" selects.
  const char* names[] = {"UNKNOWN",  "WIN32S",   "WIN95",    "WIN95OSR2", "WIN98",
                         "WIN98SE",  "WINME",    "WINNT351", "WINNT40",   "WIN2000P",
                         "WIN2000S", "WIN2000A", "WIN2000D", "WINXPH",    "WINXPP",
                         "WIN2003S", "WIN2003W", "WIN2003E", "WIN2003D",  "WINVISTA",
                         "WinXP64",  "WINVISTA64"};
  for (int v = 0; v < kWin32VersionCount; ++v) {
    EXPECT_EQ(Win32VersionName(static_cast<TWin32Version>(v)), names[v]) << v;
  }
  // Numeric order is not release order: XP x64 has a higher value than Vista. Comparing two
  // versions by value has to allow for that.
  EXPECT_LT(wvWinVista, wvWinXP64);
  EXPECT_LT(wvWinXP64, wvWinVista64);
}

struct ParseCase { const char* list; TWinVersionSet expected; };
class ParseTest : public testing::TestWithParam<ParseCase> {};
TEST_P(ParseTest, SelectsNamesBeginningWithAnItem) {
  EXPECT_EQ(ParseWin32VersionList(GetParam().list).Bits(), GetParam().expected.Bits())
      << "'" << GetParam().list << "'";
}

// One bit for each version, numbered by its value: 22 names give bits 0 to 21, which fit in 32.
constexpr std::uint32_t kAll = (1u << kWin32VersionCount) - 1;
TWinVersionSet FromBits(std::uint32_t bits) {
  TWinVersionSet s;
  for (int v = 0; v < kWin32VersionCount; ++v)
    if (bits & (1u << v)) s.Include(static_cast<TWin32Version>(v));
  return s;
}

// An item selects each name that begins with it, and case and blanks count: "WINXP" takes WINXPH
// and WINXPP, "WinXP" only WinXP64. To leave out the longer names an item has to be longer itself,
// as "WINVISTA" also takes WINVISTA64. An empty item selects nothing, although every name begins
// with the empty text, and an item longer than the name it starts with, such as "WIN2000PRO",
// matches none.
INSTANTIATE_TEST_SUITE_P(Lists, ParseTest, testing::Values(
    ParseCase{"WIN2000", {wvWin2000P, wvWin2000S, wvWin2000A, wvWin2000D}},
    ParseCase{"WINXP", {wvWinXPH, wvWinXPP}},
    ParseCase{"WinXP64;WINVISTA64", {wvWinXP64, wvWinVista64}},
    ParseCase{"WINVISTA", {wvWinVista, wvWinVista64}},
    ParseCase{"WIN", FromBits(kAll & ~(1u << wvUnknown) & ~(1u << wvWinXP64))},
    ParseCase{"W", FromBits(kAll & ~(1u << wvUnknown))},
    ParseCase{"WIN95", {wvWin95, wvWin95OSR2}},
    ParseCase{"WIN98;WINME", {wvWin98, wvWin98SE, wvWinMe}},
    ParseCase{"WINNT40;;WIN2003S", {wvWinNT40, wvWin2003S}},
    ParseCase{"UNKNOWN", {wvUnknown}},
    ParseCase{"win2000", {}}, ParseCase{" WIN2000", {}}, ParseCase{"WIN2000 ", {}},
    ParseCase{"WIN2000PRO", {}}, ParseCase{"", {}}, ParseCase{";", {}},
    ParseCase{"WINXP64", {}}, ParseCase{"WinXP", {wvWinXP64}},
    ParseCase{"WINXPP;WINXPP", {wvWinXPP}}));

TEST(VersionSet, IncludeExcludeContains) {
  TWinVersionSet s;
  EXPECT_TRUE(s.Empty());
  // The highest and the lowest value, so both ends of the bit range are used.
  s.Include(wvWinVista64);
  s.Include(wvUnknown);
  EXPECT_TRUE(s.Contains(wvWinVista64));
  EXPECT_TRUE(s.Contains(wvUnknown));
  EXPECT_FALSE(s.Contains(wvWinVista));
  s.Exclude(wvUnknown);
  EXPECT_EQ(s, TWinVersionSet{wvWinVista64});
}

}  // namespace
