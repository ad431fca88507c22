#include "foundation/PatternList.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "foundation/StrLib.h"

namespace foundation {

namespace {

// The texts end at their first zero byte: names and patterns are zero-terminated texts.
std::string_view UpToZero(std::string_view s) { return s.substr(0, s.find('\0')); }

std::string UpperAscii(std::string_view s) {
  std::string result(s);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

// Without a star, a name matches when it has the pattern's length and each character equals
// the pattern's or stands under a "?".
bool MatchWithoutStar(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != text[i]) return false;
  }
  return true;
}

// Match(i, j) tells whether text[i..] matches pattern[j..] by these recursive rules, in order:
//   pattern[j..] == "*"           -> true
//   text used up, pattern not     -> false
//   both used up                  -> true
//   pattern[j] == '*'             -> Match(i, j+1) || Match(i+1, j)
//   pattern[j] == '?'             -> Match(i+1, j+1)
//   otherwise (also pattern end)  -> pattern[j] == text[i] && Match(i+1, j+1)
// Backtracking over stars would take exponential time on patterns like "*a*a*a*b", so the
// table of Match is filled from the ends instead, one pattern position (column) at a time.
bool MatchWithStars(std::string_view text, std::string_view pattern) {
  const std::size_t n = text.size();
  const std::size_t m = pattern.size();
  // Two columns of n + 1 entries: on the stack for the names callers pass, else on the heap.
  constexpr std::size_t kStackColumn = 261;
  std::array<char, 2 * kStackColumn> stack;
  std::vector<char> heap;
  char* cells = stack.data();
  if (n + 1 > kStackColumn) {
    heap.resize(2 * (n + 1));
    cells = heap.data();
  }
  char* next = cells;            // next[i] = Match(i, j+1)
  char* column = cells + n + 1;  // column[i] = Match(i, j)
  std::fill(next, next + n, 0);
  next[n] = 1;  // Match(n, m): both used up
  for (std::size_t j = m; j-- > 0;) {
    const char p = pattern[j];
    if (j == m - 1 && p == '*') {
      std::fill(column, column + n + 1, 1);
    } else {
      column[n] = 0;
      for (std::size_t i = n; i-- > 0;) {
        if (p == '*') column[i] = next[i] || column[i + 1];
        else if (p == '?') column[i] = next[i + 1];
        else column[i] = p == text[i] && next[i + 1];
      }
    }
    std::swap(next, column);
  }
  return next[0] != 0;
}

}  // namespace

bool MatchPatternExact(std::string_view Name, std::string_view Pattern) {
  const std::string_view text = UpToZero(Name);
  const std::string_view pattern = UpToZero(Pattern);
  if (pattern.find('*') == std::string_view::npos) return MatchWithoutStar(text, pattern);
  return MatchWithStars(text, pattern);
}

bool MatchPatternNoCase(std::string_view Name, std::string_view Pattern) {
  return MatchPatternExact(UpperAscii(Name), UpperAscii(Pattern));
}

bool MatchPattern(std::string_view Name, std::string_view Pattern, bool IgnoreCase) {
  return IgnoreCase ? MatchPatternNoCase(Name, Pattern) : MatchPatternExact(Name, Pattern);
}

bool MatchesPatternList(std::string_view Name, std::string_view List, bool CaseSensitive) {
  const int count = ItemCount(List, ';');
  for (int i = 1; i <= count; ++i) {
    if (MatchPattern(Name, GetItem(i, List, ';'), !CaseSensitive)) return true;
  }
  return false;
}

}  // namespace foundation
