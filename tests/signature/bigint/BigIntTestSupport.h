// Helpers of the big-integer tests: the normal-form check, integers from hex texts, operands
// biased to limb edges from a seeded generator, and (natively) conversion to and from GMP.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "signature/bigint/Integers.h"
#include "signature/bigint/IntegersCore.h"

#if defined(SETUP_HAVE_GMP)
#include <gmp.h>
#endif

namespace signature::test {

// Every invariant of the normal form, reported with the integer's fields.
inline ::testing::AssertionResult IsNormal(const TInteger& A) {
  auto Fail = [&](const char* Why) {
    return ::testing::AssertionFailure() << Why << " (Count " << A.Count() << ", Capacity " << A.Capacity() << ")";
  };
  if (A.Capacity() < 0 || A.Capacity() % 8 != 0 || A.Capacity() > MaxLongSize) return Fail("bad capacity");
  if ((A.Capacity() == 0) != (A.Limbs() == nullptr)) return Fail("array and capacity disagree");
  if (A.Count() < 0 || A.Count() > A.Capacity()) return Fail("count outside capacity");
  if (A.Count() > 0 && A.Limbs()[A.Count() - 1] == 0) return Fail("top limb zero");
  for (std::int32_t I = A.Count(); I < A.Capacity(); ++I)
    if (A.Limbs()[I] != 0) return Fail("limb above count not zero");
  if (A.Count() == 0 && A.Negative()) return Fail("negative zero");
  return ::testing::AssertionSuccess();
}

// Puts the start-up Karatsuba thresholds back when a test that changed them ends.
struct ThresholdGuard {
  ~ThresholdGuard() { IKaratsubaThresholds(64, 48); }
};

// "-1f00..." style hex text, optional sign, no prefix.
inline void SetHex(TInteger& A, const std::string& Text) {
  const bool Neg = !Text.empty() && Text[0] == '-';
  const std::string Digits = Text.substr(Neg ? 1 : 0);
  A.Clear();
  for (std::size_t I = 0; I < Digits.size(); ++I) {
    const char C = Digits[Digits.size() - 1 - I];
    const unsigned V = C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10;
    for (unsigned B = 0; B < 4; ++B)
      if ((V >> B) & 1) A.SetBit(static_cast<std::uint32_t>(4 * I + B), true);
  }
  A.SetNegative(Neg);
}

inline std::string Hex(const TInteger& A) {
  // Appended, not inserted: GCC 12 warns falsely (-Wrestrict) on inserting at the front.
  std::string Text = A.Negative() ? "-" : "";
  Text.append(IStr(A, 16, 0, false, false));
  return Text;
}

// The seed of the random tests: SETUP_TEST_SEED when set, else from the clock; printed.
inline std::uint32_t TestSeed() {
  static const std::uint32_t Seed = [] {
    const char* Env = std::getenv("SETUP_TEST_SEED");
    const std::uint32_t S = Env ? static_cast<std::uint32_t>(std::strtoul(Env, nullptr, 10)) : std::random_device{}();
    std::printf("random seed %u (set SETUP_TEST_SEED to repeat)\n", S);
    return S;
  }();
  return Seed;
}

// Operands biased to the edges of the limb arithmetic: all-ones limbs, single limbs, counts
// around multiples of 8, runs of zero limbs, and random signs.
class OperandMaker {
 public:
  explicit OperandMaker(std::uint32_t Seed) : Rng_(Seed) {}

  std::int32_t Pick(std::int32_t Lo, std::int32_t Hi) { return std::uniform_int_distribution<std::int32_t>(Lo, Hi)(Rng_); }

  std::int32_t EdgeCount(std::int32_t Max) {
    static const std::int32_t Edges[] = {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33};
    if (Pick(0, 2) == 0) return Pick(0, Max);
    const std::int32_t E = Edges[Pick(0, sizeof Edges / sizeof Edges[0] - 1)];
    return E > Max ? Max : E;
  }

  Limb EdgeLimb() {
    switch (Pick(0, 7)) {
      case 0: return 0xFFFFFFFFu;
      case 1: return 0;
      case 2: return 1;
      case 3: return 0x80000000u;
      case 4: return 0x7FFFFFFFu;
      default: return static_cast<Limb>(Rng_());
    }
  }

  // A value of exactly N limbs (top limb non-zero) with the given sign choice.
  void Make(TInteger& A, std::int32_t N, bool AllowNegative = true) {
    A.Clear();
    if (N == 0) return;
    const int Style = Pick(0, 3);
    A.SetSize(N, false);
    Limb* L = IntegerAccess::L(A);
    for (std::int32_t I = 0; I < N; ++I)
      L[I] = Style == 0 ? 0xFFFFFFFFu : Style == 1 ? static_cast<Limb>(Rng_()) : EdgeLimb();
    if (L[N - 1] == 0) L[N - 1] = 1 + static_cast<Limb>(Rng_() % 0xFFFFFFFEu);
    A.Normalize();
    A.SetNegative(AllowNegative && Pick(0, 1) == 1);
  }

  void MakeEdge(TInteger& A, std::int32_t MaxLimbs, bool AllowNegative = true) {
    Make(A, EdgeCount(MaxLimbs), AllowNegative);
  }

  std::mt19937& Rng() { return Rng_; }

 private:
  std::mt19937 Rng_;
};

#if defined(SETUP_HAVE_GMP)
// An mpz_t owned for the test's scope.
class Mpz {
 public:
  Mpz() { mpz_init(V_); }
  explicit Mpz(const TInteger& A) : Mpz() { Set(A); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  ~Mpz() { mpz_clear(V_); }
  mpz_ptr get() { return V_; }
  mpz_srcptr get() const { return V_; }
  void Set(const TInteger& A) {
    mpz_import(V_, static_cast<std::size_t>(A.Count()), -1, sizeof(Limb), 0, 0, A.Limbs());
    if (A.Negative()) mpz_neg(V_, V_);
  }

 private:
  mpz_t V_;
};

// Equality of an integer and a GMP value, both printed in hex on failure.
inline ::testing::AssertionResult SameAs(const TInteger& A, const Mpz& M) {
  Mpz Got(A);
  if (mpz_cmp(Got.get(), M.get()) == 0) return ::testing::AssertionSuccess();
  char* Want = mpz_get_str(nullptr, 16, M.get());
  auto R = ::testing::AssertionFailure() << "got " << Hex(A) << ", want " << Want;
  std::free(Want);
  return R;
}
#endif

}  // namespace signature::test
