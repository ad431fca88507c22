// Name patterns with the wildcards "*" (any run, also none) and "?" (exactly one character),
// and ";"-separated lists of them. There is no escape. Patterns keep these rules of the
// recursive matcher they come from: a star stands for nothing only while the text goes on or
// when it is the last pattern character ('ab*' matches 'ab', 'ab**' does not); "?" never
// matches the end of the text; the empty pattern matches only the empty name. A name or pattern
// is read up to its first zero byte. Any length is accepted, and matching takes at most
// length(name) x length(pattern) steps.
#pragma once
#include <string_view>

namespace foundation {

// True when Name matches at least one pattern of the ";"-separated List (items not trimmed; an
// empty item is the empty pattern; the empty list matches nothing).
bool MatchesPatternList(std::string_view Name, std::string_view List, bool CaseSensitive);

// MatchPatternNoCase when IgnoreCase, else MatchPatternExact.
bool MatchPattern(std::string_view Name, std::string_view Pattern, bool IgnoreCase);

// MatchPatternExact on both texts with the ASCII letters a-z upper-cased; other bytes exact.
bool MatchPatternNoCase(std::string_view Name, std::string_view Pattern);

// Byte-exact match of Name against Pattern.
bool MatchPatternExact(std::string_view Name, std::string_view Pattern);

}  // namespace foundation
