// Throughput of the cipher library's AES-256, DES, triple DES and RC4 against OpenSSL's, over 1 MB
// in ECB (block ciphers) or stream form, in the same run; the ratios are printed at the end.
// For a like-with-like AES figure run once with OpenSSL's hardware AES path turned off:
//   OPENSSL_ia32cap="~0x200000200000000" ciphers_bench
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "signature/cipher/AES.h"
#include "signature/cipher/Cipher.h"
#include "signature/cipher/CipherRegistration.h"
#include "signature/registry/Keys.h"

namespace {

using namespace signature;

// Times bulk encryption by the cipher library and by OpenSSL on identical keys and input, then
// prints how their speeds compare. Each table entry is registered as an "ours/" and an "openssl/"
// benchmark under the same suffix. The reporter stores each run's throughput by name, and main
// pairs the two names after the runs. Providers and ciphers are registered before any benchmark
// body looks one up.
constexpr std::size_t kSize = 1 << 20;

struct Algorithm {
  const char* Ours;
  const char* OpenSSL;
  std::size_t KeyLength;
};

const Algorithm kAlgorithms[] = {
    {"AES", "AES-256-ECB", 32},
    {"DES", "DES-ECB", 8},
    {"DES-EDE3", "DES-EDE3-ECB", 24},
    {"RC4", "RC4", 16},
};

// Repeatable filler for keys and input: 131 is odd, so the bytes run through all 256 values before
// repeating (7, 138, 13, ...).
std::vector<std::uint8_t> Pattern(std::size_t N) {
  std::vector<std::uint8_t> V(N);
  for (std::size_t i = 0; i < N; ++i) V[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return V;
}

void Ours(benchmark::State& State, const Algorithm& A) {
  const auto KeyBytes = Pattern(A.KeyLength);
  const TRawSecretKey Key("RAW", KeyBytes, 0, KeyBytes.size());
  auto Cipher = TCipher::GetInstance(A.Ours, TCipher::GetProvider());
  // The key is set up once, outside the timed loop, so only bulk encryption is measured.
  Cipher->InitEncrypt(&Key);
  const auto In = Pattern(kSize);
  std::vector<std::uint8_t> Out(kSize);
  for (auto _ : State) {
    benchmark::DoNotOptimize(Cipher->Update(In, 0, static_cast<std::int32_t>(kSize), Out));
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * kSize));
}

void Peer(benchmark::State& State, const Algorithm& A) {
  const auto KeyBytes = Pattern(A.KeyLength);
  EVP_CIPHER* Cipher = EVP_CIPHER_fetch(nullptr, A.OpenSSL, nullptr);
  EVP_CIPHER_CTX* Ctx = EVP_CIPHER_CTX_new();
  // Initialised in two steps: the cipher first, then its key length, and the key last, because the
  // length must be settled before the key is taken.
  EVP_EncryptInit_ex2(Ctx, Cipher, nullptr, nullptr, nullptr);
  EVP_CIPHER_CTX_set_key_length(Ctx, static_cast<int>(A.KeyLength));
  EVP_EncryptInit_ex2(Ctx, nullptr, KeyBytes.data(), nullptr, nullptr);
  // No padding is needed, since 1 MB is a whole number of 8-byte and 16-byte blocks.
  EVP_CIPHER_CTX_set_padding(Ctx, 0);
  const auto In = Pattern(kSize);
  std::vector<std::uint8_t> Out(kSize);
  for (auto _ : State) {
    int N = 0;
    EVP_EncryptUpdate(Ctx, Out.data(), &N, In.data(), static_cast<int>(kSize));
    benchmark::DoNotOptimize(N);
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * kSize));
  EVP_CIPHER_CTX_free(Ctx);
  EVP_CIPHER_free(Cipher);
}

// Console output as usual, keeping each run's throughput for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Rate;
  void ReportRuns(const std::vector<Run>& Runs) override {
    // SetBytesProcessed creates this counter, and at() throws without it, so each benchmark here
    // must call it.
    for (const auto& R : Runs) Rate[R.benchmark_name()] = R.counters.at("bytes_per_second");
    ConsoleReporter::ReportRuns(Runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // DES and RC4 live in the legacy provider. Loading a provider explicitly stops the automatic
  // fallback to the default one, so that is loaded too.
  OSSL_PROVIDER_load(nullptr, "legacy");
  OSSL_PROVIDER_load(nullptr, "default");
  RegisterCryptixCiphers();
  RegisterAESCipher();
  for (const auto& A : kAlgorithms) {
    benchmark::RegisterBenchmark((std::string("ours/") + A.Ours).c_str(), Ours, A);
    benchmark::RegisterBenchmark((std::string("openssl/") + A.Ours).c_str(), Peer, A);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const char* Cap = std::getenv("OPENSSL_ia32cap");
  std::printf("\nThroughput ratio ours / OpenSSL (OPENSSL_ia32cap=%s):\n", Cap ? Cap : "(unset)");
  for (const auto& A : kAlgorithms) {
    const std::string Name = A.Ours;
    const double O = Reporter.Rate["ours/" + Name], P = Reporter.Rate["openssl/" + Name];
    // A peer left out by a filter reads as 0 and its line is skipped, which avoids dividing by
    // zero. Rates of 200e6 and 400e6 print 0.50x.
    if (P > 0) std::printf("  %-9s %.2fx  (%.0f vs %.0f MB/s)\n", A.Ours, O / P, O / 1e6, P / 1e6);
  }
  benchmark::Shutdown();
  return 0;
}
