// Division: the sign tables of the three conventions, the long-division corner cases checked by
// the identity A = Q*B + R, and natively GMP as the oracle.
#include <gtest/gtest.h>

#include "tests/signature/bigint/BigIntTestSupport.h"

namespace signature::test {
namespace {

// IMod rounds the quotient down, so a non-zero result carries the divisor's sign: -7 = -3 * 3 + 2
// gives 2, and 7 = -3 * -3 - 2 gives -2.
TEST(IntegersDiv, ModSignTable) {
  struct Case {
    std::int64_t A, B, Want;
  };
  const Case Cases[] = {{7, 3, 1},   {-7, 3, 2},  {7, -3, -2}, {-7, -3, -1}, {2, 5, 2},
                        {-2, 5, 3},  {2, -5, -3}, {0, 5, 0},   {5, 5, 0},    {0x100000007ll, 0x100000000ll, 7},
                        {-0x100000007ll, 0x100000000ll, 0xFFFFFFF9ll}};
  for (const Case& C : Cases) {
    TInteger A(C.A), B(C.B);
    IMod(A, B);
    EXPECT_TRUE(IEqual(A, C.Want)) << C.A << " mod " << C.B << " gave " << Hex(A);
    EXPECT_TRUE(IsNormal(A));
    // The 64-bit overload returns the residue instead of storing it in its first operand.
    EXPECT_EQ(IMod(TInteger(C.A), C.B), C.Want) << C.A << " mod " << C.B << " (64-bit)";
  }
  // IMod accepts one object as both operands, unlike IRemDiv and IModDiv, which have two results
  // to store.
  TInteger Self(-12345);
  IMod(Self, Self);
  EXPECT_EQ(Self.Count(), 0);
  for (std::int64_t V : {1ll, -1ll}) EXPECT_EQ(IMod(TInteger(-99), V), 0);
  // The dividend is smaller in magnitude than the divisor and has the other sign, so the result is
  // simply their sum.
  EXPECT_EQ(IMod(TInteger(-7), 1ll << 40), (1ll << 40) - 7);  // the temporary path
  EXPECT_EQ(IMod(TInteger(7), -(1ll << 40)), 7 - (1ll << 40));
}

// Both calls leave the remainder in A and the quotient in B. IRemDiv rounds toward zero, -7 = -2 *
// 3 - 1, and IModDiv rounds down, -7 = -3 * 3 + 2. They differ only when the signs differ and the
// division is not exact, so -6 by 3 has the quotient -2 either way.
TEST(IntegersDiv, RemDivAndModDivSignTables) {
  struct Case {
    bool Floored;
    std::int64_t A, B, Rem, Quot;
  };
  const Case Cases[] = {{false, -7, 3, -1, -2}, {false, 7, -3, 1, -2}, {false, 3, 7, 3, 0},  {false, -7, 7, 0, -1},
                        {false, 0, -7, 0, 0},   {false, -7, -3, -1, 2}, {true, -7, 3, 2, -3}, {true, 7, -3, -2, -3},
                        {true, -6, 3, 0, -2},   {true, 3, -7, -4, -1}, {true, -7, -3, -1, 2},
                        {false, -0x500000003ll, 0x100000000ll, -3, -5}, {true, -0x500000003ll, 0x100000000ll, 0xFFFFFFFDll, -6}};
  for (const Case& C : Cases) {
    TInteger A(C.A), B(C.B);
    if (C.Floored)
      IModDiv(A, B);
    else
      IRemDiv(A, B);
    EXPECT_TRUE(IEqual(A, C.Rem)) << C.A << (C.Floored ? " moddiv " : " remdiv ") << C.B << " rem " << Hex(A);
    EXPECT_TRUE(IEqual(B, C.Quot)) << C.A << (C.Floored ? " moddiv " : " remdiv ") << C.B << " quot " << Hex(B);
    EXPECT_TRUE(IsNormal(A));
    EXPECT_TRUE(IsNormal(B));
  }
}

// The argument checks must come before any write to the operands: A goes through all the refused
// calls and must still be 42 at the end.
TEST(IntegersDiv, ErrorsLeaveOperands) {
  TInteger A(42), Zero;
  try {
    IMod(A, Zero);
    FAIL();
  } catch (const EHITDivByZero& E) {
    EXPECT_STREQ(E.what(), "IMod\r\nDivision by 0");
  }
  EXPECT_THROW(IRemDiv(A, Zero), EHITDivByZero);
  EXPECT_THROW(IModDiv(A, Zero), EHITDivByZero);
  EXPECT_THROW(IMod(A, std::int64_t{0}), EHITDivByZero);
  try {
    IRemDiv(A, A);
    FAIL();
  } catch (const EHITDuplicatePtr& E) {
    EXPECT_STREQ(E.what(), "IRemDiv\r\nA,B must point to distinct objects");
  }
  EXPECT_THROW(IModDiv(A, A), EHITDuplicatePtr);
  EXPECT_TRUE(IEqual(A, 42));
  EXPECT_EQ(WordGcd(12, 18), 6u);
  EXPECT_EQ(WordGcd(0, 0), 0u);
  EXPECT_EQ(WordGcd(7, 0), 7u);
}

// A = Q*B + R with |R| < |B| and R carrying A's sign: the reference for the corner cases below.
void ExpectTruncatedDivision(const TInteger& A0, const TInteger& B0, const std::string& What) {
  // IRemDiv overwrites both operands, so it works on copies and the originals stay available for
  // the checks.
  TInteger R(A0), Q(B0);
  IRemDiv(R, Q);
  ASSERT_TRUE(IsNormal(R)) << What;
  ASSERT_TRUE(IsNormal(Q)) << What;
  EXPECT_LT(IAbsCmp(R, B0), 0) << What;
  // A zero remainder has no sign in normal form, so it is exempt from the sign rule.
  EXPECT_TRUE(R.IsZero() || R.Negative() == A0.Negative()) << What;
  // Multiplying back is enough to prove the quotient, because the bounds on the size and sign of R
  // allow only one pair Q, R. The check relies on IMul and IAdd being right.
  IMul(Q, B0);
  IAdd(Q, R);
  EXPECT_TRUE(IEqual(Q, A0)) << What << ": " << Hex(A0) << " / " << Hex(B0);
}

TEST(IntegersDiv, LongDivisionCorners) {
  TInteger A, B;
  // Divisor top bit set (no normalisation shift), and clear.
  SetHex(A, "ffffffffffffffffffffffffffffffff00000000");
  SetHex(B, "80000000000000000000000000000001");
  ExpectTruncatedDivision(A, B, "normalised divisor");
  // The top limb is 1, so normalising has to shift by 31 bits.
  SetHex(B, "100000000000000000000000000000001");
  ExpectTruncatedDivision(A, B, "shifted divisor");
  // Dividend top limb equal to the divisor's top limb: the estimate 0xFFFFFFFF.
  SetHex(A, "800000000000000000000000fffffffffffffffe");
  // In 32-bit limbs the second quotient digit starts from 0x8000000000000000 / 0x80000000 = 2^32,
  // one more than a limb can hold, so the estimate has to be capped.
  SetHex(B, "8000000000000000ffffffff");
  ExpectTruncatedDivision(A, B, "equal top limbs");
  // Knuth's add-back case in 32-bit limbs: quotient estimate one too large after the correction.
  SetHex(A, "7fffffff800000000000000000000000");
  // The estimate is 0x7fffffff80000000 / 0x80000000 = 0xffffffff, and the divisor's zero middle
  // limb gives the correction nothing to act on. The product then exceeds the dividend by
  // 0xffffffff because of the divisor's low 1, so the digit falls to 0xfffffffe and the divisor is
  // added back once.
  SetHex(B, "800000000000000000000001");
  ExpectTruncatedDivision(A, B, "add-back");
  SetHex(A, "7fffffff800000000000000000000003");
  ExpectTruncatedDivision(A, B, "add-back, remainder kept");
  SetHex(A, "8000000000000000000000000000000000000000");
  SetHex(B, "80000000000000000000000000000001");
  ExpectTruncatedDivision(A, B, "add-back, longer quotient");
}

// Random dividends and divisors with all-ones runs, near-equal tops and sizes around 8 limbs.
TEST(IntegersDiv, RandomIdentity) {
  OperandMaker Make(TestSeed() + 3);
  for (int Round = 0; Round < 3000; ++Round) {
    TInteger A, B;
    Make.MakeEdge(A, 40);
    Make.MakeEdge(B, 20);
    // Division by zero throws, so a zero divisor becomes 1.
    if (B.IsZero()) IInc(B);
    ExpectTruncatedDivision(A, B, "round " + std::to_string(Round));
    // A failed ASSERT in the helper returns only from the helper, so the loop has to stop itself.
    if (HasFatalFailure()) return;
  }
}

#if defined(SETUP_HAVE_GMP)
TEST(IntegersDiv, AgreesWithGmp) {
  OperandMaker Make(TestSeed() + 4);
  for (int Round = 0; Round < 3000; ++Round) {
    TInteger A, B;
    Make.MakeEdge(A, 60);
    Make.MakeEdge(B, 30);
    if (B.IsZero()) continue;
    // A becomes A * B plus -2 to 2, which puts the remainder at or next to 0 or the divisor, where
    // a quotient that is off by one shows up.
    if (Round % 4 == 0) {  // a divisor that divides the dividend's top part closely
      TInteger T(B);
      IMul(T, A);
      IAssign(A, T);
      IAdd(A, std::int64_t{Make.Pick(-2, 2)});
    }
    Mpz MA(A), MB(B), WantQ, WantR;
    // All copies are made before the first division, since each call overwrites its operands.
    TInteger R(A), Q(B), FR(A), FQ(B), M(A);
    IRemDiv(R, Q);
    mpz_tdiv_qr(WantQ.get(), WantR.get(), MA.get(), MB.get());
    ASSERT_TRUE(SameAs(R, WantR)) << "IRemDiv remainder " << Hex(A) << " / " << Hex(B);
    ASSERT_TRUE(SameAs(Q, WantQ)) << "IRemDiv quotient " << Hex(A) << " / " << Hex(B);
    IModDiv(FR, FQ);
    mpz_fdiv_qr(WantQ.get(), WantR.get(), MA.get(), MB.get());
    ASSERT_TRUE(SameAs(FR, WantR)) << "IModDiv remainder";
    ASSERT_TRUE(SameAs(FQ, WantQ)) << "IModDiv quotient";
    IMod(M, B);
    // WantR still holds the floored remainder from mpz_fdiv_qr, which is also what IMod must give.
    ASSERT_TRUE(SameAs(M, WantR)) << "IMod";
    for (const TInteger* X : {&R, &Q, &FR, &FQ, &M}) ASSERT_TRUE(IsNormal(*X));
    // The shift binds tighter than the or, so V is odd and therefore not zero. A 32-bit value
    // shifted by at most 31 stays below 2^63, so V and -V both fit.
    const std::int64_t V = static_cast<std::int64_t>(Make.Rng()()) << Make.Pick(0, 31) | 1;
    const std::int64_t SV = Make.Pick(0, 1) ? -V : V;
    Mpz MV;
    mpz_set_si(MV.get(), SV);
    mpz_fdiv_r(WantR.get(), MA.get(), MV.get());
    ASSERT_EQ(IMod(A, SV), mpz_get_si(WantR.get())) << Hex(A) << " mod " << SV;
  }
}
#endif

}  // namespace
}  // namespace signature::test
