// The debug log against the file system of a cloned prefix.
#include "foundation/DebugLib.h"
#include "tests/support/TestFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using namespace foundation;

using testsupport::Exists;
using testsupport::ReadText;

// GetLocaleInfoA counts the closing null, so a result of 1 is an empty separator and 0 a failure;
// both give '?'. Only the first character of a longer separator is used.
char Separator(LCTYPE type) {
  char text[8];
  return GetLocaleInfoA(LOCALE_USER_DEFAULT, type, text, sizeof(text)) > 1 ? text[0] : '?';
}

// The backslash makes a separator such as "." match only itself in the pattern, not any character.
std::string Escaped(char c) { return std::string("\\") + c; }

// One line: the stamp with the user's separators, a blank, the text, CR LF.
void ExpectLine(const std::string& line, const std::string& text) {
  const std::string d = Escaped(Separator(LOCALE_SDATE));
  const std::string t = Escaped(Separator(LOCALE_STIME));
  // Groups 1 to 6 are the stamp from year to second, group 7 the text. [^] also matches line
  // breaks, which "." would not, so a text with its own CR LF still fits.
  const std::regex pattern("(\\d{4})" + d + "(\\d\\d)" + d + "(\\d\\d) (\\d\\d)" + t +
                           "(\\d\\d)" + t + "(\\d\\d) ([^]*)\r\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(line, m, pattern)) << line;
  SYSTEMTIME now;
  GetLocalTime(&now);
  EXPECT_EQ(std::stoi(m[1]), now.wYear);
  EXPECT_GE(std::stoi(m[2]), 1);
  EXPECT_LE(std::stoi(m[2]), 12);
  EXPECT_LE(std::stoi(m[4]), 23);
  EXPECT_EQ(m[7].str(), text);
}

TEST(DebugLib, DefaultFileCreatedThenAppended) {
  const std::string path(kDefaultDebugFile);
  DeleteFileA(path.c_str());
  SetDebugFileName("");
  WriteDebugStr("first");
  ASSERT_TRUE(Exists(path));
  const std::string one = ReadText(path);
  ExpectLine(one, "first");
  WriteDebugStr("second");
  const std::string two = ReadText(path);
  // rfind from position 0 can match only at the start, so 0 means the first line was kept
  // unchanged.
  ASSERT_EQ(two.rfind(one, 0), 0u);
  ExpectLine(two.substr(one.size()), "second");
  DeleteFileA(path.c_str());
}

TEST(DebugLib, CreatesMissingFolders) {
  const std::string path = "C:\\debuglib-test\\a\\b\\Log.txt";
  // The later tests write below this folder too and none removes it, so this test has to run
  // before them, in a prefix without it.
  ASSERT_FALSE(Exists("C:\\debuglib-test"));
  SetDebugFileName(path);
  WriteDebugStr("in a new folder");
  ExpectLine(ReadText(path), "in a new folder");
  SetDebugFileName("");
}

TEST(DebugLib, LineBreaksInTextAreWrittenAsTheyAre) {
  const std::string path = "C:\\debuglib-test\\breaks.txt";
  SetDebugFileName(path);
  WriteDebugStr("one\r\ntwo");
  const std::string all = ReadText(path);
  // With one-character separators the stamp and its blank take 20 characters, "one" ends at 22,
  // and the second line starts at 25.
  const std::size_t second = all.find("\r\n") + 2;
  EXPECT_EQ(all.substr(second), "two\r\n");  // the second line has no stamp
  ExpectLine(all, "one\r\ntwo");
  SetDebugFileName("");
}

TEST(DebugLib, LineLostWhileAnotherHoldsTheFile) {
  const std::string path = "C:\\debuglib-test\\held.txt";
  SetDebugFileName(path);
  WriteDebugStr("before");
  const std::string before = ReadText(path);
  // Share mode 0 refuses every other open until the handle is closed, so ReadText has to wait for
  // CloseHandle.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  WriteDebugStr("lost");
  CloseHandle(held);
  EXPECT_EQ(ReadText(path), before);
  SetDebugFileName("");
}

TEST(DebugLib, StampTakesUserSeparators) {
  if (!SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, ".") ||
      !SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, "-"))
    GTEST_SKIP() << "the user's separators cannot be changed here";
  const std::string line = DebugLine("x");
  // In yyyy.mm.dd hh-mm-ss the separators stand at 4, 7, 13 and 16.
  EXPECT_EQ(line[4], '.');
  EXPECT_EQ(line[7], '.');
  EXPECT_EQ(line[13], '-');
  EXPECT_EQ(line[16], '-');
  ExpectLine(line, "x");
}

}  // namespace
