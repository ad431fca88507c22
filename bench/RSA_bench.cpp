// The RSA public operation of the signature check, a 1024-bit modulus and an 80-bit exponent,
// against OpenSSL's raw public operation on the same key in the same run; also the same power
// with a division after every product, the form the Montgomery form replaced. Prints the time
// ratios at the end (medians where --benchmark_repetitions is given; CPU time, so that other
// load on the machine counts less). Steadiest as:
//   rsa_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "oracles/OpenSslOracle.h"
#include "oracles/RSATestKeys.h"
#include "signature/bigint/IntegersCore.h"
#include "signature/rsa/RSAAlgorithm.h"

namespace {

using signature::test::TBytes;

struct TBenchKey {
  signature::test::TPkey Pkey;
  TBytes Sig;
  TBenchKey() {
    TBytes E(10, 0x5A);
    E[0] = 0xC3;
    E[9] = 0x01;
    Pkey = signature::test::MakeRsaKey(1024, E);
    TBytes Block(128, 0x33);
    Block[0] = 0;
    Sig = signature::test::RawPrivate(Pkey.get(), Block);
  }
  signature::TInteger Param(const char* Name) const {
    return signature::test::FromBytes(signature::test::RsaParam(Pkey.get(), Name));
  }
};
TBenchKey& Key() {
  static TBenchKey K;
  return K;
}

void RSAPublic_Ours(benchmark::State& State) {
  const signature::TInteger n = Key().Param("n"), e = Key().Param("e");
  const signature::TInteger S = signature::test::FromBytes(Key().Sig);
  for (auto _ : State) benchmark::DoNotOptimize(signature::TRSAAlgorithm::RSA(S, n, e));
}

void RSAPublic_OursByDivision(benchmark::State& State) {
  const signature::TInteger n = Key().Param("n"), e = Key().Param("e");
  const signature::TInteger S = signature::test::FromBytes(Key().Sig);
  const int Window = signature::PowModWindowSize(S.Count(), e);
  for (auto _ : State) {
    signature::TInteger A(S);
    signature::PowModDivision(A, e, n, Window);
    benchmark::DoNotOptimize(A.Limbs());
  }
}

void RSAPublic_OpenSSL(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(signature::test::RawPublic(Key().Pkey.get(), Key().Sig));
}

// Console output as usual, keeping each benchmark's CPU time: its median when repeated.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const auto& R : Runs) {
      if (R.aggregate_name.empty()) Single_[R.run_name.function_name] = R.GetAdjustedCPUTime();
      if (R.aggregate_name == "median") Median_[R.run_name.function_name] = R.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(Runs);
  }
  double TimeOf(const std::string& Name) const {
    const auto M = Median_.find(Name);
    if (M != Median_.end()) return M->second;
    const auto S = Single_.find(Name);
    return S != Single_.end() ? S->second : 0;
  }

 private:
  std::map<std::string, double> Single_, Median_;
};

}  // namespace

BENCHMARK(RSAPublic_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(RSAPublic_OursByDivision)->Unit(benchmark::kMicrosecond);
BENCHMARK(RSAPublic_OpenSSL)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const double Peer = Reporter.TimeOf("RSAPublic_OpenSSL");
  if (Peer > 0) {
    std::printf("\nCPU time ratio ours / OpenSSL (lower is better):\n");
    for (const char* Name : {"RSAPublic_Ours", "RSAPublic_OursByDivision"})
      if (Reporter.TimeOf(Name) > 0) std::printf("  %-26s %5.2fx\n", Name, Reporter.TimeOf(Name) / Peer);
  }
  benchmark::Shutdown();
  return 0;
}
