/*
 * Checks the raw RSA cipher: how it cuts data into blocks, how it agrees with OpenSSL and which
 * error texts it raises. With a modulus of k bytes, plaintext goes in as blocks of k - 1 bytes and
 * comes out as blocks of k, and decryption reverses this. One key pair is generated for the whole
 * suite and shared, so the tests must not change it.
 */
#include "signature/rsa/RSACipher.h"

#include <functional>

#include "signature/registry/CryptixError.h"
#include "signature/rsa/RSARegistration.h"
#include "tests/signature/rsa/RSATestSupport.h"

namespace signature {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::ErrorOf;

class RSACipher : public ::testing::Test {
 protected:
  // Registration comes first because the ciphers are made by name. The pair is generated once, as
  // generating RSA keys is slow; the suite then owns the released pointer until TearDownTestSuite
  // deletes it.
  static void SetUpTestSuite() {
    test::RegisterAll();
    RegisterRSAAlgorithms();
    Pair_ = test::GeneratePair(1024).release();
  }
  static void TearDownTestSuite() {
    delete Pair_;
    Pair_ = nullptr;
  }
  static const TKeyPair& Pair() { return *Pair_; }
  // Modulus length in bytes, 128 for the 1024-bit pair. It is the ciphertext block size; a
  // plaintext block has one byte less, so its value stays below the modulus.
  static std::int32_t K() { return test::PublicOf(Pair()).GetN().ByteSize(); }

  static std::unique_ptr<TCipher> Keyed(bool Encrypt, const TKey& Key) {
    auto C = test::Make("RSA");
    if (Encrypt) {
      C->InitEncrypt(&Key);
    } else {
      C->InitDecrypt(&Key);
    }
    return C;
  }

 private:
  static inline TKeyPair* Pair_ = nullptr;
};

TEST_F(RSACipher, BlocksRoundTripAndShortValuesStartWithZeros) {
  EXPECT_EQ(K(), 128);
  // Three plaintext blocks of 127 bytes, 381 in all, become three of 128, or 384.
  const Bytes Plain = test::RandomBytes(3 * (K() - 1));
  const Bytes Encrypted = Keyed(true, test::PublicOf(Pair()))->Crypt(Plain, 0, static_cast<std::int32_t>(Plain.size()));
  ASSERT_EQ(Encrypted.size(), 3u * K());
  EXPECT_EQ(Keyed(false, Pair())->Crypt(Encrypted, 0, static_cast<std::int32_t>(Encrypted.size())), Plain);
  // With the whole pair the private values come along; the result is the same.
  EXPECT_EQ(Keyed(true, Pair())->Crypt(Plain, 0, static_cast<std::int32_t>(Plain.size())), Encrypted);

  Bytes One(static_cast<std::size_t>(K() - 1), 0);
  One.back() = 1;
  const Bytes Out = Keyed(true, Pair())->Crypt(One, 0, K() - 1);
  Bytes Expected(static_cast<std::size_t>(K()), 0);
  Expected.back() = 1;
  EXPECT_EQ(Out, Expected) << "1^e = 1, right-aligned behind zero bytes";
}

#ifdef SETUP_HAVE_OPENSSL
TEST_F(RSACipher, EqualsOpenSSLsRawOperations) {
  EVP_PKEY* Key = test::ToOpenSSL(Pair());
  for (int Round = 0; Round < 10; ++Round) {
    const Bytes Plain = test::RandomBytes(static_cast<std::size_t>(K() - 1));
    // The zero in front widens the 127-byte plaintext to the 128 bytes that a raw operation takes
    // without changing its value. It is dropped again from the decrypted block below.
    Bytes Padded(1, 0);
    Padded.insert(Padded.end(), Plain.begin(), Plain.end());
    const Bytes Ours = Keyed(true, test::PublicOf(Pair()))->Crypt(Plain, 0, K() - 1);
    ASSERT_EQ(test::Hex(Ours), test::Hex(test::OpenSSLRaw(Key, Padded, true)));
    const Bytes Back = test::OpenSSLRaw(Key, Ours, false);
    ASSERT_EQ(Bytes(Back.begin() + 1, Back.end()), Keyed(false, test::PrivateOf(Pair()))->Crypt(Ours, 0, K()));
  }
  EVP_PKEY_free(Key);
}
#endif

TEST_F(RSACipher, ErrorTexts) {
  auto Bare = test::Make("RSA");
  EXPECT_EQ(ErrorOf([&] { Bare->EnginePlaintextBlockSize(); }), "RSA: Block size is not valid until key is set");
  EXPECT_EQ(ErrorOf([&] { Bare->EngineCiphertextBlockSize(); }), "RSA: Block size is not valid until key is set");
  const auto Secret = test::RawKey(Bytes(16, 1));
  EXPECT_EQ(ErrorOf([&] { Bare->InitEncrypt(Secret.get()); }), "RSA: Not an RSA key");
  // A private key alone passes as an RSA key but has no public half to encrypt with, hence a
  // different text from the one for the plain byte key.
  EXPECT_EQ(ErrorOf([&] { Bare->InitEncrypt(&test::PrivateOf(Pair())); }), "RSA: key is null");
  EXPECT_EQ(ErrorOf([&] { Bare->InitDecrypt(&test::PublicOf(Pair())); }), "RSA: Not an RSA Private key");
  EXPECT_EQ(ErrorOf([&] { Bare->InitDecrypt(nullptr); }), "key is null");

  auto Enc = Keyed(true, Pair());
  // Encryption takes 127 bytes and gives 128, so there is no single block size to return.
  EXPECT_EQ(ErrorOf([&] { Enc->BlockSize(); }), "blockSize called when plaintext and ciphertext block sizes differ");
  Bytes None;
  EXPECT_EQ(ErrorOf([&] { Enc->EngineUpdate(None, 0, -1, None, 0); }), "inLen < 0");

  auto Dec = Keyed(false, Pair());
  // As a number this is 2^1024 - 1, which no 1024-bit modulus exceeds.
  const Bytes AllOnes(static_cast<std::size_t>(K()), 0xFF);
  EXPECT_EQ(ErrorOf([&] { Dec->Crypt(AllOnes, 0, K()); }), "RSA: Input block value is out of range (>= modulus)");
  // A ciphertext whose plaintext needs all k bytes cannot be written to a (k - 1)-byte block.
  TInteger Y(test::PublicOf(Pair()).GetN());
  IDec(Y);
  TInteger X(Y);
  IPowMod(X, test::PublicOf(Pair()).GetE(), test::PublicOf(Pair()).GetN());
  const Bytes Block = IntegerToBigEndian(X, static_cast<std::size_t>(K()));
  EXPECT_EQ(ErrorOf([&] { Dec->Crypt(Block, 0, K()); }), "Decryption failed, wrong key?");
}

}  // namespace
}  // namespace signature
