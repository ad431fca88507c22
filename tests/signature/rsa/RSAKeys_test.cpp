/*
 * Checks the byte format of RSA keys and the rules their constructors keep. An integer is stored
 * as a two-byte big-endian bit count followed by its magnitude, and reading or writing one moves a
 * cursor past it, so a key is simply several such fields in a row. The key tests build on this: a
 * public blob holds the exponent and then the modulus, a private encoding d, p, q and u. Missing
 * or unsuitable values raise with a fixed text.
 */
#include "signature/rsa/RSAKeys.h"

#include <gtest/gtest.h>

#include "signature/registry/CryptixError.h"
#include "tests/signature/TestData.h"
#include "oracles/RSATestKeys.h"

namespace signature {
namespace {

using test::FromBytes;
using test::Hex;
using test::ToBytes;
using TBytes = std::vector<std::uint8_t>;

TEST(MPITest, ReadTakesTheCountedBytesAndAdvances) {
  struct Case {
    TBytes Field;
    const char* Value;  // hex of the integer, "" for none
    std::size_t Used;
  };
  // The count is in bits and rounds up to whole bytes: 0x0009 asks for 2 bytes, so 4 are used with
  // the count itself. A count of 0 gives no integer, not the integer 0.
  const Case Cases[] = {
      {{0x00, 0x00, 0xAA}, "", 2},
      {{0x00, 0x08, 0xFF, 0xAA}, "ff", 3},
      {{0x00, 0x09, 0x01, 0x02, 0xAA}, "0102", 4},
      {{0x00, 0x10, 0x00, 0x05}, "05", 4},  // a larger count costs only leading zero bytes
      {{0x00, 0x01, 0x01}, "01", 3},
  };
  for (const Case& C : Cases) {
    std::span<const std::uint8_t> Cursor(C.Field);
    auto X = ReadMPI(Cursor);
    EXPECT_EQ(X ? Hex(ToBytes(*X)) : "", C.Value);
    EXPECT_EQ(C.Field.size() - Cursor.size(), C.Used);
  }
}

TEST(MPITest, ReadPastTheEndRaisesAndKeepsTheCursor) {
  // Nothing at all, half a count, 9 bits with one byte instead of two, and 0x0400 = 1024 bits with
  // one byte instead of 128.
  for (const TBytes& Field : {TBytes{}, TBytes{0x00}, TBytes{0x00, 0x09, 0x01}, TBytes{0x04, 0x00, 0x01}}) {
    std::span<const std::uint8_t> Cursor(Field);
    EXPECT_THROW(ReadMPI(Cursor), ECryptix) << Hex(Field);
    // A failed read does not even consume the count, so the caller's position still marks the
    // start of the field.
    EXPECT_EQ(Cursor.size(), Field.size());
  }
}

TEST(MPITest, WriteEncodesTheMagnitudeAndRefusesWhatDoesNotFit) {
  struct Case {
    std::int64_t Value;
    const char* Field;
  };
  // The count is the exact bit length: 0x1234 has 13 bits, hence 000d. The sign is not stored, so
  // -5 is written like 5.
  for (Case C : {Case{0, "0000"}, Case{1, "000101"}, Case{-5, "000305"}, Case{0x1234, "000d1234"},
                 Case{0x80, "000880"}}) {
    // One spare byte behind the field shows that the write ends exactly where MPISize says and
    // moves the cursor just that far.
    TBytes Out(MPISize(TInteger(C.Value)) + 1, 0xEE);
    std::span<std::uint8_t> Cursor(Out);
    WriteMPI(Cursor, TInteger(C.Value));
    EXPECT_EQ(Hex(TBytes(Out.begin(), Out.end() - 1)), C.Field);
    EXPECT_EQ(Cursor.size(), 1u);
  }
  // 0x1234 needs 2 + 2 bytes, one more than there is. The cursor must stay where it was.
  TBytes Small(3);
  std::span<std::uint8_t> Cursor(Small);
  EXPECT_THROW(WriteMPI(Cursor, TInteger(0x1234)), ECryptix);
  EXPECT_EQ(Cursor.size(), 3u);

  TInteger Huge(1);
  IShl(Huge, 65535);  // 65,536 bits: one more than the count can say
  // 65,536 and 65,535 bits both take 8192 bytes, so this buffer has room for either number. The
  // refusal therefore comes from the count and not from a lack of space.
  TBytes Room(MPISize(Huge));
  std::span<std::uint8_t> Big(Room);
  EXPECT_EQ(test::ErrorText([&] { WriteMPI(Big, Huge); }), "WriteMPI: integer of more than 65535 bits");
  IShr(Huge, 1);
  std::span<std::uint8_t> Fits(Room);
  WriteMPI(Fits, Huge);
  EXPECT_EQ(Room[0], 0xFF);
  EXPECT_EQ(Room[1], 0xFF);
}

class RSAKeysTest : public ::testing::Test {
 protected:
  const unsigned Seed = test::SharedKey().Seed;
  const tools::TSigningKey* const Key = &test::SharedKey().Key;
};

TEST_F(RSAKeysTest, BlobOf142BytesReadsBackAndEncodesTheSame) {
  const TBytes Blob = *Key->Public->GetEncoded();
  // The exponent field is 2 + 10 bytes for 80 bits (0x0050) and the modulus field 2 + 128 for 1024
  // bits (0x0400), so the modulus starts at offset 12.
  ASSERT_EQ(Blob.size(), 142u) << "seed " << Seed;
  EXPECT_EQ(Hex(TBytes(Blob.begin(), Blob.begin() + 2)), "0050");
  EXPECT_EQ(Hex(TBytes(Blob.begin() + 12, Blob.begin() + 14)), "0400");
  auto Read = TBaseRSAPublicKey::CreateFromBlob(Blob);
  EXPECT_EQ(Read->GetE().BitSize(), 80);
  EXPECT_EQ(Read->GetN().BitSize(), 1024);
  EXPECT_EQ(Read->GetEncoded(), Blob);
  EXPECT_EQ(Read->GetFormat(), "");
  EXPECT_EQ(Read->GetAlgorithm(), "RSA");
  EXPECT_EQ(TRawRSAPublicKey(Read->GetN(), Read->GetE()).GetFormat(), "RAW");
}

TEST_F(RSAKeysTest, BlobsThatGiveNoKeyRaise) {
  TBytes Blob = *Key->Public->GetEncoded();
  // One byte short: the modulus count still asks for 128 bytes, but 127 are left.
  EXPECT_THROW(TBaseRSAPublicKey::CreateFromBlob(std::span(Blob).first(141)), ECryptix);
  TBytes NoExponent{0x00, 0x00};
  // Keeps the modulus field, which starts at 12, behind an exponent count of 0.
  NoExponent.insert(NoExponent.end(), Blob.begin() + 12, Blob.end());
  EXPECT_EQ(test::ErrorText([&] { TBaseRSAPublicKey::CreateFromBlob(NoExponent); }), "e == null");
  TBytes NoModulus(Blob.begin(), Blob.begin() + 12);
  NoModulus.insert(NoModulus.end(), {0x00, 0x00});
  EXPECT_EQ(test::ErrorText([&] { TBaseRSAPublicKey::CreateFromBlob(NoModulus); }), "n == null");
  // With both missing, the modulus is the one reported, so it is checked first.
  EXPECT_EQ(test::ErrorText([] { TBaseRSAPublicKey(nullptr, nullptr); }), "n == null");
}

TEST_F(RSAKeysTest, PrivateKeyComputesNAndTheInverseAndReplacesAWrongOne) {
  const TBaseRSAPrivateKey& Pri = *Key->Private;
  // u is the inverse of q modulo p, so u * q mod p must be 1.
  TInteger Check(Pri.GetU());
  IMul(Check, Pri.GetQ());
  IMod(Check, Pri.GetP());
  EXPECT_TRUE(IEqual(Check, 1));
  EXPECT_TRUE(IEqual(Pri.GetN(), Key->Public->GetN()));

  TInteger Wrong(Pri.GetU());
  // u + 1 is not the inverse. The constructor raises no error but puts the right value in its
  // place, so GetU can be relied on whatever was passed.
  IInc(Wrong);
  TRawRSAPrivateKey Given(Pri.GetD(), Pri.GetP(), Pri.GetQ(), &Wrong);
  EXPECT_TRUE(IEqual(Given.GetU(), Pri.GetU()));
  TRawRSAPrivateKey Right(Pri.GetD(), Pri.GetP(), Pri.GetQ(), &Pri.GetU());
  EXPECT_TRUE(IEqual(Right.GetU(), Pri.GetU()));
  EXPECT_EQ(Right.GetFormat(), "RAW");

  const TBytes Encoded = *Pri.GetEncoded();
  std::span<const std::uint8_t> Cursor(Encoded);
  for (const TInteger* X : {&Pri.GetD(), &Pri.GetP(), &Pri.GetQ(), &Pri.GetU()})
    EXPECT_TRUE(IEqual(*ReadMPI(Cursor), *X));
  // Nothing follows the four fields: n is not stored, since it is the product of p and q.
  EXPECT_TRUE(Cursor.empty());

  // The same prime given twice has no inverse modulo itself, so no u exists.
  EXPECT_EQ(test::ErrorText([&] { TRawRSAPrivateKey(Pri.GetD(), Pri.GetP(), Pri.GetP()); }),
            "gcd(q, p) != 1");
  EXPECT_EQ(test::ErrorText([&] { TBaseRSAPrivateKey(nullptr, Pri.GetP(), Pri.GetQ(), nullptr); }),
            "d == null");
}

TEST_F(RSAKeysTest, TextForms) {
  EXPECT_EQ(IntegerText(nullptr), "NULL");
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the text begins with this prefix.
  EXPECT_EQ(Key->Public->ToString().rfind("RSAPublicKey:\r\nn:", 0), 0u);
  EXPECT_NE(Key->Public->ToString().find("\r\ne:"), std::string::npos);
  const std::string Private = Key->Private->ToString();
  EXPECT_EQ(Private.rfind("RSAPrivateKey:\r\nd:", 0), 0u);
  EXPECT_NE(Private.find("\r\nq^-1 mod p:"), std::string::npos);
}

TEST(BigEndianTest, ConversionsPadAndRefuse) {
  EXPECT_TRUE(IEqual(FromBytes(TBytes{}), 0));
  EXPECT_TRUE(IEqual(FromBytes(TBytes{0, 0, 1, 2}), 0x102));
  // The width is the caller's: 0x102 fills 2 of 4 bytes and gets zeros in front. Zero fits even a
  // width of 0, while 0x10000 needs 3 bytes and is refused for 2, not cut.
  EXPECT_EQ(IntegerToBigEndian(TInteger(0x102), 4), (TBytes{0, 0, 1, 2}));
  EXPECT_EQ(IntegerToBigEndian(TInteger(0), 0), TBytes{});
  EXPECT_THROW(IntegerToBigEndian(TInteger(0x10000), 2), ECryptix);
}

}  // namespace
}  // namespace signature
