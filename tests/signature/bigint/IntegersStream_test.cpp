// Stream and file forms: round trips, the checksum, and every way a stream can be bad.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/signature/bigint/BigIntTestSupport.h"

namespace signature::test {
namespace {

// The bytes are a 4-byte signed limb count, the limbs and a 4-byte checksum, without the header
// that the file form puts in front.
std::string Saved(const TInteger& A) {
  std::ostringstream Out(std::ios::binary);
  A.SaveToStream(Out);
  return Out.str();
}

TEST(IntegersStream, RoundTrips) {
  OperandMaker Make(TestSeed() + 10);
  // The lengths 7, 8 and 9 lie around the step of 8 limbs in which capacity grows.
  for (int N : {0, 1, 2, 7, 8, 9, 33}) {
    TInteger A, B(5);
    Make.Make(A, N);
    // The text on both sides shows that loading starts at the current position and stops after its
    // own bytes. B starts as 5, so loading a zero must really replace it.
    std::stringstream S(std::string("pre!") + Saved(A) + "tail", std::ios::in | std::ios::out | std::ios::binary);
    S.seekg(4);
    B.LoadFromStream(S);
    EXPECT_TRUE(IEqual(A, B)) << N;
    EXPECT_EQ(B.Count(), A.Count());
    EXPECT_TRUE(IsNormal(B));
    // The sum is the 4-byte prefix, count and checksum together 8 bytes, and 4 bytes a limb: two
    // limbs end at 20.
    EXPECT_EQ(static_cast<std::int64_t>(S.tellg()), 4 + 8 + 4 * N);
  }
}

TEST(IntegersStream, LayoutOfMinusTwoToThe32) {
  TInteger A(-0x100000000ll);
  const std::string S = Saved(A);
  ASSERT_EQ(S.size(), 16u);
  // The sign travels in the count: two limbs of a negative number are stored as -2, low byte
  // first. The length 12 is given because the literal contains zero bytes.
  EXPECT_EQ(S.substr(0, 12), std::string("\xFE\xFF\xFF\xFF\x00\x00\x00\x00\x01\x00\x00\x00", 12));
  const Limb Limbs[] = {0, 1};
  const std::uint32_t Check = LimbChecksum(Limbs, 2);
  EXPECT_EQ(S.substr(12), std::string(reinterpret_cast<const char*>(&Check), 4));
}

// Every damaged form fails with the stream error, leaves the integer zero and the position put.
TEST(IntegersStream, BadStreams) {
  TInteger Good(0x1234567890ll);
  const std::string Valid = Saved(Good);
  std::string BadCheck = Valid;
  // Bytes 0 to 3 hold the count, 4 to 7 the first limb, and the last four the checksum. This flips
  // a checksum bit, while the change at byte 5 damages a limb and leaves the checksum as it was.
  BadCheck[Valid.size() - 1] ^= 1;
  std::string BadLimb = Valid;
  BadLimb[5] ^= 0x40;
  const std::string Short = Valid.substr(0, Valid.size() - 1);
  const std::string Huge("\xFF\xFF\xFF\x7F", 4);          // 2^31 - 1 limbs promised
  // This count has no positive counterpart in 32 bits, so its sign cannot simply be dropped to get
  // a length.
  const std::string MinInt("\x00\x00\x00\x80", 4);        // -2^31
  const std::string OverLimit("\x01\x00\x00\x03", 4);     // MaxLongSize + 1 limbs
  TInteger TopZeroValue;
  // The checksum added below matches these limbs, so the zero top limb is the one thing wrong with
  // this stream.
  std::string TopZero("\x02\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00", 12);
  const Limb TopZeroLimbs[] = {5, 0};
  const std::uint32_t C = LimbChecksum(TopZeroLimbs, 2);
  TopZero.append(reinterpret_cast<const char*>(&C), 4);
  for (const std::string& Bad : {BadCheck, BadLimb, Short, Huge, MinInt, OverLimit, TopZero, std::string("\x01\x00", 2)}) {
    // The two bytes in front make the starting position 2, so a reset to the beginning of the
    // stream would be noticed.
    std::istringstream In("xx" + Bad, std::ios::binary);
    In.seekg(2);
    TInteger A(-99);
    try {
      A.LoadFromStream(In);
      ADD_FAILURE() << "accepted a bad stream of " << Bad.size() << " bytes";
    } catch (const EHITStreamError& E) {
      EXPECT_STREQ(E.what(), "TInteger.LoadFromStream\r\nInvalid stream");
    }
    EXPECT_EQ(A.Count(), 0);
    EXPECT_TRUE(IsNormal(A));
    EXPECT_EQ(static_cast<std::int64_t>(In.tellg()), 2);
  }
}

class IntegersFile : public ::testing::Test {
 protected:
  std::string Path = ::testing::TempDir() + "bigint_file_test.hit";
  // The file is removed here so that it also goes when an assertion ends the test early.
  void TearDown() override { std::remove(Path.c_str()); }
};

TEST_F(IntegersFile, RoundTripAndErrors) {
  TInteger A;
  SetHex(A, "-123456789abcdef0123456789abcdef");
  A.SaveToFile(Path);
  TInteger B;
  B.LoadFromFile(Path);
  EXPECT_TRUE(IEqual(A, B));
  {
    std::ifstream In(Path, std::ios::binary);
    char Header[12];
    In.read(Header, 12);
    EXPECT_EQ(std::string(Header, 12), "HIT Integer ");
  }
  {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    // The header differs in the case of one letter and the data behind it is valid, so the
    // comparison has to be exact.
    Out << "HIT integer " << Saved(A);
  }
  try {
    B.LoadFromFile(Path);
    FAIL();
  } catch (const EHITFileError& E) {
    EXPECT_EQ(std::string(E.what()), "TInteger.LoadFromFile\r\nInvalid \"" + Path + "\" file");
  }
  {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    // Nine bytes cover the count, one limb and one byte of the next. The damage lies in the stream
    // part, yet the caller sees the file error, and the integer is zero afterwards.
    Out << "HIT Integer " << Saved(A).substr(0, 9);
  }
  TInteger C(5);
  EXPECT_THROW(C.LoadFromFile(Path), EHITFileError);
  EXPECT_EQ(C.Count(), 0);
  std::remove(Path.c_str());
  TInteger D(6);
  EXPECT_THROW(D.LoadFromFile(Path), std::ios_base::failure);  // no file: the file layer's error
  // A file that cannot be opened leaves the old value in place, unlike one with damaged content.
  EXPECT_TRUE(IEqual(D, 6));
}

}  // namespace
}  // namespace signature::test
