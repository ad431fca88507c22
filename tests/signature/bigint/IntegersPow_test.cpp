// Modular exponentiation and powers: the window choice, every window size forced, the special
// cases, and natively GMP's mpz_powm as the oracle.
#include <gtest/gtest.h>

#include "tests/signature/bigint/BigIntTestSupport.h"

namespace signature::test {
namespace {

// An exponent of Bits bits with Ones set bits (the top one included).
void ExponentWith(TInteger& E, int Bits, int Ones) {
  E.Clear();
  E.SetBit(Bits - 1, true);
  // The other set bits are spread evenly from bit 0 upwards and stay below the top bit. For 17
  // bits with 2 set, the one pass sets bit 0, giving 2^16 + 1. Ones must not exceed Bits, or
  // positions would coincide; with Ones = 1 the loop is not entered, so nothing is divided by
  // zero.
  for (int I = 0; I < Ones - 1; ++I) E.SetBit(I * (Bits - 1) / (Ones - 1), true);
}

TEST(IntegersPow, WindowChoice) {
  struct Case {
    int Bits, Ones, Want;
  };
  // A wanted size of 1 stands for plain square-and-multiply, which the short or sparse exponents
  // get; the 1024-bit and 2048-bit ones both get 6.
  const Case Cases[] = {{80, 40, 4}, {1024, 512, 6}, {160, 80, 4}, {48, 20, 1}, {17, 2, 1}, {2048, 1024, 6}};
  for (const Case& C : Cases) {
    TInteger E;
    ExponentWith(E, C.Bits, C.Ones);
    // This checks the helper itself: if two positions had coincided, the row would test another
    // exponent than it states.
    ASSERT_EQ(LimbPopCount(E.Limbs(), E.Count()), C.Ones);
    EXPECT_EQ(PowModWindowSize(32, E), C.Want) << C.Bits << " bits, " << C.Ones << " set";
    EXPECT_EQ(PowModWindowSize(1, E), 1) << "a one-limb base always uses square-and-multiply";
  }
  // 65537 is 2^16 + 1, the same exponent as the row with 17 bits and 2 set, here built from its
  // value.
  TInteger F4(65537);
  EXPECT_EQ(PowModWindowSize(32, F4), 1);
}

TEST(IntegersPow, SpecialCases) {
  struct Case {
    std::int64_t A, E, B;
    bool Result;
    std::int64_t Want;
  };
  // A negative exponent needs an inverse of the base. 14 has none modulo 7, so the call returns
  // false and leaves zero. 2^-3 mod 9 works: the inverse of 2 is 5, and 5^3 = 125 = 13 * 9 + 8.
  // Modulo 1 the result is zero, but a negative exponent still reports failure. A negative base
  // ends up in the range from 0 to B - 1: (-2)^3 = -8 becomes 6 modulo 7.
  const Case Cases[] = {{5, 3, 1, true, 0},   {5, 0, 1, true, 0},  {5, -2, 1, false, 0}, {0, 0, 7, true, 1},
                        {14, 5, 7, true, 0},  {14, -5, 7, false, 0}, {8, 100, 7, true, 1}, {8, -100, 7, true, 1},
                        {10, 1, 7, true, 3},  {3, -1, 7, true, 5},  {-2, 3, 7, true, 6},  {2, 10, 1000, true, 24},
                        {2, -3, 9, true, 8}};
  for (const Case& C : Cases) {
    TInteger A(C.A), E(C.E), B(C.B);
    EXPECT_EQ(IPowMod(A, E, B), C.Result) << C.A << "^" << C.E << " mod " << C.B;
    EXPECT_TRUE(IEqual(A, C.Want)) << C.A << "^" << C.E << " mod " << C.B << " gave " << Hex(A);
    EXPECT_TRUE(IsNormal(A));
  }
  TInteger A(2), E(3), Zero, Minus(-5);
  // Base and exponent may not be the same object, as the base is overwritten with the result.
  EXPECT_THROW(IPowMod(A, A, E), EHITDuplicatePtr);
  try {
    IPowMod(A, E, Zero);
    FAIL();
  } catch (const EHITInvalidArg& Ex) {
    EXPECT_STREQ(Ex.what(), "IPowMod\r\nInvalid parameter\r\nB < 1");
  }
  EXPECT_THROW(IPowMod(A, E, Minus), EHITInvalidArg);
}

TEST(IntegersPow, PlainPower) {
  struct Case {
    std::int64_t A;
    std::uint32_t N;
    std::int64_t Want;
  };
  // 0^0 counts as 1. The exponent 1000001 is odd, so -1 keeps its sign, and (-2)^62 still fits the
  // 64-bit value it is compared with.
  const Case Cases[] = {{-3, 3, -27}, {12, 2, 144}, {0, 0, 1}, {0, 5, 0}, {-2, 62, 1ll << 62}, {-1, 1000001, -1}, {7, 1, 7}};
  for (const Case& C : Cases) {
    TInteger A(C.A);
    IPow(A, C.N);
    EXPECT_TRUE(IEqual(A, C.Want)) << C.A << "^" << C.N << " gave " << Hex(A);
  }
  TInteger Two(2);
  try {
    // 2^(2^31) would need 2^31 + 1 bits, more than an integer can hold, so the call has to end in
    // the overflow error.
    IPow(Two, 0x80000000u);
    FAIL();
  } catch (const EHITOverflow& E) {
    EXPECT_STREQ(E.what(), "IPow\r\nOverflow");
  }
  EXPECT_EQ(WordBitLength(0), 0);
  EXPECT_EQ(WordBitLength(0x80000000u), 32);
  // Bit positions count from 0, so the set bit of 4 is number 2.
  EXPECT_TRUE(WordBit(4, 2));
}

// Every window size against square-and-multiply, with exponents whose length is not a multiple
// of the window and with long zero runs.
TEST(IntegersPow, EveryWindowAgrees) {
  OperandMaker Make(TestSeed() + 7);
  for (int Round = 0; Round < 60; ++Round) {
    TInteger B, A, E;
    Make.Make(B, Make.Pick(2, 20), false);
    // Montgomery reduction needs an odd modulus. Every third round passes false here, so that the
    // windows are also tried without that guarantee.
    B.SetOdd(Round % 3 != 0);
    Make.Make(A, Make.Pick(2, B.Count()), false);
    IMod(A, B);
    // WindowChoice shows that a one-limb base gets window 1, so shorter residues are left out of
    // the comparison of larger windows.
    if (A.Count() < 2) continue;
    Make.Make(E, Make.Pick(1, 6), false);
    // A shift by 40 leaves at least five whole 6-bit windows of zeros at the low end, where the
    // power must go on squaring without a multiplication.
    if (Round % 2 == 0) IShl(E, static_cast<std::uint32_t>(Make.Pick(1, 40)));  // zero windows
    if (E.BitSize() < 2) continue;
    TInteger Ref(A);
    // Window 1 is the reference for the other sizes.
    PowModWindowed(Ref, E, B, 1);
    for (int R : {3, 4, 5, 6}) {
      TInteger Got(A);
      PowModWindowed(Got, E, B, R);
      ASSERT_TRUE(IEqual(Got, Ref)) << "window " << R << " exponent bits " << E.BitSize();
      ASSERT_TRUE(IsNormal(Got));
    }
  }
}

#if defined(SETUP_HAVE_GMP)
TEST(IntegersPow, AgreesWithGmp) {
  OperandMaker Make(TestSeed() + 8);
  for (int Round = 0; Round < 200; ++Round) {
    TInteger A, E, B;
    Make.MakeEdge(A, 40);
    Make.Make(E, Make.Pick(0, 8));
    Make.Make(B, Make.Pick(1, 36), false);
    if (B.IsZero()) continue;
    Mpz MA(A), ME(E), MB(B), Want;
    bool Exists = true;
    if (E.Negative()) {
      // GMP decides whether the inverse exists. Modulus 1 is excluded by hand, because IPowMod
      // reports failure there for a negative exponent, as the row 5^-2 mod 1 in SpecialCases
      // fixes.
      Exists = mpz_invert(Want.get(), MA.get(), MB.get()) != 0 && mpz_cmp_ui(MB.get(), 1) != 0;
      // mpz_powm raises a division by zero if a negative exponent meets a base without an inverse,
      // so it is called only once the inverse is known to exist.
      if (Exists) mpz_powm(Want.get(), MA.get(), ME.get(), MB.get());
    } else {
      mpz_powm(Want.get(), MA.get(), ME.get(), MB.get());
    }
    TInteger Got(A);
    const bool Result = IPowMod(Got, E, B);
    ASSERT_EQ(Result, Exists) << Hex(A) << " ^ " << Hex(E) << " mod " << Hex(B);
    if (Exists) {
      ASSERT_TRUE(SameAs(Got, Want)) << Hex(A) << " ^ " << Hex(E) << " mod " << Hex(B);
    }
    // The form is checked after a failure as well, since the caller's integer must stay usable.
    ASSERT_TRUE(IsNormal(Got));
  }
}

TEST(IntegersPow, PlainPowerAgreesWithGmp) {
  OperandMaker Make(TestSeed() + 9);
  for (int Round = 0; Round < 100; ++Round) {
    TInteger A;
    Make.MakeEdge(A, 6);
    // A six-limb base to the 60th power has about 360 limbs, so the larger powers grow well past
    // the multiplication threshold on their way.
    const auto N = static_cast<std::uint32_t>(Make.Pick(0, 60));
    Mpz MA(A), Want;
    mpz_pow_ui(Want.get(), MA.get(), N);
    IPow(A, N);
    ASSERT_TRUE(SameAs(A, Want)) << "power " << N;
  }
}
#endif

}  // namespace
}  // namespace signature::test
