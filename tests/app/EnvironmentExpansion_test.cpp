/*
 * Checks the expansion of %NAME% references against a fixed table of variables. Lookup stands in
 * for the system's environment and is passed to the function as a callback, so no result depends
 * on the machine. One test compares whole texts, with a null expectation for those that must be
 * refused; the other counts the lookups to show that references without an end stop at the bound.
 */
#include "app/EnvironmentExpansion.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using app::ExpandEnvironmentReferences;

// Variables as Windows keeps them: names compare without regard to case.
std::string Lookup(const std::string& name) {
  // Keys are in upper case because Lookup raises the name before it searches. An unknown name
  // gives an empty string, so its reference vanishes from the text.
  static const std::map<std::string, std::string> vars = {{"SYSTEMDRIVE", "C:"},
                                                          {"USERS", "Documents and Settings"},
                                                          {"A", "x"},
                                                          {"B", "y"},
                                                          {"INDIRECT", "%SystemDrive%"},
                                                          {"SELF", "%SELF%"},
                                                          {"DOUBLE", "%DOUBLE%%DOUBLE%"},
                                                          {"PERCENT", "100%"}};
  std::string upper = name;
  // The cast to unsigned char matters: toupper is undefined for negative values other than EOF.
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  auto it = vars.find(upper);
  return it == vars.end() ? std::string() : it->second;
}

struct Case {
  const char* text;
  const char* expanded;  // nullptr: refused by the bounds
};

// Values are expanded in turn: "%Indirect%\Users" becomes "%SystemDrive%\Users", then "C:\Users".
// A percent sign without a partner stays, as in "100%", while "%%" is a reference with an empty
// name and disappears.
TEST(EnvironmentExpansion, ExpandsEveryReferenceFromTheLeft) {
  const Case cases[] = {
      {"%SystemDrive%\\Documents and Settings", "C:\\Documents and Settings"},
      {"%SystemDrive%\\%Users%", "C:\\Documents and Settings"},
      {"%NotDefined%\\Profiles", "\\Profiles"},
      {"C:\\Users", "C:\\Users"},
      {"", ""},
      {"C:\\50%", "C:\\50%"},
      {"%A%\\%A%\\%B%", "x\\x\\y"},
      // Replacement is case-sensitive: each spelling is a reference of its own.
      {"%a%\\%A%", "x\\x"},
      {"%Indirect%\\Users", "C:\\Users"},
      {"a%%b", "ab"},
      {"%A% is %Percent% sure", "x is 100% sure"},
      {"%SELF%", nullptr},
      {"C:\\%Double%", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> result = ExpandEnvironmentReferences(c.text, Lookup);
    if (c.expanded == nullptr) {
      EXPECT_FALSE(result.has_value()) << c.text << " gave " << result.value_or("");
    } else {
      ASSERT_TRUE(result.has_value()) << c.text;
      EXPECT_EQ(*result, c.expanded) << c.text;
    }
  }
}

TEST(EnvironmentExpansion, LooksUpAtMostTheBoundedNumberOfNames) {
  int calls = 0;
  auto counting = [&](const std::string& name) {
    ++calls;
    return Lookup(name);
  };
  EXPECT_FALSE(ExpandEnvironmentReferences("%SELF%", counting).has_value());
  // SELF is replaced by itself, so the text never grows and only the round limit can end it; hence
  // the exact count.
  EXPECT_EQ(calls, app::kMaxExpansionRounds);
  // A text past the length bound is refused as soon as it grows past it.
  calls = 0;
  // Each replacement puts 16 characters in place of 8, so either limit may come first and the
  // count is only bounded from above.
  EXPECT_FALSE(ExpandEnvironmentReferences("%DOUBLE%", counting).has_value());
  EXPECT_LE(calls, app::kMaxExpansionRounds);
}

}  // namespace
