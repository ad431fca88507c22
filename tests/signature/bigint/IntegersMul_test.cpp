// Multiplication and squaring: the schoolbook path is the reference for Karatsuba at every size
// around each threshold; natively GMP checks both.
#include <gtest/gtest.h>

#include "tests/signature/bigint/BigIntTestSupport.h"

namespace signature::test {
namespace {

// Each product goes through both forms of IMul, integer by integer and integer by 64-bit value.
// They start from separate copies because IMul leaves its result in the first operand.
TEST(IntegersMul, SmallSignTable) {
  struct Case {
    std::int64_t A, B, Want;
  };
  // The sixth row keeps a magnitude of 2^63, which int64 can only hold as a negative number. The
  // seventh needs a carry between limbs: (2^32 - 1) * (2^31 - 1) = 2^63 - 2^32 - 2^31 + 1, which
  // is 0x7FFFFFFE80000001.
  const Case Cases[] = {{-3, -4, 12}, {-3, 4, -12}, {0, -9, 0}, {9, 0, 0}, {-5, -1, 5},
                        {1, INT64_MIN, INT64_MIN}, {0xFFFFFFFFll, 0x7FFFFFFFll, 0x7FFFFFFE80000001ll},
                        {-0x100000000ll, 0x7FFFFFFFll, -0x7FFFFFFF00000000ll}};
  for (const Case& C : Cases) {
    TInteger A(C.A), B(C.B), A2(C.A);
    IMul(A, B);
    IMul(A2, C.B);
    EXPECT_TRUE(IEqual(A, C.Want)) << C.A << " * " << C.B << " gave " << Hex(A);
    EXPECT_TRUE(IEqual(A2, C.Want)) << C.A << " * " << C.B << " (64-bit) gave " << Hex(A2);
    EXPECT_TRUE(IsNormal(A));
    EXPECT_TRUE(IsNormal(A2));
  }
  // The 64-bit factor has no positive counterpart in int64, so its magnitude has to be formed
  // without a signed negation. 2^63 takes two limbs, 0 and 0x80000000, hence the count of 2.
  TInteger M(1);
  IMul(M, INT64_MIN);
  EXPECT_EQ(M.Count(), 2);
  EXPECT_TRUE(M.Negative());
  // Both operands are the same object, so the product must not overwrite limbs that are still to
  // be read: -7 * -7 gives 49.
  TInteger S(-7);
  IMul(S, S);
  EXPECT_TRUE(IEqual(S, 49));
}

TEST(IntegersMul, ThresholdArguments) {
  ThresholdGuard Guard;
  try {
    IKaratsubaThresholds(7, 48);
    FAIL();
  } catch (const EHITInvalidArg& E) {
    EXPECT_STREQ(E.what(), "IKaratsubaThresholds\r\nInvalid parameter\r\n(S < 8) or (S > MaxLongSize)");
  }
  EXPECT_THROW(IKaratsubaThresholds(64, MaxLongSize + 1ll), EHITInvalidArg);
  // The two rejected calls must leave both thresholds alone. The expected 64 and 48 are the
  // start-up values, so the test also needs them to be in force when it begins.
  EXPECT_EQ(KaratsubaSqrThreshold(), 64);
  EXPECT_EQ(KaratsubaMulThreshold(), 48);
  IKaratsubaThresholds(8, 8);
  EXPECT_EQ(KaratsubaSqrThreshold(), 8);
  EXPECT_EQ(KaratsubaMulThreshold(), 8);
}

// Karatsuba against the schoolbook reference for sizes on both sides of the thresholds, at the
// start-up thresholds and at the lowest ones, balanced, unbalanced and negative.
TEST(IntegersMul, KaratsubaMatchesSchoolbookAroundThresholds) {
  ThresholdGuard Guard;
  OperandMaker Make(TestSeed());
  // The squaring threshold comes first in each pair, the multiplication threshold second. The last
  // pair is odd and has the squaring threshold below the other one.
  const std::pair<int, int> Settings[] = {{64, 48}, {8, 8}, {9, 11}};
  for (auto [S, M] : Settings) {
    IKaratsubaThresholds(S, M);
    // The range runs past 2 * M because operands of that length split into halves that reach the
    // threshold themselves, so the recursion goes a level deeper. With M = 8, N runs from 5 to 19.
    for (int N = M - 3; N <= 2 * M + 3; ++N) {
      // For N = M = 48 the partners are 48, 47, 48, 49, 145 and 17 limbs: equal, around the
      // threshold, about three times as long and about a third as long.
      for (int Other : {N, M - 1, M, M + 1, 3 * N + 1, N / 3 + 1}) {
        TInteger A, B;
        Make.Make(A, N);
        Make.Make(B, Other);
        // Every routine overwrites its first operand, so each gets its own copy. Swapped starts
        // from B, which puts the longer operand on the other side and checks that the order does
        // not matter.
        TInteger Ref(A), Fast(A), Swapped(B);
        IMulSchoolbook(Ref, B);
        IMulKaratsuba(Fast, B);
        IMulKaratsuba(Swapped, A);
        ASSERT_TRUE(IEqual(Fast, Ref)) << "thresholds " << S << "/" << M << " sizes " << N << " x " << Other;
        ASSERT_TRUE(IEqual(Swapped, Ref)) << "thresholds " << S << "/" << M << " sizes " << Other << " x " << N;
        ASSERT_TRUE(IsNormal(Fast));
      }
    }
    // Squares are governed by S, so they get their own range of lengths around it.
    for (int N = S - 3; N <= 2 * S + 3; ++N) {
      TInteger A;
      Make.Make(A, N);
      TInteger Ref(A), Fast(A);
      ISqrSchoolbook(Ref);
      ISqr(Fast);
      ASSERT_TRUE(IEqual(Fast, Ref)) << "thresholds " << S << "/" << M << " square of " << N;
      ASSERT_TRUE(IsNormal(Fast));
    }
  }
}

TEST(IntegersMul, UnbalancedAndNegativeKaratsuba) {
  OperandMaker Make(TestSeed() + 1);
  // The sizes 48 and 49 lie at and just above the start-up multiplication threshold. The product
  // is taken with IMul rather than IMulKaratsuba, so its own choice of path is tested too.
  for (auto [N, K] : {std::pair{200, 60}, std::pair{60, 200}, std::pair{1000, 48}, std::pair{49, 49}, std::pair{300, 299}}) {
    TInteger A, B;
    Make.Make(A, N);
    Make.Make(B, K);
    A.SetNegative(true);
    TInteger Ref(A), Fast(A);
    IMulSchoolbook(Ref, B);
    IMul(Fast, B);
    EXPECT_TRUE(IEqual(Fast, Ref)) << N << " x " << K;
  }
}

#if defined(SETUP_HAVE_GMP)
TEST(IntegersMul, AgreesWithGmp) {
  ThresholdGuard Guard;
  OperandMaker Make(TestSeed() + 2);
  for (int Round = 0; Round < 1500; ++Round) {
    if (Round == 750) IKaratsubaThresholds(8, 8);  // forced low thresholds for the second half
    TInteger A, B;
    // Rounds ending in 0 allow a long A and rounds ending in 1 a long B, so long operands meet
    // shorter ones on either side.
    Make.MakeEdge(A, Round % 10 == 0 ? 400 : 70);
    Make.MakeEdge(B, Round % 10 == 1 ? 400 : 70);
    // The GMP copies are taken before the operation, because A is overwritten by it.
    Mpz MA(A), MB(B), Want;
    const int Op = Make.Pick(0, 3);
    if (Op == 0) {
      IMul(A, B);
      mpz_mul(Want.get(), MA.get(), MB.get());
    } else if (Op == 1) {
      ISqr(A);
      mpz_mul(Want.get(), MA.get(), MA.get());
    } else if (Op == 2) {
      const Limb U = Make.EdgeLimb();
      AbsMulWord(A, U);
      mpz_mul_ui(Want.get(), MA.get(), U);
      if (U == 0) mpz_set_ui(Want.get(), 0);
    } else {
      // Shifting 64 random bits right by 0 to 63 places gives factors of every length and both
      // signs; a shift by 63 leaves just 0 or -1.
      const std::int64_t V = static_cast<std::int64_t>((static_cast<std::uint64_t>(Make.Rng()()) << 32) | Make.Rng()()) >> Make.Pick(0, 63);
      IMul(A, V);
      Mpz MV;
      mpz_set_si(MV.get(), V);
      mpz_mul(Want.get(), MA.get(), MV.get());
    }
    ASSERT_TRUE(SameAs(A, Want)) << "op " << Op << " round " << Round;
    ASSERT_TRUE(IsNormal(A));
  }
}
#endif

}  // namespace
}  // namespace signature::test
