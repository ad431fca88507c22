// States of a prefix and their differences: the reader of the server's registry saves, the
// table of changes with its allow list, the text form and the content hash.
#include "tests/support/PrefixState.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace prefixstate;

// The form Wine writes: a header, stamps after each key, "#time" lines, escaped separators,
// values of every kind, a value continued over lines, a default value and a link key.
constexpr char kSave[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to REGISTRY\\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Tessa\\\\Demo Suite] 1797658341\n"
    "#time=1dd8f7a51f2c31e\n"
    "\"RootDir\"=\"C:\\\\Program Files\\\\Tessa\"\n"
    "\"Count\"=dword:00000002\n"
    "\"Quote \\\"in\\\" name\"=\"x\"\n"
    "@=\"default\"\n"
    "\"List\"=hex(7):61,00,00,00,62,00,00,00,\\\n"
    "  00,00\n"
    "\n"
    "[Software\\\\Tessa\\\\Empty] 1797658342\n"
    "#time=1dd8f7a51f2c31f\n"
    "\n"
    "[System\\\\CurrentControlSet] 1797658341\n"
    "#time=1dd8f7a51f2c320\n"
    "#link\n"
    "\"SymbolicLinkValue\"=hex(6):5c,00\n";

// Keys that hold only subkeys have no section of their own in a save; they are in the state
// all the same.
TEST(PrefixState, ReadsEveryKeyAndValueOfARegistrySaveWithoutItsStamps) {
  TState state;
  ASSERT_TRUE(AddRegistrySave(kSave, "HKLM", state));
  const TState expected = {
      {"reg HKLM\\Software", ""},
      {"reg HKLM\\Software\\Tessa", ""},
      {"reg HKLM\\Software\\Tessa\\Demo Suite", ""},
      {"reg HKLM\\Software\\Tessa\\Demo Suite : \"RootDir\"", "\"C:\\\\Program Files\\\\Tessa\""},
      {"reg HKLM\\Software\\Tessa\\Demo Suite : \"Count\"", "dword:00000002"},
      {"reg HKLM\\Software\\Tessa\\Demo Suite : \"Quote \\\"in\\\" name\"", "\"x\""},
      {"reg HKLM\\Software\\Tessa\\Demo Suite : @", "\"default\""},
      {"reg HKLM\\Software\\Tessa\\Demo Suite : \"List\"", "hex(7):61,00,00,00,62,00,00,00,00,00"},
      {"reg HKLM\\Software\\Tessa\\Empty", ""},
      {"reg HKLM\\System", ""},
      {"reg HKLM\\System\\CurrentControlSet", "#link"},
      {"reg HKLM\\System\\CurrentControlSet : \"SymbolicLinkValue\"", "hex(6):5c,00"},
  };
  EXPECT_EQ(state, expected);

  // The same content saved at another time is the same state.
  std::string later = kSave;
  later.replace(later.find("1797658341"), 10, "1797659999");
  later.replace(later.find("1dd8f7a51f2c31e"), 15, "1dd8f7a51f2ffff");
  TState again;
  ASSERT_TRUE(AddRegistrySave(later, "HKLM", again));
  EXPECT_EQ(again, state);

  TState none;
  EXPECT_FALSE(AddRegistrySave("REGEDIT4\n[HKEY_LOCAL_MACHINE\\x]\n", "HKLM", none));
}

TEST(PrefixState, ChangesListAddedRemovedAndChangedEntriesButNotAllowedOnes) {
  const TState before = {{"dir C:\\a", ""},
                         {"file C:\\a\\x", "3 00"},
                         {"file C:\\a\\y", "4 11"},
                         {"reg HKLM\\K : \"T\"", "\"1\""}};
  const TState after = {{"dir C:\\a", ""},
                        {"file C:\\a\\x", "3 01"},
                        {"file C:\\a\\z~0123", "0 22"},
                        {"reg HKLM\\K : \"T\"", "\"2\""}};
  const TState expected = {{"file C:\\a\\x", "3 00 => 3 01"},
                           {"file C:\\a\\y", "4 11 => (none)"},
                           {"file C:\\a\\z~0123", "(none) => 0 22"},
                           {"reg HKLM\\K : \"T\"", "\"1\" => \"2\""}};
  EXPECT_EQ(Changes(before, after, {}), expected);
  EXPECT_TRUE(Changes(after, after, {}).empty());
  // Patterns ignore the letter case and may stand for any run, separators included.
  const TAllowList allow = {{"reg hklm\\k : *", "test"}, {"file C:\\?\\*~*", "test"}};
  const TState left = {{"file C:\\a\\x", "3 00 => 3 01"}, {"file C:\\a\\y", "4 11 => (none)"}};
  EXPECT_EQ(Changes(before, after, allow), left);
  EXPECT_EQ(Matching(after, "file *~*"), std::vector<std::string>{"file C:\\a\\z~0123"});
  EXPECT_NE(Describe(left).find("file C:\\a\\y: 4 11 => (none)"), std::string::npos);
  EXPECT_EQ(Describe({}), "(no change)\n");
}

TEST(PrefixState, TextFormKeepsEveryEntry) {
  TState state;
  ASSERT_TRUE(AddRegistrySave(kSave, "HKLM", state));
  state["file C:\\x y\\z"] = "12 0123456789abcdef";
  state["dir C:\\x y"] = "";
  EXPECT_EQ(FromText(ToText(state)), state);
  EXPECT_TRUE(FromText("").empty());
}

TEST(PrefixState, ContentHashIsTheSameHoweverTheBytesAreSplitAndTellsContentsApart) {
  std::mt19937 random(1234);  // fixed seed: the same pieces every run
  std::string bytes(100000, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  TContentHash whole;
  whole.Add(bytes.data(), bytes.size());
  for (int trial = 0; trial < 20; ++trial) {
    TContentHash pieces;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t piece = std::min<std::size_t>(random() % 40, bytes.size() - at);
      pieces.Add(bytes.data() + at, piece);
      at += piece;
    }
    ASSERT_EQ(pieces.Value(), whole.Value()) << "trial " << trial;
  }
  // One byte changed, one byte fewer, or a zero byte more: another hash.
  std::string changed = bytes;
  changed[500] = static_cast<char>(changed[500] ^ 1);
  for (const std::string& other : {bytes.substr(0, bytes.size() - 1), bytes + '\0', changed}) {
    TContentHash hash;
    hash.Add(other.data(), other.size());
    EXPECT_NE(hash.Value(), whole.Value());
  }
  TContentHash empty, zero;
  zero.Add("", 1);
  EXPECT_NE(empty.Value(), zero.Value());
}

}  // namespace
