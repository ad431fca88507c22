/*
 * Checks the small-prime table, the search for the next prime and the strong probable-prime test,
 * first against fixed answers and then, where GMP is installed, against GMP on random numbers.
 * IMakePrime replaces its argument by the result, so the random tests save the start value in GMP
 * form before the call. Values cross between TInteger, 64-bit integers and GMP as big-endian
 * bytes. The random tests draw from one shared generator, so repeating a failure takes the same
 * seed and the same tests run in the same order.
 */
#include "signature/bigint/Primes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/signature/bigint/BigIntTestSupport.h"

#ifdef SETUP_HAVE_GMP
#include <gmp.h>
#endif

namespace signature {
namespace {

using Bases = std::vector<std::uint8_t>;

void SetIntegerFromBigEndian(TInteger& X, const std::vector<std::uint8_t>& Be) {
  // SetDigits wants the least significant byte first, so the bytes are reversed.
  const std::vector<std::uint8_t> Le(Be.rbegin(), Be.rend());
  X.SetDigits(Le.data(), static_cast<std::uint32_t>(Le.size()));
}

std::vector<std::uint8_t> IntegerToBigEndian(const TInteger& X, std::size_t Length) {
  std::vector<std::uint8_t> Be(Length);
  // Filling runs from the low end. A number shorter than Length gets leading zeros, so 0x1234 in 4
  // bytes is 00 00 12 34; a longer one loses its high bytes, and the sign is not carried over.
  for (std::size_t i = 0; i < Length; ++i) Be[Length - 1 - i] = X.Byte(static_cast<std::uint32_t>(i));
  return Be;
}

TInteger FromU64(std::uint64_t V) {
  std::vector<std::uint8_t> Be(8);
  for (int i = 0; i < 8; ++i) Be[7 - i] = static_cast<std::uint8_t>(V >> (8 * i));
  TInteger X;
  SetIntegerFromBigEndian(X, Be);
  return X;
}

std::uint64_t ToU64(const TInteger& X) {
  const auto Be = IntegerToBigEndian(X, 8);
  std::uint64_t V = 0;
  for (std::uint8_t B : Be) V = (V << 8) | B;
  return V;
}

// Only EHITInvalidArg turns into text; an exception of another type escapes and fails the test
// that called this.
std::string InvalidArgOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const EHITInvalidArg& E) {
    return E.what();
  }
  return "(no error)";
}

TEST(Primes, SmallPrimesTable) {
  EXPECT_EQ(SmallPrimes.front(), 2u);
  EXPECT_EQ(SmallPrimes[1], 3u);
  // The table starts with 2 at index 0, so index 1899 is also the number of odd primes up to this
  // one.
  EXPECT_EQ(SmallPrimes[1899], 16381u) << "the last odd prime below 2^14";
  EXPECT_EQ(SmallPrimes[1900], 16411u);
  EXPECT_EQ(SmallPrimes.back(), 32749u);
  for (std::size_t i = 1; i < SmallPrimes.size(); ++i) ASSERT_LT(SmallPrimes[i - 1], SmallPrimes[i]);
}

TEST(Primes, NextPrimeIsStrictlyAbove) {
  struct Case {
    std::uint64_t Start, Expected;
    std::uint8_t Residue, Modulus;
  };
  // A modulus of 0 means no residue condition. 65537 is itself prime, yet the search must move on
  // to 65539; with residue 1 modulo 4 it must also pass 65539, which is 3 modulo 4, and stop at
  // 65557. The last row carries from one limb into a second.
  const Case Cases[] = {
      {65537, 65539, 0, 0},    {32768, 32771, 0, 0},   {65536, 65537, 0, 0},
      {1000000, 1000003, 0, 0}, {65537, 65557, 1, 4},  {65537, 65539, 3, 4},
      {0xFFFFFFFFull, 0x10000000Full, 0, 0},
  };
  for (const auto& C : Cases) {
    TInteger P = FromU64(C.Start);
    IMakePrime(P, Bases{2, 3}, C.Residue, C.Modulus);
    EXPECT_EQ(ToU64(P), C.Expected) << C.Start << " residue " << int(C.Residue) << " mod " << int(C.Modulus);
  }
}

