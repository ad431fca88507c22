// Comparison, addition, subtraction and shifts: edge tables and, natively, GMP as the oracle.
#include <gtest/gtest.h>

#include "tests/signature/bigint/BigIntTestSupport.h"

namespace signature::test {
namespace {

// Each pair runs through both overloads of IAdd and ISub, the one taking an integer and the one
// taking a 64-bit value. Plain 64-bit arithmetic gives the wanted result, so a new row must keep
// both its sum and its difference within 64 bits.
TEST(IntegersAdd, SignedSmallValueTable) {
  struct Case {
    std::int64_t A, B;
  };
  // The rows cover cancelling to zero (5, -5), a carry into a second limb (0xFFFFFFFF + 1) and a
  // borrow that drops one (-0x100000000 + 1 = -0xFFFFFFFF).
  const Case Cases[] = {{5, -5}, {-5, 5}, {0, 0}, {-7, 10}, {-7, 7}, {0, 5}, {3, 5}, {-3, -5},
                        {0xFFFFFFFFll, 1}, {-0x100000000ll, 1}, {0x100000000ll, -1}, {1, -0x100000000ll},
                        {INT64_MIN + 1, -1}, {INT64_MIN / 2, INT64_MIN / 2}, {0x3000000000000000ll, -0x4000000000000000ll}};
  for (const Case& C : Cases) {
    for (int Op = 0; Op < 4; ++Op) {
      // The operations write their result into A, so each one needs fresh operands.
      TInteger A(C.A), B(C.B);
      const std::int64_t Want = Op % 2 == 0 ? C.A + C.B : C.A - C.B;  // the table stays inside 64 bits
      if (Op == 0) IAdd(A, B);
      if (Op == 1) ISub(A, B);
      if (Op == 2) IAdd(A, C.B);
      if (Op == 3) ISub(A, C.B);
      EXPECT_TRUE(IsNormal(A));
      EXPECT_TRUE(IEqual(A, Want)) << C.A << " op" << Op << " " << C.B << " gave " << Hex(A);
    }
  }
}

// Both operands are one object, so a limb may be overwritten only once it is no longer needed as
// input. Subtracting the negative value from itself must also clear the sign, as zero is not
// negative in normal form.
TEST(IntegersAdd, SameObject) {
  TInteger A(-0x123456789ll);
  IAdd(A, A);
  EXPECT_TRUE(IEqual(A, -0x2468ACF12ll));
  ISub(A, A);
  EXPECT_EQ(A.Count(), 0);
  EXPECT_FALSE(A.Negative());
}

TEST(IntegersAdd, CarryGrowsCapacityPastEight) {
  TInteger A;
  SetHex(A, std::string(64, 'f'));  // eight all-ones limbs
  ASSERT_EQ(A.Capacity(), 8);
  // The typed constant selects the 64-bit overload. The carry runs through all eight limbs and
  // needs a ninth, which takes the capacity to the next multiple of 8.
  IAdd(A, std::int64_t{1});
  EXPECT_EQ(A.Count(), 9);
  EXPECT_EQ(A.Capacity(), 16);
  // The sum is 2^256, so a lowest set bit of 256 shows that the eight limbs below it all became
  // zero.
  EXPECT_EQ(A.LowestBit(), 256);
  IDec(A);  // drops back to eight limbs and capacity 8
  EXPECT_EQ(A.Count(), 8);
  EXPECT_EQ(A.Capacity(), 8);
  EXPECT_TRUE(IsNormal(A));
}

// The steps work on signed values, so adding to a negative number lowers its magnitude and can
// cross zero: -7 + 10 = 3. Rows that end at 0 check that the sign goes, and those around
// 0x100000000 that the limb count follows the value.
TEST(IntegersAdd, WordAndStepEdges) {
  struct Case {
    std::int64_t Start;
    int Op;  // 0 AddWord 10, 1 AddWord 7, 2 SubWord 5, 3 IInc, 4 IDec
    std::int64_t Want;
  };
  const Case Cases[] = {{-7, 0, 3},  {-7, 1, 0},  {0, 2, -5}, {3, 2, -2}, {0, 4, -1}, {-1, 3, 0},
                        {1, 4, 0},   {0x100000000ll, 4, 0xFFFFFFFFll},         {0xFFFFFFFFll, 3, 0x100000000ll},
                        {-0x100000000ll, 3, -0xFFFFFFFFll}, {-0xFFFFFFFFll, 4, -0x100000000ll}, {0, 3, 1}};
  for (const Case& C : Cases) {
    TInteger A(C.Start);
    switch (C.Op) {
      case 0: AddWord(A, 10); break;
      case 1: AddWord(A, 7); break;
      case 2: SubWord(A, 5); break;
      case 3: IInc(A); break;
      default: IDec(A); break;
    }
    EXPECT_TRUE(IEqual(A, C.Want)) << C.Start << " op " << C.Op << " gave " << Hex(A);
    EXPECT_TRUE(IsNormal(A));
  }
}

// ICmp orders by signed value and IAbsCmp by magnitude, so 0 against -1 gives 1 from the first and
// -1 from the second. The results are compared exactly, so they must be -1, 0 or 1.
TEST(IntegersAdd, Comparisons) {
  struct Case {
    std::int64_t A, B;
    int Cmp, AbsCmp;
  };
  const Case Cases[] = {{0, -1, 1, -1}, {-2, -3, 1, -1}, {3, -3, 1, 0}, {-3, 3, -1, 0}, {0, 0, 0, 0},
                        {0x100000000ll, 0xFFFFFFFFll, 1, 1}, {-0x100000000ll, 5, -1, 1}};
  for (const Case& C : Cases) {
    TInteger A(C.A), B(C.B);
    EXPECT_EQ(ICmp(A, B), C.Cmp) << C.A << " " << C.B;
    EXPECT_EQ(IAbsCmp(A, B), C.AbsCmp) << C.A << " " << C.B;
    EXPECT_EQ(IEqual(A, B), C.A == C.B);
    EXPECT_EQ(IEqual(A, C.B), C.A == C.B);
  }
  // Equal magnitudes with different signs must not count as equal in the 64-bit overload.
  TInteger MinusOne(-1), One(1);
  EXPECT_TRUE(IEqual(MinusOne, -1));
  EXPECT_FALSE(IEqual(One, -1));
}

// A right shift moves the magnitude and so rounds toward zero: -5 by 1 gives -2, where an
// arithmetic shift of a two's complement value would give -3. When no bits are left, as with -1 by
// 1, the sign must go too.
TEST(IntegersAdd, ShiftTable) {
  struct Case {
    std::int64_t A;
    bool Left;
    std::uint32_t Shift;
    std::int64_t Want;
  };
  // 0x123456789 has 33 bits, so a shift by 32 leaves 1 and a shift by 33 leaves nothing. The left
  // shift by 37 combines a whole limb with 5 further bits.
  const Case Cases[] = {{-5, false, 1, -2}, {-1, false, 1, 0},  {5, false, 3, 0},     {-5, false, 2, -1},
                        {0x123456789ll, false, 33, 0}, {0x123456789ll, false, 32, 1}, {0x7FFFFFFFll, true, 32, 0x7FFFFFFF00000000ll},
                        {3, true, 37, 3ll << 37}, {-3, true, 1, -6}, {0, true, 100, 0}, {-9, false, 0, -9}};
  for (const Case& C : Cases) {
    TInteger A(C.A);
    if (C.Left)
      IShl(A, C.Shift);
    else
      IShr(A, C.Shift);
    EXPECT_TRUE(IEqual(A, C.Want)) << C.A << (C.Left ? " << " : " >> ") << C.Shift << " gave " << Hex(A);
    EXPECT_TRUE(IsNormal(A));
  }
}

TEST(IntegersAdd, ShiftLimits) {
  TInteger A(1);
  EXPECT_THROW(IShl(A, 0x60000001u), EHITInvalidArg);
  EXPECT_THROW(IShr(A, 0x60000001u), EHITInvalidArg);
  // This count is the largest that passes the argument check, but 1 shifted by it needs 0x60000001
  // bits, so the size check refuses it instead. The failed calls must leave A at 1.
  EXPECT_THROW(IShl(A, 0x60000000u), EHITSizeError);
  EXPECT_TRUE(A.IsOne());
  try {
    IShl(A, 0xFFFFFFFFu);
  } catch (const EHITInvalidArg& E) {
    EXPECT_STREQ(E.what(), "IShl\r\nInvalid parameter\r\n(Shift < 0) or (Shift > TInteger.MaxBitSize)");
  }
}

// IMakeOdd shifts out the trailing zero bits and returns how many there were: 12 = 3 * 2^2 gives
// 2. Zero has no odd part and gives -1. IShr1 returns the bit it shifts out.
TEST(IntegersAdd, MakeOddAndShr1) {
  TInteger A(12);
  EXPECT_EQ(IMakeOdd(A), 2);
  EXPECT_TRUE(IEqual(A, 3));
  TInteger Z;
  EXPECT_EQ(IMakeOdd(Z), -1);
  EXPECT_EQ(Z.Count(), 0);
  TInteger B(-0x300000000ll);
  EXPECT_EQ(IMakeOdd(B), 32);
  EXPECT_TRUE(IEqual(B, -3));
  TInteger C(-1);
  EXPECT_EQ(IShr1(C), 1u);
  EXPECT_EQ(C.Count(), 0);
  EXPECT_FALSE(C.Negative());
}

#if defined(SETUP_HAVE_GMP)
// Every additive operation against GMP on operands biased to limb edges, with aliasing.
TEST(IntegersAdd, AgreesWithGmp) {
  OperandMaker Make(TestSeed());
  for (int Round = 0; Round < 4000; ++Round) {
    TInteger A, B;
    Make.MakeEdge(A, 40);
    Make.MakeEdge(B, 40);
    // The text is taken now because the operation below overwrites A, and a failure has to show
    // the original operands.
    const std::string Operands = Hex(A) + ", " + Hex(B);
    Mpz MA(A), MB(B), Want;
    const int Op = Make.Pick(0, 5);
    const std::uint32_t Shift = static_cast<std::uint32_t>(Make.Pick(0, 300));
    switch (Op) {
      case 0: IAdd(A, B); mpz_add(Want.get(), MA.get(), MB.get()); break;
      case 1: ISub(A, B); mpz_sub(Want.get(), MA.get(), MB.get()); break;
      case 2: IShl(A, Shift); mpz_mul_2exp(Want.get(), MA.get(), Shift); break;
      // The truncating GMP shift matches IShr, which rounds toward zero; the flooring one would
      // differ on negative values.
      case 3: IShr(A, Shift); mpz_tdiv_q_2exp(Want.get(), MA.get(), Shift); break;
      case 4: IInc(A); mpz_add_ui(Want.get(), MA.get(), 1); break;
      default: IDec(A); mpz_sub_ui(Want.get(), MA.get(), 1); break;
    }
    ASSERT_TRUE(SameAs(A, Want)) << "op " << Op << " shift " << Shift << " on " << Operands << " round " << Round;
    ASSERT_TRUE(IsNormal(A));
    Mpz MA2(A);
    // GMP promises only the sign of its comparison result, so the two tests reduce it to -1, 0 or
    // 1.
    EXPECT_EQ(ICmp(A, B), (mpz_cmp(MA2.get(), MB.get()) > 0) - (mpz_cmp(MA2.get(), MB.get()) < 0));
    EXPECT_EQ(IAbsCmp(A, B), (mpz_cmpabs(MA2.get(), MB.get()) > 0) - (mpz_cmpabs(MA2.get(), MB.get()) < 0));
    // The shift binds tighter than the exclusive or, which then either keeps the value or inverts
    // all its bits: 5 stays 5 or becomes -6.
    const std::int64_t V = static_cast<std::int64_t>(Make.Rng()()) << Make.Pick(0, 32) ^ -Make.Pick(0, 1);
    Mpz MV;
    mpz_set_si(MV.get(), V);
    mpz_add(Want.get(), MA2.get(), MV.get());
    IAdd(A, V);
    ASSERT_TRUE(SameAs(A, Want)) << "IAdd by " << V;
    // Want holds A + V here. Taking V away twice leaves A - V, which the two ISub calls must reach
    // by way of the old A.
    mpz_sub(Want.get(), Want.get(), MV.get());
    mpz_sub(Want.get(), Want.get(), MV.get());
    ISub(A, V);
    ISub(A, V);
    ASSERT_TRUE(SameAs(A, Want)) << "ISub by " << V;
    ASSERT_TRUE(IsNormal(A));
  }
}
#endif

}  // namespace
}  // namespace signature::test
