// The skin archive's parser: the shipped archive, and a table of damaged forms of it, each of
// which must be refused whole.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/SkinArchive.h"

namespace {

std::string Shipped() {
  // Binary mode keeps the line ends and every other byte as they are on disk. A file that cannot
  // be opened gives an empty string, which callers have to check for.
  std::ifstream in(SKIN_ARCHIVE_FILE, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The span carries the text's full size, so a zero byte inside it reaches the parser instead of
// ending the input. An empty optional means the text was refused.
std::optional<app::TSkinArchive> Parse(const std::string& text) {
  return app::ParseSkinArchive(std::as_bytes(std::span(text.data(), text.size())));
}

// Changes the first occurrence only, in a copy, so the caller's text stays whole. If nothing
// matches, the test fails here and the text comes back unchanged; otherwise a table case could go
// on with an undamaged archive unnoticed.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(SkinArchive, TheShippedArchiveGivesEveryPart) {
  const std::string text = Shipped();
  ASSERT_FALSE(text.empty()) << SKIN_ARCHIVE_FILE;
  const auto skin = Parse(text);
  // Must stop the test on failure, since the lines below dereference the optional.
  ASSERT_TRUE(skin);
  const app::TSkinPart& button = (*skin)[app::spButton];
  EXPECT_EQ(button.Face, 0xF1E3D7u);  // D7E3F1 as $00BBGGRR
  EXPECT_EQ(button.Font, (app::TSkinFont{"Microsoft Sans Serif", -12, 700}));
  EXPECT_EQ((*skin)[app::spProgressBar].Light, 0xC97B2Fu);
  // CR LF lines read the same.
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(Parse(crlf), skin);
}

TEST(SkinArchive, EveryCutBeforeTheEndIsRefused) {
  const std::string text = Shipped();
  const std::size_t end = text.find("\nEND");
  ASSERT_NE(end, std::string::npos);
  // The searched text is four characters long, so end + 4 lies just behind the D of END. The
  // longest cut tried here, end + 3, still finishes in "EN"; the full length then parses without a
  // line break after END.
  for (std::size_t n = 0; n < end + 4; ++n) EXPECT_FALSE(Parse(text.substr(0, n))) << "cut at " << n;
  EXPECT_TRUE(Parse(text.substr(0, end + 4)));
}

TEST(SkinArchive, DamagedFormsAreRefusedWhole) {
  const std::string good = Shipped();
  // Takes everything from the Panel heading up to END. This is one section only while Panel is the
  // last in the archive; the cases that repeat or remove a section rely on that.
  const std::string panel = good.substr(good.find("[Panel]"), good.find("END") - good.find("[Panel]"));
  struct Damage {
    const char* what;
    // A std::string, not a char pointer, so that the zero byte case keeps its last byte: 11
    // characters and the zero make the 12 given there.
    std::string text;
  } cases[] = {
      {"another format", Replace(good, "QSKIN 1", "QSKIN 2")},
      {"no format line", good.substr(good.find('\n') + 1)},
      {"an unknown section", Replace(good, "[Panel]", "[Pannel]")},
      {"a section twice", Replace(good, "END", panel + "END")},
      {"a section missing", Replace(good, panel, "")},
      {"a key missing", Replace(good, "Light=2F7BC9\n", "")},
      {"a key twice", Replace(good, "Light=2F7BC9\n", "Light=2F7BC9\nLight=2F7BC9\n")},
      {"an unknown key", Replace(good, "Light=2F7BC9", "Shade=2F7BC9")},
      {"a key before any section", Replace(good, "[Window]", "Face=FFFFFF\n[Window]")},
      {"a line without a value", Replace(good, "Light=2F7BC9", "Light")},
      {"a colour with a letter out of range", Replace(good, "Face=D7E3F1", "Face=D7E3G1")},
      {"a colour of five digits", Replace(good, "Face=D7E3F1", "Face=D7E3F")},
      {"a colour with a blank", Replace(good, "Face=D7E3F1", "Face= D7E3F1")},
      {"a font without a weight", Replace(good, "Font=Microsoft Sans Serif,-12,700", "Font=Microsoft Sans Serif,-12")},
      {"a font without a name", Replace(good, "Font=Microsoft Sans Serif,-12,700", "Font=,-12,700")},
      {"a font name of 32 characters", Replace(good, "Font=Microsoft Sans Serif,-12,700", "Font=" + std::string(32, 'N') + ",-12,700")},
      {"a font of height 0", Replace(good, "Sans Serif,-12,700", "Sans Serif,0,700")},
      {"a font too tall", Replace(good, "Sans Serif,-12,700", "Sans Serif,-100,700")},
      {"a weight of 0", Replace(good, "Sans Serif,-12,700", "Sans Serif,-12,0")},
      {"a number with more behind it", Replace(good, "Sans Serif,-12,700", "Sans Serif,-12,700x")},
      {"a number too large for an int", Replace(good, "Sans Serif,-12,700", "Sans Serif,-12,99999999999")},
      {"a zero byte", Replace(good, "Face=D7E3F1", std::string("Face=D7E3F1\0", 12))},
      {"a byte past ASCII", Replace(good, "Sans Serif,-12,700", "Sans Seri\xE9,-12,700")},
      {"a line of 129 bytes", Replace(good, "[Window]", "#" + std::string(128, 'x') + "\n[Window]")},
      {"more than 128 lines", Replace(good, "[Window]", [] {
         // The 128 added lines alone reach the limit, so the archive's own lines exceed it
         // whatever their number.
         std::string many;
         for (int i = 0; i < 128; ++i) many += "#\n";
         return many + "[Window]";
       }())},
      {"more than 16 KiB", good + std::string(16 * 1024, '\n')},
      {"something after END", good + "[Window]\n"},
  };
  // The long comment line marks the limit from both sides: "#" with 128 more characters is 129
  // bytes and refused, with 127 it is 128 bytes and accepted below.
  for (const Damage& c : cases) EXPECT_FALSE(Parse(c.text)) << c.what;
  // The table's edits are damage only: the same edit undone parses again.
  EXPECT_TRUE(Parse(Replace(good, "[Window]", "#" + std::string(127, 'x') + "\n[Window]")));
  // Blank lines may follow END, while the table's section heading there is refused.
  EXPECT_TRUE(Parse(good + "\n\n"));
}

}  // namespace
