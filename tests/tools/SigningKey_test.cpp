#include "tools/SigningKey.h"

#include <gtest/gtest.h>

#include <random>

#include "signature/AlgorithmRegistry.h"
#include "signature/MD5.h"
#include "signature/RSAPKCS1Signature.h"
#include "signature/RSARegistration.h"
#include "tests/signature/RSATestKeys.h"

namespace tools {
namespace {

using signature::TInteger;
using TBytes = std::vector<std::uint8_t>;

TInteger Decimal(const char* Digits) {
  TInteger X(0);
  for (const char* P = Digits; *P; ++P) {
    IMul(X, 10);
    IAdd(X, *P - '0');
  }
  return X;
}

TEST(IsProbablePrimeTest, KnownPrimesAndCompositesIncludingCarmichaelNumbers) {
  std::mt19937 Rng(1);
  const auto Random = signature::test::SeededRandom(Rng);
  struct Case {
    const char* Value;
    bool Prime;
  };
  const Case Cases[] = {
      {"2", true},
      {"3", true},
      {"4", false},
      {"251", true},
      {"253", false},
      {"257", true},
      {"561", false},
      {"1105", false},
      {"41041", false},  // Carmichael numbers
      {"65537", true},
      {"2147483647", true},
      {"4294967297", false},                               // 2^31 - 1, F5 = 641 * 6700417
      {"3215031751", false},                               // strong pseudoprime to the bases 2, 3, 5 and 7
      {"170141183460469231731687303715884105727", true},   // 2^127 - 1
      {"340282366920938463463374607431768211457", false},  // F7
      {"1", false},
      {"0", false},
  };
  for (const Case& C : Cases) EXPECT_EQ(IsProbablePrime(Decimal(C.Value), 40, Random), C.Prime) << C.Value;
}

TEST(MakeSigningKeyTest, KeyHasTheRequiredShapeAndItsFileReadsBack) {
  const unsigned Seed = std::random_device{}();
  std::mt19937 Rng(Seed);
  const TSigningKey Key = MakeSigningKey(kModulusBits, kExponentBits, signature::test::SeededRandom(Rng));
  EXPECT_NO_THROW(CheckKeyShape(Key)) << "seed " << Seed;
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
  const TSigningKey Other = MakeSigningKey(kModulusBits, kExponentBits, signature::test::SeededRandom(Rng));
  TBytes Mixed = *Other.Public->GetEncoded();
  const TBytes Private = *Key.Private->GetEncoded();
  Mixed.insert(Mixed.end(), Private.begin(), Private.end());
  EXPECT_THROW(DecodeKeyFile(Mixed), SigningError);
}

TEST(CheckKeyShapeTest, RefusesOtherSizes) {
  std::mt19937 Rng(5);
  const TSigningKey Small = MakeSigningKey(512, 80, signature::test::SeededRandom(Rng));
  EXPECT_THROW(CheckKeyShape(Small), SigningError);
  const TSigningKey ShortExponent = signature::test::KeyFromPrimeSizes(512, 512, Rng);  // e = 65537
  EXPECT_THROW(CheckKeyShape(ShortExponent), SigningError);
}

TEST(SignBytesTest, SignatureVerifiesWithThePublicKey) {
  signature::FreeCryptixRegistries();
  signature::RegisterMessageDigests({&signature::ClassOf<signature::TMD5, signature::TMessageDigest>});
  signature::RegisterRSAAlgorithms();
  std::mt19937 Rng(11);
  const TSigningKey Key = MakeSigningKey(kModulusBits, kExponentBits, signature::test::SeededRandom(Rng));
  const TBytes Data(1000, 0x5A);
  const TBytes Sig = SignBytes(Key, Data);
  EXPECT_EQ(Sig.size(), kSignatureSize);
  signature::TMD5_RSA_PKCS1Signature Engine;
  Engine.InitVerify(*Key.Public);
  Engine.Update(Data);
  EXPECT_TRUE(Engine.Verify(Sig));
  signature::FreeCryptixRegistries();
}

}  // namespace
}  // namespace tools
