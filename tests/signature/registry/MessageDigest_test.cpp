/*
 * Checks how the digest base cuts input into blocks, which ranges it refuses and what state a
 * digest call leaves behind. A recording subclass with tiny blocks exposes the buffering itself,
 * while TMD5 is compared with two known digests, those of empty input and of "abc". Updates
 * accumulate in the object until a digest is taken, and taking one returns it to the empty state.
 * Several tests use that reset as evidence that nothing was left over.
 */
#include "signature/registry/MessageDigest.h"

#include <gtest/gtest.h>

#include "signature/registry/CryptixError.h"
#include "signature/registry/MD5.h"
#include "tests/signature/TestData.h"

namespace signature {
namespace {

using test::Bytes;
using test::Hex;

const char* const kEmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e";
const char* const kAbcMd5 = "900150983cd24fb0d6963f7d28e17f72";

// A block digest that records what the base hands it: the blocks compressed and the final count.
class TRecordingDigest final : public TBlockMessageDigest {
 public:
  TRecordingDigest() : TBlockMessageDigest(4) {}
  static std::string GetAlgorithm() { return "REC"; }
  std::string AlgorithmName() const override { return GetAlgorithm(); }
  std::string Blocks;
  int FinishCount = -1;
  int BufferedNow() const { return Buffered(); }

 protected:
  // Hands the unprocessed tail back as the digest, so a test can read from the result what was
  // still buffered. The bytes are copied before EngineReset because Block is only a view.
  TDigest EngineFinish(std::span<const std::uint8_t> Block, std::int32_t Count) override {
    FinishCount = Count;
    TDigest D(Block.begin(), Block.begin() + Count);
    EngineReset();
    return D;
  }
  void EngineTransform(const std::uint8_t* Block) override { Blocks.append(Block, Block + 4).append("|"); }
};

TEST(BlockMessageDigestTest, StagesInputInWholeBlocks) {
  TRecordingDigest D;
  const auto Msg = Bytes("abcdefghij");
  D.Update(Msg, 0, 3);
  EXPECT_EQ(D.Blocks, "");
  // "abc" is already held, so "d" completes the first block, "efgh" forms the second and "i" stays
  // buffered. That is 9 bytes in all, hence the bit count of 72.
  D.Update(Msg, 3, 6);
  EXPECT_EQ(D.Blocks, "abcd|efgh|");
  EXPECT_EQ(D.BufferedNow(), 1);
  EXPECT_EQ(D.BitCount(), 72);
  EXPECT_EQ(D.Digest(), Bytes("i"));
  EXPECT_EQ(D.FinishCount, 1);
  EXPECT_EQ(D.GetDigestLength(), 0);  // the base's length: this class does not say

  TRecordingDigest Exact;
  Exact.Update(Bytes("wxyz"));
  EXPECT_EQ(Exact.Blocks, "wxyz|");
  EXPECT_EQ(Exact.BufferedNow(), 0);
}

TEST(BlockMessageDigestTest, DigestOfIncludesEarlierInput) {
  TMD5 Md5;
  Md5.Update(Bytes("a"));
  EXPECT_EQ(Hex(Md5.DigestOf(Bytes("bc"))), kAbcMd5);
  // Taking the digest above reset the object, so this one covers no input.
  EXPECT_EQ(Hex(Md5.Digest()), kEmptyMd5);
}

TEST(BlockMessageDigestTest, RangesOutsideTheBufferAreRefused) {
  TMD5 Md5;
  const auto Msg = Bytes("abc");
  struct Case {
    std::size_t Offset, Len;
  };
  // The text has 3 bytes. In the last case Offset + Len wraps round to 0, so a check that merely
  // added the two would let it pass.
  for (Case C : {Case{0, 4}, Case{4, 0}, Case{2, 2}, Case{1, SIZE_MAX}}) {
    EXPECT_THROW(Md5.Update(Msg, C.Offset, C.Len), ECryptix) << C.Offset << "+" << C.Len;
  }
  // An offset equal to the size is valid with length 0. The plain "abc" digest below also shows
  // that the refused calls added no bytes.
  Md5.Update(Msg, 3, 0);
  Md5.Update(Msg, 0, 3);
  EXPECT_EQ(Hex(Md5.Digest()), kAbcMd5);
}

TEST(MessageDigestTest, EmptyBufferIsEmptyInput) {
  TMD5 Md5;
  Md5.Update(std::vector<std::uint8_t>{}, 0, 0);
  Md5.Update({});
  EXPECT_EQ(Hex(Md5.Digest()), kEmptyMd5);
}

TEST(MessageDigestTest, InputPastTwoToThe59BytesRaisesWithTheAlgorithmName) {
  if constexpr (sizeof(std::size_t) < 8) GTEST_SKIP() << "needs a 64-bit size_t";
  TMD5 Md5;
  // A span over one real byte claiming more length is never read: the limit is checked first.
  std::uint8_t Byte = 0;
  const auto Big = static_cast<std::size_t>(std::uint64_t{1} << 59);
  // The span is one byte longer than the length passed, so the range itself is valid and only the
  // input limit can raise.
  std::span<const std::uint8_t> Huge(&Byte, Big + 1);
  try {
    Md5.Update(Huge, 0, Big);
    FAIL() << "no exception";
  } catch (const ECryptix& E) {
    EXPECT_STREQ(E.what(), "MD5: Maximum input length exceeded");
  }
}

TEST(MessageDigestTest, DigestIntoChecksTheRoomAndLosesTheDigestWhenShort) {
  TMD5 Md5;
  std::vector<std::uint8_t> Buf(20, 0xEE);
  Md5.Update(Bytes("abc"));
  // The 16 digest bytes land at 2 to 17. The filler at 1 and 18 must survive, although the stated
  // room reaches to 19.
  EXPECT_EQ(Md5.EngineDigestInto(Buf, 2, 18), 16);
  EXPECT_EQ(Hex(TDigest(Buf.begin() + 2, Buf.begin() + 18)), kAbcMd5);
  EXPECT_EQ(Buf[1], 0xEE);
  EXPECT_EQ(Buf[18], 0xEE);

  struct Case {
    std::size_t Size, Offset, Len;
  };
  // Each case leaves fewer than 16 usable bytes: a length of 15, then 15 and 14 bytes left behind
  // the offset, an offset past the end, and a buffer of 10.
  for (Case C : {Case{20, 0, 15}, Case{20, 5, 20}, Case{20, 6, 30}, Case{20, 30, 20}, Case{10, 0, 16}}) {
    std::vector<std::uint8_t> Out(C.Size);
    Md5.Update(Bytes("abc"));
    try {
      Md5.EngineDigestInto(Out, C.Offset, C.Len);
      ADD_FAILURE() << "no exception for " << C.Size << "/" << C.Offset << "/" << C.Len;
    } catch (const ECryptix& E) {
      EXPECT_STREQ(E.what(), "insufficient space for buf");
    }
    // The failed call has already consumed "abc", so the object is empty again and the next case
    // starts fresh.
    EXPECT_EQ(Hex(Md5.Digest()), kEmptyMd5);
  }
}

}  // namespace
}  // namespace signature
