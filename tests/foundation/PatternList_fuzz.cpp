// Differential fuzzing of the pattern matcher against the recursive rules. The input is split
// at its first zero byte into a name and a pattern; patterns with many stars are cut short so
// that the backtracking reference stays fast.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/PatternList.h"
#include "oracles/PatternReference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  if (split == std::string_view::npos) return 0;
  const std::string name(input.substr(0, std::min<std::size_t>(split, 24)));
  std::string pattern(input.substr(split + 1, 24));
  pattern = pattern.substr(0, pattern.find('\0'));
  int stars = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*' && ++stars > 4) pattern.resize(i);
  }
  if (foundation::MatchPatternExact(name, pattern) !=
      pattern_reference::Match(name.c_str(), pattern.c_str()))
    std::abort();
  return 0;
}
