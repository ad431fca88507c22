/*
 * Checks MD5 against fixed vectors and, where OpenSSL is available, against its implementation.
 * The same message is fed whole, byte by byte and in pieces, since the digest must not depend on
 * how input is divided. Most tests reuse one TMD5 object, so they also rely on Digest returning it
 * to its initial state.
 */
#include "signature/registry/MD5.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/signature/TestData.h"

#ifdef SETUP_HAVE_OPENSSL
#include <openssl/evp.h>
#endif

namespace signature {
namespace {

using test::Bytes;
using test::Hex;

struct Md5Case {
  std::string Digest;
  std::string Message;
};

std::vector<Md5Case> Rfc1321Suite() {
  std::vector<Md5Case> Cases;
  // A line is the digest, one blank and the message in quotes. Taking the first and last quote
  // lets the message contain quotes itself, and an empty message gives "".
  for (const std::string& Line : test::ReadCaseLines("signature/md5-rfc1321.txt")) {
    auto Open = Line.find('"');
    auto Close = Line.rfind('"');
    // With a single quote both searches find the same place, so Close == Open marks a line without
    // a closing one.
    if (Open == std::string::npos || Close == Open) throw std::runtime_error("bad vector line: " + Line);
    Cases.push_back({Line.substr(0, Open - 1), Line.substr(Open + 1, Close - Open - 1)});
  }
  return Cases;
}

TEST(MD5Test, Rfc1321SuiteFedWholeBytewiseAndInRandomSplits) {
  const auto Cases = Rfc1321Suite();
  ASSERT_EQ(Cases.size(), 7u);
  // The seed appears in the failure messages, so that a failing split can be repeated.
  const unsigned Seed = std::random_device{}();
  std::mt19937 Rng(Seed);
  TMD5 Md5;
  for (const Md5Case& C : Cases) {
    const auto Msg = Bytes(C.Message);
    Md5.Update(Msg);
    EXPECT_EQ(Hex(Md5.Digest()), C.Digest) << "whole: " << C.Message;

    for (std::uint8_t B : Msg) Md5.UpdateByte(B);
    EXPECT_EQ(Hex(Md5.Digest()), C.Digest) << "byte by byte: " << C.Message;

    for (std::size_t At = 0; At < Msg.size();) {
      // A length of 0 can be drawn, so empty updates between others are covered as well; the loop
      // ends once the pieces add up to the message.
      std::size_t Len = std::uniform_int_distribution<std::size_t>(0, Msg.size() - At)(Rng);
      Md5.Update(Msg, At, Len);
      At += Len;
    }
    EXPECT_EQ(Hex(Md5.Digest()), C.Digest) << "random splits, seed " << Seed << ": " << C.Message;

    EXPECT_EQ(Hex(TMD5().DigestOf(Msg)), C.Digest) << "DigestOf: " << C.Message;
  }
}

// Fixed answers at the padding boundaries, so that the Win32 build, which has no OpenSSL to
// compare with, checks them too: each message whole, byte by byte and split in two at every place.
TEST(MD5Test, PaddingBoundaryLengthsFedWholeBytewiseAndSplitEverywhere) {
  const auto Lines = test::ReadCaseLines("signature/md5-padding-lengths.txt");
  ASSERT_EQ(Lines.size(), 6u);
  TMD5 Md5;
  for (const std::string& Line : Lines) {
    const std::size_t Blank = Line.find(' ');
    ASSERT_NE(Blank, std::string::npos) << Line;
    const std::size_t Len = std::stoul(Line.substr(0, Blank));
    const std::string Want = Line.substr(Blank + 1);
    std::vector<std::uint8_t> Msg(Len);
    for (std::size_t I = 0; I < Len; ++I) Msg[I] = static_cast<std::uint8_t>(I);

    EXPECT_EQ(Hex(TMD5().DigestOf(Msg)), Want) << "whole, length " << Len;
    for (std::uint8_t B : Msg) Md5.UpdateByte(B);
    EXPECT_EQ(Hex(Md5.Digest()), Want) << "byte by byte, length " << Len;
    // Both ends are included: splits at 0 and at Len pair an empty update with the whole message.
    for (std::size_t Split = 0; Split <= Len; ++Split) {
      Md5.Update(Msg, 0, Split);
      Md5.Update(Msg, Split, Len - Split);
      EXPECT_EQ(Hex(Md5.Digest()), Want) << "split at " << Split << ", length " << Len;
    }
  }
}

TEST(MD5Test, MillionAsAcrossManyBlocks) {
  TMD5 Md5;
  const std::vector<std::uint8_t> Chunk(1000, 'a');
  // 1000 is not a multiple of 64: the first chunk fills 15 blocks and leaves 40 bytes over, so
  // later chunks start at changing places within a block.
  for (int I = 0; I < 1000; ++I) Md5.Update(Chunk);
  EXPECT_EQ(Hex(Md5.Digest()), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(MD5Test, DigestResetsSoASecondDigestIsOfEmptyInput) {
  TMD5 Md5;
  EXPECT_EQ(Hex(Md5.Digest()), "d41d8cd98f00b204e9800998ecf8427e");
  Md5.Update(Bytes("abc"));
  EXPECT_EQ(Hex(Md5.Digest()), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Hex(Md5.Digest()), "d41d8cd98f00b204e9800998ecf8427e");
  Md5.Update(Bytes("abc"));
  // Drops the pending "abc", so the next digest is again that of empty input.
  Md5.Reset();
  EXPECT_EQ(Hex(Md5.Digest()), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5.GetDigestLength(), 16);
  EXPECT_EQ(Md5.EngineGetBlockSize(), 64);
  EXPECT_EQ(Md5.BitCount(), 0);
}

#ifdef SETUP_HAVE_OPENSSL
std::string OpenSslMd5(const std::vector<std::uint8_t>& Msg) {
  unsigned char Out[EVP_MAX_MD_SIZE];
  unsigned int Len = 0;
  EXPECT_EQ(EVP_Digest(Msg.data(), Msg.size(), Out, &Len, EVP_md5(), nullptr), 1);
  return Hex(std::vector<std::uint8_t>(Out, Out + Len));
}

// Every length 0 to 130 crosses the padding cases: 55 bytes left in the last block take one
// compression to finish, 56 to 63 take two.
TEST(MD5Test, AgreesWithOpenSslForLengthsUpTo130) {
  const unsigned Seed = std::random_device{}();
  std::mt19937 Rng(Seed);
  TMD5 Md5;
  // 130 is two full blocks of 64 and two bytes, so the padding cases are met after zero and after
  // one whole block.
  for (std::size_t Len = 0; Len <= 130; ++Len) {
    std::vector<std::uint8_t> Msg(Len);
    for (auto& B : Msg) B = static_cast<std::uint8_t>(Rng());
    Md5.Update(Msg);
    EXPECT_EQ(Hex(Md5.Digest()), OpenSslMd5(Msg)) << "length " << Len << ", seed " << Seed;
    // At length 130 the parts are 43 and 87 bytes: the second call must first complete the
    // buffered block with 21 bytes before taking more.
    std::size_t Split = Len / 3;
    Md5.Update(Msg, 0, Split);
    Md5.Update(Msg, Split, Len - Split);
    EXPECT_EQ(Hex(Md5.Digest()), OpenSslMd5(Msg)) << "split length " << Len << ", seed " << Seed;
  }
}
#endif

}  // namespace
}  // namespace signature
