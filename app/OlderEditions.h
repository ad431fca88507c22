// Older editions of the product, found by the names of their uninstall keys, and the question that
// offers to remove them before this product is installed. No Windows calls.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Prefixes of the uninstall-key names of the older editions, compared case-sensitively.
inline constexpr std::array<std::string_view, 3> kOlderEditionPrefixes{"Ferovance", "LTX820", "LTZ740"};

// The message box's line length for the question.
inline constexpr std::size_t kQuestionLineLength = 45;

// True when KeyName begins with one of the prefixes.
bool IsOlderEditionKey(std::string_view KeyName);

// Question, with "{APList}" replaced by the names, each followed by CR LF, and wrapped to lines of
// at most 45 characters at blanks, hyphens and tabs.
std::string OlderEditionsQuestion(std::string_view Question, const std::vector<std::string>& Names);

}  // namespace app