TEST(Primes, ArgumentErrorsInTheirOrder) {
  struct Case {
    std::int64_t Start;
    Bases B;
    std::uint8_t Residue, Modulus;
    const char* Reason;
  };
  // Several rows break more than one rule, and the expected text shows which check comes first:
  // -65537 with no bases reports the number, and an empty base list with residue 0 modulo 3
  // reports the bases. 32767 has 15 bits, one too few. Residue 2 modulo 4 holds only even numbers,
  // and residue 4 is not below its modulus.
  const Case Cases[] = {
      {32767, {2, 3}, 0, 0, "(P < 0) or (P.BitSize < 16)"},
      {-65537, {}, 0, 0, "(P < 0) or (P.BitSize < 16)"},
      {65537, {}, 0, 3, "Length(Bases) = 0"},
      {65537, {1}, 0, 3, "Bases[0] < 2"},
      {65537, {3, 2}, 0, 3, "Bases[i] >= Bases[i+1]"},
      {65537, {2, 2}, 0, 3, "Bases[i] >= Bases[i+1]"},
      {65537, {2, 3}, 0, 3, "No prime can be congruent to Residue mod Modulus"},
      {65537, {2, 3}, 4, 4, "No prime can be congruent to Residue mod Modulus"},
      {65537, {2, 3}, 2, 4, "No prime can be congruent to Residue mod Modulus"},
  };
  for (const auto& C : Cases) {
    TInteger P(C.Start);
    const std::string Text = InvalidArgOf([&] { IMakePrime(P, C.B, C.Residue, C.Modulus); });
    EXPECT_NE(Text.find("IMakePrime"), std::string::npos) << Text;
    EXPECT_NE(Text.find(C.Reason), std::string::npos) << Text << " / " << C.Reason;
    // All arguments are checked before P is touched, so a refused call leaves it as it was.
    EXPECT_TRUE(IEqual(P, TInteger(C.Start))) << "P unchanged";
  }
}

TEST(Primes, StrongProbablePrimeTest) {
  // 2046 = 2 * 1023, and 2^11 = 2048 is 1 modulo 2047. As 1023 = 11 * 93, 2^1023 is 1 as well, and
  // the composite passes.
  EXPECT_TRUE(ISPRP(TInteger(2047), 2)) << "2047 = 23 * 89 is a strong pseudoprime to base 2";
  EXPECT_FALSE(ISPRP(TInteger(2047), 3));
  EXPECT_TRUE(ISPRP(TInteger(1373653), 2));
  EXPECT_TRUE(ISPRP(TInteger(1373653), 3)) << "strong pseudoprime to bases 2 and 3";
  EXPECT_FALSE(ISPRP(TInteger(1373653), 5));
  EXPECT_TRUE(ISPRP(TInteger(65537), 2));
  EXPECT_FALSE(ISPRP(TInteger(65535), 2));
}

#ifdef SETUP_HAVE_GMP
// GMP integers from and to ours through their big-endian bytes.
struct Mpz {
  mpz_t V;
  Mpz() { mpz_init(V); }
  ~Mpz() { mpz_clear(V); }
  // An mpz_t holds a pointer to its limbs, so a member-wise copy would have both destructors clear
  // the same storage.
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
};

void ToMpz(const TInteger& X, Mpz& Out) {
  // Only the magnitude is carried over. Zero has a ByteSize of 0 and imports as an empty run,
  // which gives zero.
  const auto Be = IntegerToBigEndian(X, static_cast<std::size_t>(X.ByteSize()));
  mpz_import(Out.V, Be.size(), 1, 1, 1, 0, Be.data());
}

// A generator seeded from the printed test seed (SETUP_TEST_SEED repeats a run).
std::mt19937& Rng() {
  static std::mt19937 Gen(test::TestSeed());
  return Gen;
}

TInteger RandomInteger(std::size_t Bits) {
  std::vector<std::uint8_t> Bytes((Bits + 7) / 8);
  for (auto& B : Bytes) B = static_cast<std::uint8_t>(Rng()());
  // Together with the next line this makes the number exactly Bits long. For 18 bits there are 3
  // bytes: the top one is masked with 0x03 and then gets bit (18 - 1) % 8 = 1 set. Bits must be at
  // least 1.
  if (Bits % 8) Bytes[0] &= static_cast<std::uint8_t>((1u << (Bits % 8)) - 1);
  Bytes[0] |= static_cast<std::uint8_t>(1u << ((Bits - 1) % 8));
  TInteger X;
  SetIntegerFromBigEndian(X, Bytes);
  return X;
}

