// Modular inverse and the Lehmer step: tables, identities, and natively GMP as the oracle.
#include <gtest/gtest.h>

#include "tests/signature/bigint/BigIntTestSupport.h"

namespace signature::test {
namespace {

// IInvMod replaces A with its inverse modulo B, between 1 and B - 1, or returns false and leaves
// zero when they share a factor. For example 3 * 5 = 15 = 2 * 7 + 1, and -3 is first 4 modulo 7,
// whose inverse is 2.
TEST(IntegersGcd, InverseTable) {
  struct Case {
    std::int64_t A, B;
    bool Exists;
    std::int64_t Want;
  };
  // A Want of 0 on a row with an inverse means "check by multiplying back"; 0 itself can't be an
  // inverse.
  const Case Cases[] = {{3, 7, true, 5},  {2, 9, true, 5},   {-3, 7, true, 2}, {2, 8, false, 0}, {6, 9, false, 0},
                        {1, 5, true, 1},  {10, 5, false, 0}, {-1, 5, true, 4}, {2, 2, false, 0}, {5, 2, true, 1},
                        {0x123456789ll, 0x7FFFFFFFFFFFFFE7ll, true, 0}};
  for (const Case& C : Cases) {
    TInteger A(C.A), B(C.B);
    EXPECT_EQ(IInvMod(A, B), C.Exists) << C.A << " mod " << C.B;
    EXPECT_TRUE(IsNormal(A));
    if (!C.Exists) {
      EXPECT_EQ(A.Count(), 0);
    } else if (C.Want != 0) {
      EXPECT_TRUE(IEqual(A, C.Want)) << C.A << " mod " << C.B << " gave " << Hex(A);
    } else {
      TInteger P(C.A);
      IMul(P, A);
      IMod(P, B);
      EXPECT_TRUE(P.IsOne()) << C.A << " * inverse mod " << C.B << " = " << Hex(P);
    }
  }
}

TEST(IntegersGcd, InverseErrors) {
  TInteger A(3), One(1), Minus(-7);
  try {
    IInvMod(A, One);
    FAIL();
  } catch (const EHITInvalidArg& E) {
    EXPECT_STREQ(E.what(), "IInvMod\r\nInvalid parameter\r\nB < 2");
  }
  EXPECT_THROW(IInvMod(A, Minus), EHITInvalidArg);
  // 3 would be a valid modulus, so this refusal is for the shared object alone.
  EXPECT_THROW(IInvMod(A, A), EHITDuplicatePtr);
}

TEST(IntegersGcd, TopBitsAndLehmerCofactors) {
  TInteger A;
  SetHex(A, "123456789abcdef0123");  // 73 bits: the top 63 are the value shifted right by 10
  // Longer values lose their low bits, while the short ones below come back unshifted and without
  // their sign.
  EXPECT_EQ(TopBits63(A), 0x48D159E26AF37BC0ull);
  SetHex(A, "ffffffffffffffff");
  EXPECT_EQ(TopBits63(A), 0x7fffffffffffffffull);
  EXPECT_EQ(TopBits63(TInteger(-5)), 5u);
  EXPECT_EQ(TopBits63(TInteger()), 0u);
  EXPECT_EQ(MulSub64(3, 4, 20), 8);

  // The cofactors give two consecutive remainders: A*X + B*Y and C*X + D*Y both lie in [0, Y].
  OperandMaker Make(TestSeed() + 5);
  int Taken = 0;
  for (int Round = 0; Round < 500; ++Round) {
    TInteger X, Y;
    Make.Make(X, Make.Pick(1, 12), false);
    Make.Make(Y, Make.Pick(1, X.Count()), false);
    // The step expects the larger value first, and equal limb counts don't settle the order.
    if (ICmp(X, Y) < 0) ISwap(X, Y);
    std::int64_t CA, CB, CC, CD;
    if (!LehmerStep(X, Y, CA, CB, CC, CD)) continue;
    ++Taken;
    // R1 = CA*X + CB*Y and R2 = CC*X + CD*Y. For 17 and 5, the cofactors 0, 1, 1, -3 would give 5
    // and 2, the pair after one Euclidean step.
    TInteger R1(X), T(Y), R2(X), T2(Y);
    IMul(R1, CA);
    IMul(T, CB);
    IAdd(R1, T);
    IMul(R2, CC);
    IMul(T2, CD);
    IAdd(R2, T2);
    // Walk Euclid's algorithm on X and Y until the pair (R1, R2) appears.
    TInteger U(X), V(Y);
    bool Found = false;
    // Each pass turns (U, V) into (V, U mod V). Finding the pair proves that the cofactors skip
    // ahead to a state the plain algorithm also reaches.
    for (int Step = 0; Step < 400 && !Found && !V.IsZero(); ++Step) {
      IMod(U, V);
      ISwap(U, V);
      Found = IEqual(U, R1) && IEqual(V, R2);
    }
    EXPECT_TRUE(Found) << "cofactors " << CA << " " << CB << " " << CC << " " << CD << " for " << Hex(X) << ", " << Hex(Y);
  }
  EXPECT_GT(Taken, 0);  // the check above ran on steps that were taken
}

#if defined(SETUP_HAVE_GMP)
TEST(IntegersGcd, InverseAgreesWithGmp) {
  OperandMaker Make(TestSeed() + 6);
  for (int Round = 0; Round < 1500; ++Round) {
    TInteger A, B;
    Make.MakeEdge(A, 40);
    Make.Make(B, Make.Pick(1, 40), false);
    // IInvMod throws for a modulus below 2.
    if (B.Count() == 0 || (B.Count() == 1 && B.Limbs()[0] < 2)) continue;
    if (Round % 2 == 0) B.SetOdd(true);
    Mpz MA(A), MB(B), Want;
    // When there is no inverse, GMP leaves Want undefined, so it is compared only if one exists.
    const bool Exists = mpz_invert(Want.get(), MA.get(), MB.get()) != 0;
    TInteger Got(A);
    ASSERT_EQ(IInvMod(Got, B), Exists) << Hex(A) << " mod " << Hex(B);
    if (Exists) {
      ASSERT_TRUE(SameAs(Got, Want)) << Hex(A) << " mod " << Hex(B);
    } else {
      ASSERT_EQ(Got.Count(), 0);
    }
    ASSERT_TRUE(IsNormal(Got));
  }
}
#endif

}  // namespace
}  // namespace signature::test
