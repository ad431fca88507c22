// Text conversion: the option and grouping tables, and natively GMP's mpz_get_str as the oracle.
#include <gtest/gtest.h>

#include <thread>

#include "tests/signature/bigint/BigIntTestSupport.h"

namespace signature::test {
namespace {

TEST(IntegersText, Table) {
  struct Case {
    const char* Hex;
    std::uint8_t Base, Group;
    bool Pad, Sign;
    const char* Want;
  };
  // Padding fills the leading group with zeros, so 12345 in threes becomes "012 345"; with group 0
  // it adds nothing. With the sign asked for, a value that is not negative gets a blank; without
  // it, -255 prints as 255. 0xffffffff has 32 bits, so its eleventh octal digit holds the last two
  // and is 3.
  const Case Cases[] = {
      {"0", 10, 0, false, false, "0"},        {"0", 10, 4, true, false, "0000"},  {"0", 10, 0, true, false, "0"},
      {"0", 10, 0, false, true, " 0"},        {"ff", 16, 0, false, false, "ff"},  {"ff", 2, 0, false, false, "11111111"},
      {"ff", 8, 0, false, false, "377"},      {"-ff", 10, 0, false, true, "-255"}, {"-ff", 10, 0, false, false, "255"},
      {"3039", 10, 3, false, false, "12 345"}, {"3039", 10, 3, true, false, "012 345"},
      {"bc614e", 10, 4, false, false, "1234 5678"}, {"bc614e", 10, 4, true, false, "1234 5678"},
      {"100000000", 16, 0, false, false, "100000000"}, {"ffffffff", 8, 0, false, false, "37777777777"},
      {"3b9aca00", 10, 0, false, false, "1000000000"}, {"1", 2, 0, false, false, "1"},
      {"123456789abcdef", 16, 4, true, false, "0123 4567 89ab cdef"}, {"12345", 16, 2, false, false, "1 23 45"}};
  for (const Case& C : Cases) {
    TInteger A;
    SetHex(A, C.Hex);
    EXPECT_EQ(IStr(A, C.Base, C.Group, C.Pad, C.Sign), C.Want) << C.Hex << " base " << int(C.Base);
  }
  try {
    IStr(TInteger(1), 3, 0, false, false);
    FAIL();
  } catch (const EHITInvalidArg& E) {
    EXPECT_STREQ(E.what(), "IStr\r\nInvalid parameter\r\nBase should be in [2,8,10,16]");
  }
}

TEST(IntegersText, ThreadOptions) {
  TInteger A(255);
  EXPECT_EQ(IStr(A, 16, 4), " 00ff");  // the starting thread: padding, lower case, sign, blank
  std::string Other;
  // Options belong to the thread. A new one starts without padding or sign and with upper case, so
  // the same call gives other text.
  std::thread([&] { Other = IStr(A, 16, 4); }).join();
  EXPECT_EQ(Other, "FF");
  TextOptions().BlankForPlus = false;
  EXPECT_EQ(IStr(TInteger(0), 10, 0, false, true), "+0");
  // The option outlives the test on this thread, so it is put back for the tests that follow.
  TextOptions().BlankForPlus = true;
}

// Each chunk below the leading one must be written at its full width. The low 999 digits of
// 10^1100 + 1 are 998 zeros and a 1, and dropping those zeros would shorten the number.
TEST(IntegersText, ChunkedDecimalKeepsInnerZeros) {
  TInteger A(10);
  IPow(A, 1100);
  IInc(A);  // 10^1100 + 1: 1101 digits, chunks of 999 with zero chunks inside
  EXPECT_EQ(IStr(A, 10, 0, false, false), "1" + std::string(1099, '0') + "1");
  TInteger B(10);
  IPow(B, 2997);  // three whole zero chunks below the leading "1"
  EXPECT_EQ(IStr(B, 10, 0, false, false), "1" + std::string(2997, '0'));
}

TEST(IntegersText, DigitBound) {
  EXPECT_EQ(DecimalDigitsBound(0), 0);
  EXPECT_EQ(DecimalDigitsBound(1), 1);
  EXPECT_EQ(DecimalDigitsBound(4), 2);
  EXPECT_EQ(DecimalDigitsBound(0x60000000u), 484842745);
  // One bit over the largest integer size gives -1 instead of a digit count.
  EXPECT_EQ(DecimalDigitsBound(0x60000001u), -1);
  // Against the digit count of 2^Bits - 1, written out by our own conversion.
  for (std::uint32_t Bits = 1; Bits < 2200; Bits += 7) {
    TInteger A(1);
    IShl(A, Bits);
    // 2^Bits - 1 is the largest value of that length, so the bound must be met exactly: 8 bits
    // give 255 and three digits.
    IDec(A);
    EXPECT_EQ(static_cast<std::int32_t>(IStr(A, 10, 0, false, false).size()), DecimalDigitsBound(Bits)) << Bits;
  }
}

#if defined(SETUP_HAVE_GMP)
TEST(IntegersText, AgreesWithGmp) {
  OperandMaker Make(TestSeed() + 11);
  for (int Round = 0; Round < 300; ++Round) {
    TInteger A;
    // Every twentieth round allows 1200 limbs, over 11000 decimal digits, so that the conversion
    // works through many chunks.
    Make.MakeEdge(A, Round % 20 == 0 ? 1200 : 60);
    Mpz M(A);
    // IStr is called without the sign below, so GMP has to print the magnitude as well.
    mpz_abs(M.get(), M.get());
    for (int Base : {2, 8, 10, 16}) {
      // Given a null buffer, GMP allocates the text itself, and the caller has to free it after
      // the comparison.
      char* Want = mpz_get_str(nullptr, Base, M.get());
      ASSERT_EQ(IStr(A, static_cast<std::uint8_t>(Base), 0, false, false), Want) << "base " << Base << " count " << A.Count();
      std::free(Want);
    }
  }
}
#endif

}  // namespace
}  // namespace signature::test
