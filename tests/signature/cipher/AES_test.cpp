/*
 * Checks AES against a file of known answers and then its block size, its refusal of a 31-byte key
 * and its use of only the first 32 bytes of a longer one.
 */
#include "signature/cipher/AES.h"

#include "signature/registry/CryptixError.h"
#include "tests/signature/cipher/CipherTestSupport.h"

namespace signature {
namespace {

using test::FromHex;
using test::Make;
using test::RawKey;
using Bytes = std::vector<std::uint8_t>;

TEST(AES, KnownAnswers) { test::CheckKnownAnswers("AES", "aes256-fips197.txt"); }

TEST(AES, WorksOnSixteenByteBlocksAndRefusesShortKeys) {
  auto C = Make("AES/CBC/PKCS#7");
  EXPECT_EQ(C->BlockSize(), 16);
  auto Short = RawKey(Bytes(31, 7));
  try {
    C->InitEncrypt(Short.get());
    ADD_FAILURE();
  } catch (const ECryptix& E) {
    EXPECT_STREQ(E.what(), "AES: Invalid user key length");
  }
  auto Key = RawKey(Bytes(32, 7));
  C->InitEncrypt(Key.get());
  // PKCS#7 fills the 15 bytes up to one block with a single pad byte.
  EXPECT_EQ(C->Crypt(Bytes(15), 0, 15).size(), 16u);
  // Extra key bytes past the first 32 are ignored.
  auto Long = RawKey([] { Bytes B(40, 7); B[35] = 1; return B; }());
  auto A = Make("AES"), B = Make("AES");
  A->InitEncrypt(Key.get());
  B->InitEncrypt(Long.get());
  // Two whole blocks, because these ciphers were made without padding and would refuse a partial
  // one.
  const Bytes Plain = test::RandomBytes(32);
  EXPECT_EQ(A->Crypt(Plain, 0, 32), B->Crypt(Plain, 0, 32));
}

}  // namespace
}  // namespace signature
