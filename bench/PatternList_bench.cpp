// The pattern matcher against the recursive rules it replaces: on the short patterns callers
// use, and on star-heavy patterns where backtracking grows exponentially.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/PatternList.h"
#include "oracles/PatternReference.h"

namespace {

struct Case {
  const char* name;
  const char* pattern;
};
const Case kTypical[] = {
    {"readme.txt", "*.*"}, {"VovWzd.exe", "vovwzd.exe"}, {"5.0.1.2", "5.0.*"},
    {"FingerprintSuite.dll", "*suite*.dll"}};

void Typical_Table(benchmark::State& state) {
  for (auto _ : state) {
    for (const Case& c : kTypical) benchmark::DoNotOptimize(foundation::MatchPatternExact(c.name, c.pattern));
  }
}
void Typical_Recursive(benchmark::State& state) {
  for (auto _ : state) {
    for (const Case& c : kTypical) benchmark::DoNotOptimize(pattern_reference::Match(c.name, c.pattern));
  }
}

// "*a" repeated range(0) times then "b", against 40 a's: no match, after many backtracks.
std::string StarPattern(int stars) {
  std::string pattern;
  for (int i = 0; i < stars; ++i) pattern += "*a";
  return pattern + "b";
}
const std::string kName(40, 'a');

void Stars_Table(benchmark::State& state) {
  const std::string pattern = StarPattern(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(foundation::MatchPatternExact(kName, pattern));
}
void Stars_Recursive(benchmark::State& state) {
  const std::string pattern = StarPattern(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(pattern_reference::Match(kName.c_str(), pattern.c_str()));
}

}  // namespace

BENCHMARK(Typical_Table);
BENCHMARK(Typical_Recursive);
BENCHMARK(Stars_Table)->DenseRange(2, 6, 2);
BENCHMARK(Stars_Recursive)->DenseRange(2, 6, 2);
BENCHMARK_MAIN();
