#include "signature/bigint/Primes.h"

#include <vector>

namespace signature {

namespace {

// The primes below 2^15 by the sieve of Eratosthenes, at compile time.
constexpr std::array<std::uint32_t, 3512> MakeSmallPrimes() {
  std::array<bool, 32768> Composite{};
  std::array<std::uint32_t, 3512> Out{};
  std::size_t N = 0;
  for (std::uint32_t i = 2; i < 32768; ++i) {
    if (Composite[i]) continue;
    Out[N++] = i;
    for (std::uint32_t j = i * i; j < 32768; j += i) Composite[j] = true;
  }
  return Out;
}

// Sieve sizes: the odd primes below 2^14 for start values under 48 bits, all odd primes below 2^15
// otherwise.
constexpr std::size_t kSmallSieve = 1899;
constexpr std::size_t kFullSieve = 3511;

// The offset is re-based before adding a step (at most 510) could carry it past 32 bits.
constexpr std::uint32_t kRefresh = 0xFFFFFE01u;

}  // namespace

const std::array<std::uint32_t, 3512> SmallPrimes = MakeSmallPrimes();

bool ISPRP(const TInteger& N, std::uint8_t Base) {
  // Miller-Rabin (Knuth vol. 2, 4.5.4 Algorithm P): N - 1 = m * 2^s with m odd; y = a^m mod N.
  TInteger M(N);
  IDec(M);
  std::int32_t S = M.LowestBit();
  TInteger Y(static_cast<std::int64_t>(Base));
  for (std::int32_t i = M.BitSize() - 2; i >= S; --i) {
    ISqr(Y);
    IMod(Y, N);
    // The product by the small base is left unreduced until the next squaring.
    if (M.Bit(i)) IMul(Y, static_cast<std::int64_t>(Base));
  }
  IMod(Y, N);
  if (Y.IsOne() || IEqual(Y, M)) return true;
  if (S <= 1) return false;
  for (;;) {
    ISqr(Y);
    IMod(Y, N);
    if (IEqual(Y, M)) return true;
    if (--S == 1) return false;
    if (Y.IsOne()) return false;
  }
}

void INextPrime(TInteger& P, std::span<const std::uint8_t> Bases, std::uint8_t Residue, std::uint8_t Modulus) {
  const std::size_t SieveSize = P.BitSize() < 48 ? kSmallSieve : kFullSieve;
  const std::uint32_t* Sieve = SmallPrimes.data() + 1;  // the odd primes
  // The first candidate lies above P and is odd.
  if (P.Odd()) {
    IAdd(P, 2);
  } else {
    P.SetOdd(true);
  }
  std::uint32_t Step = 2;
  if (Residue != 0) {
    Step = (Modulus % 2 == 0) ? Modulus : 2u * Modulus;
    // Forward to the first member of the class: (Residue - r) mod Modulus, so that no member
    // above the start is passed over.
    const std::int64_t R = IMod(P, static_cast<std::int64_t>(Modulus));
    if (R != Residue) {
      IAdd(P, (Residue - R + Modulus) % Modulus);
      if (!P.Odd()) IAdd(P, static_cast<std::int64_t>(Modulus));
    }
  }
  std::vector<std::uint32_t> Remainders(SieveSize);
  std::uint32_t Offset = kRefresh;
  std::uint32_t Distance = 0;
  for (;;) {
    if (Offset >= kRefresh) {
      IAdd(P, static_cast<std::int64_t>(Distance));
      Distance = 0;
      Offset = 0;
      for (std::size_t i = 0; i < SieveSize; ++i)
        Remainders[i] = static_cast<std::uint32_t>(IMod(P, static_cast<std::int64_t>(Sieve[i])));
    }
    bool Divisible = false;
    for (std::size_t i = 0; i < SieveSize && !Divisible; ++i)
      Divisible = (std::uint64_t{Remainders[i]} + Offset) % Sieve[i] == 0;
    if (!Divisible) {
      IAdd(P, static_cast<std::int64_t>(Distance));
      Distance = 0;
      bool Passed = true;
      for (std::uint8_t Base : Bases) {
        if (!ISPRP(P, Base)) {
          Passed = false;
          break;
        }
      }
      if (Passed) return;
    }
    Distance += Step;
    Offset += Step;
  }
}

void IMakePrime(TInteger& P, std::span<const std::uint8_t> Bases, std::uint8_t Residue, std::uint8_t Modulus) {
  auto Fail = [](const char* Reason) { RaiseInvalidArg("IMakePrime", Reason); };
  if (P.Negative() || P.BitSize() < 16) Fail("(P < 0) or (P.BitSize < 16)");
  if (Bases.empty()) Fail("Length(Bases) = 0");
  if (Bases[0] < 2) Fail("Bases[0] < 2");
  for (std::size_t i = 0; i + 1 < Bases.size(); ++i)
    if (Bases[i] >= Bases[i + 1]) Fail("Bases[i] >= Bases[i+1]");
  if ((Residue != 0 || Modulus != 0) && (Residue >= Modulus || WordGcd(Residue, Modulus) != 1))
    Fail("No prime can be congruent to Residue mod Modulus");
  HITCheckPoll();
  INextPrime(P, Bases, Residue, Modulus);
}

}  // namespace signature
