// Big integers against GMP in the same run: products and squares, reduction, modular powers and
// decimal text; then a sweep of schoolbook against Karatsuba around the thresholds. Prints the
// time ratios ours / GMP and the crossover of the sweep.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "signature/bigint/Integers.h"

using namespace signature;

namespace {

// A positive value of Bits random bits with the top bit set, and its GMP copy.
void RandomValue(TInteger& A, mpz_t M, std::uint32_t Bits, std::mt19937& Rng) {
  A.Clear();
  // Setting the top bit first fixes the length at exactly Bits, which must be at least 1. The loop
  // then draws only the bits below it.
  A.SetBit(Bits - 1, true);
  for (std::uint32_t I = 0; I + 1 < Bits; ++I)
    if (Rng() & 1) A.SetBit(I, true);
  // Copies the limbs as 32-bit words, least significant first, in native byte order and with no
  // unused bits.
  mpz_import(M, static_cast<std::size_t>(A.Count()), -1, 4, 0, 0, A.Limbs());
}

// Operands held in both forms, so each library works on the same numbers. The seed depends only on
// the three sizes, so two benchmarks asking for the same sizes get equal values. The GMP halves
// are freed by the destructor, so an instance must not be copied.
struct Operands {
  TInteger A, B, E;
  mpz_t MA, MB, ME;
  Operands(std::uint32_t BitsA, std::uint32_t BitsB, std::uint32_t BitsE = 1) {
    std::mt19937 Rng(BitsA * 31 + BitsB + BitsE);
    mpz_inits(MA, MB, ME, nullptr);
    RandomValue(A, MA, BitsA, Rng);
    RandomValue(B, MB, BitsB, Rng);
    RandomValue(E, ME, BitsE, Rng);
    // Makes the modulus odd. Both copies must change together, or the two libraries would compute
    // different results.
    B.SetOdd(true);
    mpz_setbit(MB, 0);
  }
  ~Operands() { mpz_clears(MA, MB, ME, nullptr); }
};

void OursMul(benchmark::State& S, std::uint32_t Bits, bool Square) {
  Operands O(Bits, Bits);
  TInteger R;
  for (auto _ : S) {
    // The operation overwrites R, so each iteration starts from a fresh copy. GmpMul makes the
    // same copy, which keeps the two timings comparable.
    IAssign(R, O.A);
    if (Square)
      ISqr(R);
    else
      IMul(R, O.B);
    benchmark::DoNotOptimize(R.Limbs());
  }
}
void GmpMul(benchmark::State& S, std::uint32_t Bits, bool Square) {
  Operands O(Bits, Bits);
  mpz_t R;
  mpz_init(R);
  for (auto _ : S) {
    mpz_set(R, O.MA);
    // Passing the same operand twice lets GMP take its squaring path.
    if (Square)
      mpz_mul(R, R, R);
    else
      mpz_mul(R, R, O.MB);
    benchmark::DoNotOptimize(R);
  }
  mpz_clear(R);
}

void OursMod(benchmark::State& S, std::uint32_t Bits) {
  // The dividend is twice as wide as the modulus, the size of an unreduced product: 2048 bits by
  // 1024, for example.
  Operands O(2 * Bits, Bits);
  TInteger R;
  for (auto _ : S) {
    IAssign(R, O.A);
    IMod(R, O.B);
    benchmark::DoNotOptimize(R.Limbs());
  }
}
void GmpMod(benchmark::State& S, std::uint32_t Bits) {
  Operands O(2 * Bits, Bits);
  mpz_t R;
  mpz_init(R);
  for (auto _ : S) {
    // GMP writes to a separate result, so no copy is timed here, while OursMod includes one.
    mpz_mod(R, O.MA, O.MB);
    benchmark::DoNotOptimize(R);
  }
  mpz_clear(R);
}

void OursPowMod(benchmark::State& S, std::uint32_t Bits, std::uint32_t ExpBits) {
  // A base one bit shorter than the modulus is already reduced: with 1024 bits it is below 2^1023,
  // and the modulus is at least that.
  Operands O(Bits - 1, Bits, ExpBits);
  TInteger R;
  for (auto _ : S) {
    IAssign(R, O.A);
    IPowMod(R, O.E, O.B);
    benchmark::DoNotOptimize(R.Limbs());
  }
}
void GmpPowMod(benchmark::State& S, std::uint32_t Bits, std::uint32_t ExpBits) {
  Operands O(Bits - 1, Bits, ExpBits);
  mpz_t R;
  mpz_init(R);
  for (auto _ : S) {
    mpz_powm(R, O.MA, O.ME, O.MB);
    benchmark::DoNotOptimize(R);
  }
  mpz_clear(R);
}

// Multiplies by log2(10) and rounds up: 100 digits give 332.19, hence 333 bits. Such a value has
// 100 or 101 digits.
std::uint32_t BitsForDigits(std::uint32_t Digits) { return static_cast<std::uint32_t>(Digits * 3.3219280948873623) + 1; }

void OursDecimal(benchmark::State& S, std::uint32_t Digits) {
  // Only A is converted; the 2-bit B just fills the constructor's argument.
  Operands O(BitsForDigits(Digits), 2);
  for (auto _ : S) benchmark::DoNotOptimize(IStr(O.A, 10, 0, false, false));
}
void GmpDecimal(benchmark::State& S, std::uint32_t Digits) {
  Operands O(BitsForDigits(Digits), 2);
  // Allocated once outside the loop. The 16 spare bytes cover a possible extra digit, a sign and
  // the terminating null.
  std::string Buffer(Digits + 16, '\0');
  for (auto _ : S) benchmark::DoNotOptimize(mpz_get_str(Buffer.data(), 10, O.MA));
}

// Schoolbook and Karatsuba at N limbs: thresholds at the maximum force the schoolbook path,
// thresholds of 8 force one Karatsuba level at every size of the sweep.
void Sweep(benchmark::State& S, std::int32_t Limbs, bool Square, bool Karatsuba) {
  // A limb has 32 bits, so 64 limbs make 2048-bit operands.
  Operands O(32u * Limbs, 32u * Limbs);
  TInteger R;
  for (auto _ : S) {
    IAssign(R, O.A);
    // ISqr names no algorithm, so the thresholds in force decide its path. The caller must set
    // them before calling Sweep.
    if (Square)
      Karatsuba ? ISqr(R) : ISqrSchoolbook(R);
    else
      Karatsuba ? IMulKaratsuba(R, O.B) : IMulSchoolbook(R, O.B);
    benchmark::DoNotOptimize(R.Limbs());
  }
}

class TimeReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Time;  // ns per iteration
  void ReportRuns(const std::vector<Run>& Runs) override {
    // Keyed by the full benchmark name, which main looks up later. A later run with the same name
    // replaces the earlier time.
    for (const auto& R : Runs) Time[R.benchmark_name()] = R.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(Runs);
  }
};

