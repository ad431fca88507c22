/*
 * Makes signing keys and checks their shape, their file form and the signatures made with them. A
 * key must come back unchanged from EncodeKeyFile and DecodeKeyFile, while a file of another
 * length or with numbers that don't belong together is refused with SigningError. The signing test
 * registers the digest and RSA algorithms in shared registries before it signs and verifies, and
 * frees them at the end.
 */
#include "tools/SigningKey.h"

#include <gtest/gtest.h>

#include <random>

#include "signature/registry/AlgorithmRegistry.h"
#include "signature/registry/MD5.h"
#include "signature/rsa/RSAPKCS1Signature.h"
#include "signature/rsa/RSARegistration.h"
#include "oracles/RSATestKeys.h"

#ifdef SETUP_HAVE_OPENSSL
#include "signature/rsa/RSAKeyPairGenerator.h"
#include "oracles/OpenSslOracle.h"
#include "tests/signature/rsa/RSATestSupport.h"
#endif

namespace tools {
namespace {

using TBytes = std::vector<std::uint8_t>;

TEST(MakeSigningKeyTest, KeyHasTheRequiredShapeAndItsFileReadsBack) {
  const TSigningKey Key = MakeSigningKey();
  EXPECT_NO_THROW(CheckKeyShape(Key));
  EXPECT_EQ(Key.Public->GetEncoded()->size(), kKeyBlobSize);
  EXPECT_EQ(Key.Private->GetP().BitSize(), 512);
  EXPECT_EQ(Key.Private->GetQ().BitSize(), 512);

  const TBytes File = EncodeKeyFile(Key);
  const TSigningKey Back = DecodeKeyFile(File);
  EXPECT_EQ(Back.Public->GetEncoded(), Key.Public->GetEncoded());
  EXPECT_EQ(Back.Private->GetEncoded(), Key.Private->GetEncoded());

  TBytes Truncated(File.begin(), File.end() - 1);
  EXPECT_THROW(DecodeKeyFile(Truncated), SigningError);
  TBytes Longer = File;
  Longer.push_back(0);
  EXPECT_THROW(DecodeKeyFile(Longer), SigningError);
  // The modulus of another key with this key's primes: p * q is not n.
  const TSigningKey Other = MakeSigningKey();
  // The public blob comes first and the private one after it. Both have their usual length, so the
  // length check cannot be what refuses this file.
  TBytes Mixed = *Other.Public->GetEncoded();
  const TBytes Private = *Key.Private->GetEncoded();
  Mixed.insert(Mixed.end(), Private.begin(), Private.end());
  EXPECT_THROW(DecodeKeyFile(Mixed), SigningError);
}

TEST(CheckKeyShapeTest, RefusesOtherSizes) {
  std::mt19937 Rng(5);
  // The exponent has the required length here, so the primes of 256 instead of 512 bits are the
  // reason for the refusal.
  const TSigningKey Small = signature::test::KeyFromPrimeSizes(256, 256, Rng, kExponentBits);
  EXPECT_THROW(CheckKeyShape(Small), SigningError);
  // Now the primes fit and the exponent, only 17 bits long, does not.
  const TSigningKey ShortExponent = signature::test::KeyFromPrimeSizes(512, 512, Rng);  // e = 65537
  EXPECT_THROW(CheckKeyShape(ShortExponent), SigningError);
}

// The library's check and, where it is installed, OpenSSL's accept the signer's signature.
TEST(SignBytesTest, SignatureVerifiesWithThePublicKey) {
  // Frees what an earlier test may have registered before this test registers its own.
  signature::FreeCryptixRegistries();
  signature::RegisterMessageDigests({&signature::ClassOf<signature::TMD5, signature::TMessageDigest>});
  signature::RegisterRSAAlgorithms();
  const TSigningKey Key = MakeSigningKey();
  const TBytes Data(1000, 0x5A);
  const TBytes Sig = SignBytes(Key, Data);
  EXPECT_EQ(Sig.size(), kSignatureSize);
  signature::TMD5_RSA_PKCS1Signature Engine;
  Engine.InitVerify(*Key.Public);
  Engine.Update(Data);
  EXPECT_TRUE(Engine.Verify(Sig));
#ifdef SETUP_HAVE_OPENSSL
  // Rebuilt from the key's single numbers, so that EVP_PKEY_check tests each of them against the
  // others.
  const auto Pair = signature::TBaseRSAKeyPairGenerator::MakeKeyPair(
      Key.Public->GetN(), Key.Public->GetE(), Key.Private->GetD(), Key.Private->GetP(), Key.Private->GetQ());
  const signature::test::TPkey Pkey(signature::test::ToOpenSSL(*Pair));
  ASSERT_NE(Pkey, nullptr);
  const signature::test::TCtx Ctx(EVP_PKEY_CTX_new(Pkey.get(), nullptr));
  EXPECT_EQ(EVP_PKEY_check(Ctx.get()), 1) << "primes, modulus and exponents are consistent";
  EXPECT_TRUE(signature::test::VerifyMd5(Pkey.get(), Data, Sig));
  TBytes Damaged = Sig;
  // One flipped bit in the middle leaves the length right, so the refusal must come from the
  // content.
  Damaged[kSignatureSize / 2] ^= 1;
  EXPECT_FALSE(signature::test::VerifyMd5(Pkey.get(), Data, Damaged));
#endif
  signature::FreeCryptixRegistries();
}

}  // namespace
}  // namespace tools
