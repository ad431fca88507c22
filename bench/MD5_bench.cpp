// MD5 throughput against OpenSSL's in the same run, over 1 MB and 64 MB buffers.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <vector>

#include "signature/registry/MD5.h"

namespace {

// Hashes the same repeatable buffer with the library's MD5 and with OpenSSL's, at sizes chosen by
// the Arg values below, so that the two throughputs can be compared directly.
std::vector<std::uint8_t> Buffer(std::size_t Size) {
  std::vector<std::uint8_t> B(Size);
  for (std::size_t I = 0; I < Size; ++I) B[I] = static_cast<std::uint8_t>(I * 131 + 7);
  return B;
}

void MD5_Ours(benchmark::State& State) {
  const auto Data = Buffer(static_cast<std::size_t>(State.range(0)));
  // One hash object serves all iterations, so its construction is not timed.
  signature::TMD5 Md5;
  for (auto _ : State) {
    Md5.Update(Data);
    benchmark::DoNotOptimize(Md5.Digest());
  }
  // Turns the time into bytes per second, which makes the two buffer sizes comparable.
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * State.range(0));
}

void MD5_OpenSSL(benchmark::State& State) {
  const auto Data = Buffer(static_cast<std::size_t>(State.range(0)));
  unsigned char Out[EVP_MAX_MD_SIZE];
  unsigned int Len = 0;
  for (auto _ : State) {
    EVP_Digest(Data.data(), Data.size(), Out, &Len, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(Out);
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * State.range(0));
}

}  // namespace

// Both registrations must list the same sizes, or a result would have no counterpart.
BENCHMARK(MD5_Ours)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(MD5_OpenSSL)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
