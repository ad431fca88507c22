// Text comparison shared by the class library's lists and lookups.
#pragma once

#include <string_view>

namespace classlib {

// Equal ignoring the letter case of A-Z only, as component names and list items compare.
inline bool SameTextAscii(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace classlib
