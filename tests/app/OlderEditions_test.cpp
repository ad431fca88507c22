/*
 * Checks which uninstall key names count as an older edition and how the names found are put into
 * the question for the user. A name counts when it begins with a known prefix in the same letter
 * case. The question's text is wrapped, and its {APList} mark gives way to the names.
 */
#include "app/OlderEditions.h"

#include <gtest/gtest.h>

namespace {

TEST(OlderEditions, KeyNamesBeginWithAPrefixInItsCase) {
  const struct {
    const char* name;
    bool older;
  } cases[] = {
      {"LTX820 Utility", true},
      {"LTX820", true},
      {"LTZ740 Security Suite", true},
      {"Ferovance", true},
      {"FerovanceFP", true},
      {"MyLTX820", false},
      {"ltx820", false},
      {"LTX82", false},
      {"ferovance", false},
      {"", false},
      {" LTX820", false},
      {"Ysel Ysel Palvenor fingerprint solution 5.0.1.2", false},
  };
  for (const auto& c : cases) EXPECT_EQ(app::IsOlderEditionKey(c.name), c.older) << c.name;
}

TEST(OlderEditions, QuestionListsEveryNameOnItsOwnLineWithin45Characters) {
  const std::string question =
      "You have already installed other versions of this product as below:\r\n{APList}It is suggested "
      "that you remove them and restart the computer before installing this product. If not, this "
      "program will continue installation, but problems may occur.\r\nGo to Control Panel to remove "
      "software?";
  const std::string text = app::OlderEditionsQuestion(question, {"LTX820 Utility", "Ferovance FP"});
  EXPECT_NE(text.find("\r\nLTX820 Utility\r\nFerovance FP\r\nIt is "), std::string::npos) << text;
  EXPECT_EQ(text.find("{APList}"), std::string::npos);
  EXPECT_EQ(text.substr(0, 45), "You have already installed other versions of ");
  // Trailing spaces are not counted, since wrapping leaves the space at the end of a line: the
  // first line is 44 characters and a space. The step of 2 skips the line break.
  for (std::size_t begin = 0, end; begin < text.size(); begin = end + 2) {
    end = text.find("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_LE(line.size(), 45u) << line;
  }
  EXPECT_EQ(app::OlderEditionsQuestion("{APList}end", {}), "end");
}

}  // namespace
