// The RSA public operation of the signature check, a 1024-bit modulus and an 80-bit exponent,
// against OpenSSL's raw public operation on the same key in the same run.
#include <benchmark/benchmark.h>

#include "signature/rsa/RSAAlgorithm.h"
#include "tests/signature/rsa/OpenSslOracle.h"
#include "tests/signature/rsa/RSATestKeys.h"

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
};
TBenchKey& Key() {
  static TBenchKey K;
  return K;
}

void RSAPublic_Ours(benchmark::State& State) {
  using signature::test::FromBytes;
  const signature::TInteger n = FromBytes(signature::test::RsaParam(Key().Pkey.get(), "n"));
  const signature::TInteger e = FromBytes(signature::test::RsaParam(Key().Pkey.get(), "e"));
  const signature::TInteger S = FromBytes(Key().Sig);
  for (auto _ : State) benchmark::DoNotOptimize(signature::TRSAAlgorithm::RSA(S, n, e));
}

void RSAPublic_OpenSSL(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(signature::test::RawPublic(Key().Pkey.get(), Key().Sig));
}

}  // namespace

BENCHMARK(RSAPublic_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(RSAPublic_OpenSSL)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
