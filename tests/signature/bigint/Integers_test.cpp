// TInteger itself: construction, copying, capacity policy, bits, bytes and byte loading.
#include <gtest/gtest.h>

#include "tests/signature/bigint/BigIntTestSupport.h"

namespace signature::test {
namespace {

// The magnitude of INT64_MIN is 2^63, which has no positive int64 counterpart, so it must come out
// as the limbs 0 and 0x80000000 with the sign kept apart. Zero owns no storage at all, while a
// one-limb value already gets a capacity of 8.
TEST(Integers, ConstructionFromInt64) {
  TInteger Min(INT64_MIN);
  ASSERT_EQ(Min.Count(), 2);
  EXPECT_EQ(Min.Limbs()[0], 0u);
  EXPECT_EQ(Min.Limbs()[1], 0x80000000u);
  EXPECT_TRUE(Min.Negative());
  TInteger Zero(0);
  EXPECT_EQ(Zero.Limbs(), nullptr);
  EXPECT_EQ(Zero.Capacity(), 0);
  TInteger Small(-5);
  EXPECT_EQ(Small.Count(), 1);
  EXPECT_EQ(Small.Capacity(), 8);
  for (const TInteger* X : {&Min, &Zero, &Small}) EXPECT_TRUE(IsNormal(*X));
}

TEST(Integers, CopyAssignSwapKeepCapacity) {
  TInteger A;
  // 200 hex digits of 4 bits make 800 bits, and 800 / 32 gives the 25 limbs, which round up to the
  // next multiple of 8.
  SetHex(A, std::string(200, '7'));  // 25 limbs: capacity 32
  A.SetNegative(true);
  TInteger B(A);
  EXPECT_EQ(B.Capacity(), 32);
  EXPECT_TRUE(IEqual(A, B));
  TInteger C(3);
  IAssign(C, A);
  EXPECT_EQ(C.Capacity(), 32);
  EXPECT_TRUE(IEqual(C, A));
  IAssign(C, C);
  EXPECT_TRUE(IEqual(C, A));
  // Assigning zero gives the 32 limbs of storage back rather than keeping them for later use.
  IAssign(C, TInteger());
  EXPECT_EQ(C.Capacity(), 0);
  // The magnitude is 2^32 + 1, one more than fits a limb with room to spare, so it takes two limbs
  // of value 1 each.
  IAssign(C, -0x100000001ll);
  EXPECT_EQ(C.Count(), 2);
  EXPECT_TRUE(C.Negative());
  TInteger D(9);
  ISwap(C, D);
  EXPECT_TRUE(IEqual(C, 9));
  EXPECT_TRUE(IEqual(D, -0x100000001ll));
  auto E = TInteger::Clone(A);
  EXPECT_TRUE(IEqual(*E, A));
  for (const TInteger* X : {&A, &B, &C, &D, E.get()}) EXPECT_TRUE(IsNormal(*X));
}

TEST(Integers, SizeQueries) {
  struct Case {
    const char* Hex;
    std::int32_t Bits, Bytes, Lowest;
  };
  // 0x100 has its single set bit at index 8, hence 9 bits, 2 bytes and lowest bit 8. Zero has no
  // set bit, and LowestBit answers -1 for it.
  const Case Cases[] = {{"0", 0, 0, -1}, {"1", 1, 1, 0}, {"ff", 8, 1, 0}, {"100", 9, 2, 8},
                        {"100000000", 33, 5, 32}, {"ffffffff", 32, 4, 0}, {"80000000000000000000", 80, 10, 79}};
  for (const Case& C : Cases) {
    TInteger A;
    SetHex(A, C.Hex);
    EXPECT_EQ(A.BitSize(), C.Bits) << C.Hex;
    EXPECT_EQ(A.ByteSize(), C.Bytes) << C.Hex;
    EXPECT_EQ(A.LowestBit(), C.Lowest) << C.Hex;
  }
  TInteger One(1), MinusOne(-1);
  EXPECT_TRUE(One.IsOne());
  EXPECT_FALSE(MinusOne.IsOne());
  EXPECT_TRUE(MinusOne.IsAbsOne());
}

TEST(Integers, BitAccess) {
  TInteger A(-4);
  EXPECT_FALSE(A.Bit(0x5FFFFFFF));
  EXPECT_THROW(A.Bit(0x60000000), EHITIndexError);
  EXPECT_THROW(A.SetBit(0xFFFFFFFF, true), EHITIndexError);
  // Clearing it leaves zero, and the sign must go with it, because a negative zero would not be
  // normal.
  A.SetBit(2, false);  // the only set bit of -4
  EXPECT_EQ(A.Count(), 0);
  EXPECT_FALSE(A.Negative());
  // Clearing a bit above the top must not grow the number. Setting bit 100 does: 100 / 32 = 3, so
  // limb 3 is needed and Count becomes 4.
  A.SetBit(100, false);
  EXPECT_EQ(A.Count(), 0);
  A.SetBit(100, true);
  EXPECT_EQ(A.Count(), 4);
  EXPECT_TRUE(A.Bit(100));
  A.SetBit(100, false);
  EXPECT_EQ(A.Count(), 0);
  EXPECT_TRUE(IsNormal(A));
  try {
    A.Bit(0x60000000);
  } catch (const EHITIndexError& E) {
    EXPECT_STREQ(E.what(), "TInteger.Bit\r\nInvalid index");
  }
}

TEST(Integers, ByteAccessAndOdd) {
  TInteger A(0x1234);
  A.SetByte(9, 0);
  EXPECT_EQ(A.Count(), 1);
  // Byte 9 lies in limb 9 / 4 = 2, so the number grows to 3 limbs. Writing 0 there later must trim
  // it back to one.
  A.SetByte(9, 0xAB);
  EXPECT_EQ(A.Count(), 3);
  EXPECT_EQ(A.Byte(9), 0xAB);
  EXPECT_EQ(A.Byte(1), 0x12);
  EXPECT_EQ(A.Byte(400), 0);
  A.SetByte(9, 0);
  EXPECT_EQ(A.Count(), 1);
  // 0xC000000 bytes are 0x3000000 limbs, the same limit as bit index 0x60000000 in the bit test.
  EXPECT_THROW(A.Byte(0xC000000), EHITIndexError);
  EXPECT_TRUE(IsNormal(A));
  TInteger M(-1);
  M.SetOdd(false);
  EXPECT_EQ(M.Count(), 0);
  EXPECT_FALSE(M.Negative());
  // The previous step dropped the sign along with the last bit, so this gives +1 and not the -1 it
  // started from.
  M.SetOdd(true);
  EXPECT_TRUE(M.IsOne());
  TInteger E(6);
  E.SetOdd(true);
  EXPECT_TRUE(IEqual(E, 7));
  E.SetOdd(false);
  EXPECT_TRUE(IEqual(E, 6));
  EXPECT_FALSE(TInteger().Odd());
}

TEST(Integers, SetDigits) {
  // SetDigits takes the least significant byte first. The two zero bytes at the end are the
  // highest ones and must not count, which leaves 5 bytes in 2 limbs.
  const std::uint8_t Bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x00};
  TInteger A(-1);
  A.SetDigits(Bytes, sizeof Bytes);
  EXPECT_EQ(Hex(A), "504030201");
  EXPECT_EQ(A.Count(), 2);
  EXPECT_TRUE(IsNormal(A));
  const std::uint8_t Zeros[] = {0, 0, 0, 0, 0};
  A.SetDigits(Zeros, sizeof Zeros);
  EXPECT_EQ(A.Count(), 0);
  EXPECT_FALSE(A.Negative());
  A.SetDigits(nullptr, 0);
  EXPECT_EQ(A.Count(), 0);
  // The array holds only 7 bytes, so the size has to be refused before anything is read.
  EXPECT_THROW(A.SetDigits(Bytes, 0xC000001), EHITSizeError);
}

TEST(Integers, CapacityLimitAndShrinkPoints) {
  TInteger A(1);
  try {
    A.SetSize(MaxLongSize + 1ll, false);
    FAIL();
  } catch (const EHITSizeError& E) {
    EXPECT_STREQ(E.what(), "TInteger.SetMem (private)\r\nInvalid size specification");
  }
  // A refused size leaves both value and capacity as they were.
  EXPECT_TRUE(A.IsOne());
  EXPECT_EQ(A.Capacity(), 8);
  // Capacity moves in steps of 8 limbs, so 20 becomes 24.
  A.SetSize(20, false);
  EXPECT_EQ(A.Capacity(), 24);
  A.SetSize(1, false);
  EXPECT_EQ(A.Capacity(), 24);  // no packing
  A.Pack();
  EXPECT_EQ(A.Capacity(), 8);
  A.SetSize(0, true);
  EXPECT_EQ(A.Capacity(), 0);
}

TEST(Integers, TemporariesHoldValues) {
  TInteger Source(-77);
  // Counts are taken relative to this value, so temporaries that are already in use elsewhere
  // don't disturb the test.
  const std::int32_t InUse = UVInUseCount();
  {
    UVHolder C(UVCopy(Source));
    UVHolder V(UVFromInt64(1ll << 40));
    UVHolder Z(UVZero());
    EXPECT_TRUE(IEqual(*C, -77));
    EXPECT_TRUE(IEqual(*V, 1ll << 40));
    EXPECT_EQ(Z->Count(), 0);
    EXPECT_EQ(UVInUseCount(), InUse + 3);
  }
  EXPECT_EQ(UVInUseCount(), InUse);
}

}  // namespace
}  // namespace signature::test