// The strong probable-prime test to base A computed with GMP.
bool GmpSprp(const Mpz& N, unsigned A) {
  Mpz M, D, Y, Base;
  mpz_sub_ui(M.V, N.V, 1);
  // Writes N - 1 as D * 2^S with D odd; N has to be odd and above 1 for this.
  const mp_bitcnt_t S = mpz_scan1(M.V, 0);
  mpz_tdiv_q_2exp(D.V, M.V, S);
  mpz_set_ui(Base.V, A);
  mpz_powm(Y.V, Base.V, D.V, N.V);
  if (mpz_cmp_ui(Y.V, 1) == 0 || mpz_cmp(Y.V, M.V) == 0) return true;
  // N passes if A^D is 1 or -1, or if one of the next S - 1 squarings gives -1. M holds N - 1,
  // which stands for -1 modulo N.
  for (mp_bitcnt_t i = 1; i < S; ++i) {
    mpz_powm_ui(Y.V, Y.V, 2, N.V);
    if (mpz_cmp(Y.V, M.V) == 0) return true;
  }
  return false;
}

TEST(Primes, StrongProbablePrimeTestAgreesWithGmp) {
  for (int Round = 0; Round < 400; ++Round) {
    const std::size_t Bits = 16 + Rng()() % 300;
    TInteger N = RandomInteger(Bits);
    // An even number has a clear low bit, so adding one makes it odd without changing its length.
    if (!N.Odd()) IInc(N);
    Mpz G;
    ToMpz(N, G);
    // Odd numbers with a small factor of two in N - 1 and larger ones alike; primes now and then.
    if (Round % 4 == 0) mpz_nextprime(G.V, G.V);
    TInteger Candidate;
    std::vector<std::uint8_t> Be((mpz_sizeinbase(G.V, 2) + 7) / 8);
    mpz_export(Be.data(), nullptr, 1, 1, 1, 0, G.V);
    SetIntegerFromBigEndian(Candidate, Be);
    for (unsigned A : {2u, 3u, 5u, 7u, 251u}) ASSERT_EQ(ISPRP(Candidate, static_cast<std::uint8_t>(A)), GmpSprp(G, A)) << Bits << " base " << A;
  }
}

TEST(Primes, NextPrimeAgreesWithGmp) {
  for (int Round = 0; Round < 60; ++Round) {
    // The first ten rounds take 16, 20 and so on up to 52 bits, where primes are dense and close
    // to the lower limit of 16 bits; later ones take 64 to 763 bits.
    const std::size_t Bits = Round < 10 ? 16 + Round * 4 : 64 + Rng()() % 700;
    TInteger P = RandomInteger(Bits);
    Mpz Start, Expected, Got;
    ToMpz(P, Start);
    IMakePrime(P, Bases{2, 3}, 0, 0);
    ToMpz(P, Got);
    mpz_nextprime(Expected.V, Start.V);
    ASSERT_EQ(mpz_cmp(Got.V, Expected.V), 0) << Bits << " bits";
  }
}

TEST(Primes, ResidueClassIsKeptAndNoPrimeOfItIsSkipped) {
  struct Case {
    std::uint8_t Residue, Modulus;
  };
  // Each residue shares no factor with its modulus, as the search demands: 231 = 3 * 7 * 11 and
  // 100 has none of these.
  for (const Case C : {Case{1, 4}, Case{3, 4}, Case{1, 3}, Case{2, 3}, Case{5, 6}, Case{7, 10}, Case{100, 231}}) {
    TInteger P = RandomInteger(96);
    Mpz Start, Got, Walk;
    ToMpz(P, Start);
    IMakePrime(P, Bases{2, 3, 5}, C.Residue, C.Modulus);
    ToMpz(P, Got);
    ASSERT_EQ(mpz_fdiv_ui(Got.V, C.Modulus), C.Residue);
    ASSERT_GT(mpz_probab_prime_p(Got.V, 30), 0);
    ASSERT_GT(mpz_cmp(Got.V, Start.V), 0);
    // Every number of the class between the start and the result is composite.
    mpz_add_ui(Walk.V, Start.V, 1);
    // The walk leaves out both ends: the start, because the result must lie strictly above it, and
    // the result, because it is prime.
    for (; mpz_cmp(Walk.V, Got.V) < 0; mpz_add_ui(Walk.V, Walk.V, 1)) {
      if (mpz_fdiv_ui(Walk.V, C.Modulus) == C.Residue) {
        ASSERT_EQ(mpz_probab_prime_p(Walk.V, 30), 0);
      }
    }
  }
}
#endif

}  // namespace
}  // namespace signature
