// The pattern matcher's recursive rules written out directly, on zero-terminated texts: the
// oracle of the tests and the peer of the benchmark. It backtracks on every star, so it is
// cheap only for short texts and few stars.
#pragma once

namespace pattern_reference {

inline bool Match(const char* t, const char* p) {
  if (p[0] == '*' && p[1] == '\0') return true;
  if (*t == '\0' && *p != '\0') return false;
  if (*t == '\0' && *p == '\0') return true;
  if (*p == '*') return Match(t, p + 1) || Match(t + 1, p);
  if (*p == '?') return Match(t + 1, p + 1);
  return *p == *t && Match(t + 1, p + 1);
}

}  // namespace pattern_reference
