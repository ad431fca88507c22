// The signature check of the resource library in the Win32 build, run under Wine: the whole
// VerifyFileSignature of CustomRes.dll with the key material the build embeds, and its RSA public
// operation alone, in Montgomery form (as IPowMod takes it) and by division after every product.
// Google Benchmark is not built for Win32, so the program times its own rounds with the steady
// clock, interleaving the cases, and prints the median and the fastest round of each.
//   signature_check_bench.exe CustomRes.dll [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "signature/CustomResKey.h"
#include "signature/bigint/IntegersCore.h"
#include "signature/cipher/CryptixStartup.h"
#include "signature/rsa/FileSignature.h"
#include "signature/rsa/RSAKeys.h"
#include "signature/rsa/RSARegistration.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TCase {
  const char* Name;
  std::function<void()> Run;
};

// Times Reps calls of Run and returns microseconds per call.
double TimeOf(const std::function<void()>& Run, int Reps) {
  const auto Start = Clock::now();
  for (int I = 0; I < Reps; ++I) Run();
  return std::chrono::duration<double, std::micro>(Clock::now() - Start).count() / Reps;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: signature_check_bench CustomRes.dll [rounds]\n");
    return 2;
  }
  const std::string File = argv[1];
  const int Rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
  signature::RegisterCryptixAlgorithms();
  signature::RegisterRSAAlgorithms();
  if (!signature::VerifyFileSignature(signature::kCustomResKeyBlob, signature::kCustomResSignature, File)) {
    std::fprintf(stderr, "%s does not verify\n", File.c_str());
    return 1;
  }
  const auto Key = signature::TBaseRSAPublicKey::CreateFromBlob(signature::kCustomResKeyBlob);
  const signature::TInteger& n = Key->GetN();
  const signature::TInteger& e = Key->GetE();
  signature::TInteger S(0);
  signature::SetIntegerFromBigEndian(S, signature::kCustomResSignature);
  const int Window = signature::PowModWindowSize(S.Count(), e);

  const auto Verify = [&] {
    if (!signature::VerifyFileSignature(signature::kCustomResKeyBlob, signature::kCustomResSignature, File))
      std::abort();
  };
  const auto Montgomery = [&] {
    signature::TInteger A(S);
    signature::IPowMod(A, e, n);
  };
  const auto Division = [&] {
    signature::TInteger A(S);
    signature::PowModDivision(A, e, n, Window);
  };
  const TCase Cases[] = {{"VerifyFileSignature(CustomRes.dll)", Verify},
                         {"RSA public, Montgomery form", Montgomery},
                         {"RSA public, by division", Division}};
  std::vector<std::vector<double>> Micros(std::size(Cases));  // per operation, one entry per round
  for (const TCase& C : Cases) TimeOf(C.Run, 20);             // warm-up
  for (int R = 0; R < Rounds; ++R)
    for (std::size_t I = 0; I < std::size(Cases); ++I) Micros[I].push_back(TimeOf(Cases[I].Run, 50));

  std::printf("%d rounds of 50 operations, microseconds per operation:\n", Rounds);
  for (std::size_t I = 0; I < std::size(Cases); ++I) {
    std::sort(Micros[I].begin(), Micros[I].end());
    std::printf("  %-36s median %8.1f   fastest %8.1f\n", Cases[I].Name, Micros[I][Micros[I].size() / 2],
                Micros[I].front());
  }
  return 0;
}