const std::uint32_t MulBits[] = {1024, 2048, 4096, 8192, 16384, 32768, 65536};
const std::uint32_t ModBits[] = {512, 1024, 2048, 4096};
const std::pair<std::uint32_t, std::uint32_t> PowCases[] = {{1024, 80}, {1024, 1024}, {2048, 2048}};
const std::uint32_t DigitCases[] = {100, 1000, 10000, 100000};
const std::int32_t SweepLimbs[] = {16, 24, 32, 40, 48, 56, 64, 72, 80, 96, 128, 192};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> Pairs;
  // Registers both sides under one suffix and remembers the names for the ratio table. These
  // strings must match what the reporter stores.
  auto Pair = [&](const std::string& Name, auto Ours, auto Gmp) {
    benchmark::RegisterBenchmark(("ours/" + Name).c_str(), Ours);
    benchmark::RegisterBenchmark(("gmp/" + Name).c_str(), Gmp);
    Pairs.emplace_back("ours/" + Name, "gmp/" + Name);
  };
  for (std::uint32_t B : MulBits) {
    // The size is captured by value because the benchmark runs after this loop has ended.
    Pair("mul/" + std::to_string(B), [B](benchmark::State& S) { OursMul(S, B, false); },
         [B](benchmark::State& S) { GmpMul(S, B, false); });
    Pair("sqr/" + std::to_string(B), [B](benchmark::State& S) { OursMul(S, B, true); },
         [B](benchmark::State& S) { GmpMul(S, B, true); });
  }
  for (std::uint32_t B : ModBits)
    Pair("mod/" + std::to_string(2 * B) + "by" + std::to_string(B), [B](benchmark::State& S) { OursMod(S, B); },
         [B](benchmark::State& S) { GmpMod(S, B); });
  for (auto [B, E] : PowCases)
    Pair("powmod/" + std::to_string(B) + "/" + std::to_string(E), [B, E](benchmark::State& S) { OursPowMod(S, B, E); },
         [B, E](benchmark::State& S) { GmpPowMod(S, B, E); });
  for (std::uint32_t D : DigitCases)
    Pair("decimal/" + std::to_string(D), [D](benchmark::State& S) { OursDecimal(S, D); },
         [D](benchmark::State& S) { GmpDecimal(S, D); });
  std::vector<std::pair<std::string, std::string>> SweepPairs;
  for (bool Square : {false, true})
    for (std::int32_t N : SweepLimbs) {
      const std::string Name = std::string(Square ? "sqr" : "mul") + "/" + std::to_string(N);
      benchmark::RegisterBenchmark(("schoolbook/" + Name).c_str(),
                                   [N, Square](benchmark::State& S) {
                                     // The thresholds are shared state, so they are set when the
                                     // benchmark runs. Set at registration, the last call would
                                     // apply to every run.
                                     IKaratsubaThresholds(MaxLongSize, MaxLongSize);
                                     Sweep(S, N, Square, false);
                                   });
      // The threshold is just above half the operand size. For 64 limbs it is 33, so the full
      // operands are split but their 32-limb halves stay schoolbook.
      benchmark::RegisterBenchmark(("karatsuba/" + Name).c_str(),
                                   [N, Square](benchmark::State& S) {
                                     // One Karatsuba level over schoolbook halves: the split
                                     // pays off where this beats the schoolbook run.
                                     IKaratsubaThresholds(Square ? N / 2 + 1 : N / 2 + 1, Square ? N / 2 + 1 : N / 2 + 1);
                                     Sweep(S, N, Square, true);
                                     // Puts 64 and 48 back so the forced split does not carry over
                                     // into later work.
                                     IKaratsubaThresholds(64, 48);
                                   });
      SweepPairs.emplace_back("karatsuba/" + Name, "schoolbook/" + Name);
    }
  benchmark::Initialize(&argc, argv);
  TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  // A schoolbook run leaves the thresholds at the maximum, and a filter can make one the last run,
  // so they are set again here.
  IKaratsubaThresholds(64, 48);
  std::printf("\nTime ratio ours / GMP (lower is better):\n");
  // Pairs with a side missing, as after a filter, are skipped. substr(5) drops "ours/" from the
  // label.
  for (const auto& [O, G] : Pairs)
    if (Reporter.Time.count(O) && Reporter.Time.count(G))
      std::printf("  %-22s %6.2fx\n", O.substr(5).c_str(), Reporter.Time[O] / Reporter.Time[G]);
  std::printf("\nOne Karatsuba level / schoolbook (below 1: Karatsuba wins):\n");
  // Here substr(10) drops "karatsuba/". A ratio of 0.90 means the split took 10% less time at that
  // size.
  for (const auto& [K, S] : SweepPairs)
    if (Reporter.Time.count(K) && Reporter.Time.count(S))
      std::printf("  %-12s %6.2f\n", K.substr(10).c_str(), Reporter.Time[K] / Reporter.Time[S]);
  benchmark::Shutdown();
  return 0;
}
