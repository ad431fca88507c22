/*
 * Checks RC4 through its key stream, its behaviour across calls and its refusal of an empty key.
 * The vector file supplies a key, an offset and sixteen expected stream bytes per line.
 */
#include "signature/cipher/RC4.h"

#include <sstream>

#include "signature/registry/CryptixError.h"
#include "tests/signature/cipher/CipherTestSupport.h"

namespace signature {
namespace {

using test::FromHex;
using test::Make;
using test::RawKey;
using Bytes = std::vector<std::uint8_t>;

TEST(RC4, KeyStreamOfRfc6229) {
  const auto Lines = test::ReadCaseLines("rc4-rfc6229.txt");
  ASSERT_FALSE(Lines.empty());
  std::string LastKey;
  Bytes Stream;
  for (const auto& Line : Lines) {
    std::istringstream In(Line);
    std::string K, Expected;
    std::size_t Offset = 0;
    In >> K >> Offset >> Expected;
    // Lines that follow each other with the same key share one generated stream, so only a change
    // of key encrypts again.
    if (K != LastKey) {
      // The key stream is the encryption of zero bytes.
      auto C = Make("RC4");
      auto Key = RawKey(FromHex(K));
      C->InitEncrypt(Key.get());
      // 4112 is 4096 + 16, so the last sample that fits starts at offset 4096.
      const Bytes Zeros(4112);
      Stream = C->Crypt(Zeros, 0, static_cast<std::int32_t>(Zeros.size()));
      LastKey = K;
    }
    ASSERT_LE(Offset + 16, Stream.size());
    EXPECT_EQ(test::Hex(Bytes(Stream.begin() + Offset, Stream.begin() + Offset + 16)), Expected) << K << " @" << Offset;
  }
}

TEST(RC4, SplitsDoNotChangeTheStreamAndInitialisationRestartsIt) {
  const Bytes KeyBytes = test::RandomBytes(13);
  auto Key = RawKey(KeyBytes);
  const Bytes Data = test::RandomBytes(1000);
  auto A = Make("RC4"), B = Make("RC4");
  A->InitEncrypt(Key.get());
  B->InitEncrypt(Key.get());
  const Bytes Whole = A->Crypt(Data, 0, 1000);
  EXPECT_EQ(test::RunSplit(*B, Data), Whole);
  // B has already used 1000 stream bytes; decryption only matches because initialising goes back
  // to the start of the stream.
  B->InitDecrypt(Key.get());
  EXPECT_EQ(B->Crypt(Whole, 0, 1000), Data);
}

TEST(RC4, KeyWithoutBytesNamesTheKeysAlgorithm) {
  auto C = Make("RC4");
  auto Key = RawKey(Bytes(), "SECRET");
  try {
    C->InitEncrypt(Key.get());
    ADD_FAILURE();
  } catch (const ECryptix& E) {
    // The prefix comes from the key's own algorithm name, not from the cipher's.
    EXPECT_STREQ(E.what(), "SECRET: Null user key");
  }
}

}  // namespace
}  // namespace signature
