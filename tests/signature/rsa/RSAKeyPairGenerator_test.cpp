/*
 * Checks the shape of generated RSA pairs, the default strength and when the generator may be
 * used. Initialize fixes the strength and picks the public exponent; each GenerateKeyPair call
 * then finds new primes for that exponent. Asking for a pair before Initialize raises.
 */
#include "signature/rsa/RSAKeyPairGenerator.h"

#include <thread>

#include "signature/registry/CryptixError.h"
#include "tests/signature/rsa/RSATestSupport.h"

namespace signature {
namespace {

// The two top bits of a Bits-bit integer are set and nothing lies above them.
void ExpectTopBits(const TInteger& X, std::int32_t Bits) {
  // The bit size shows that the highest bit is set; bit numbers start at 0, so Bits - 2 is the one
  // below it. With both bits set a prime is at least 3/4 of its range, and 3/4 * 3/4 = 9/16 is
  // above 1/2, so the product of two such primes never falls a bit short of the strength.
  EXPECT_EQ(X.BitSize(), Bits);
  EXPECT_TRUE(X.Bit(Bits - 2)) << "second-highest bit";
}

TEST(RSAKeyPairGenerator, PairsOfEachStrengthHaveTheirShapeAndPassOpenSSLsCheck) {
  for (std::int32_t Strength : {512, 1024, 2048}) {
    SCOPED_TRACE(Strength);
    const auto Pair = test::GeneratePair(Strength);
    const auto& Pub = test::PublicOf(*Pair);
    const auto& Priv = test::PrivateOf(*Pair);
    EXPECT_EQ(Pub.GetN().BitSize(), Strength);
    ExpectTopBits(Pub.GetE(), 80);
    ExpectTopBits(Priv.GetP(), Strength / 2);
    // The second prime gets whatever the first leaves, so the two lengths add up to the strength.
    ExpectTopBits(Priv.GetQ(), Strength - Strength / 2);
    EXPECT_TRUE(IEqual(Priv.GetN(), Pub.GetN()));
#ifdef SETUP_HAVE_OPENSSL
    EVP_PKEY* Key = test::ToOpenSSL(*Pair);
    ASSERT_NE(Key, nullptr);
    EVP_PKEY_CTX* Ctx = EVP_PKEY_CTX_new(Key, nullptr);
    EXPECT_EQ(EVP_PKEY_check(Ctx), 1) << "primes, modulus and exponents are consistent";
    EVP_PKEY_CTX_free(Ctx);
    EXPECT_TRUE(test::OpenSSLToolAccepts(Key)) << "openssl pkey -check";
    EVP_PKEY_free(Key);
#endif
  }
}

TEST(RSAKeyPairGenerator, StrengthOfOneOrLessMeans1024) {
  for (std::int32_t Strength : {0, 1, -5}) {
    TBaseRSAKeyPairGenerator G;
    G.Initialize(Strength, nullptr);
    EXPECT_EQ(G.Strength(), 1024);
  }
  EXPECT_EQ(test::PublicOf(*test::GeneratePair(0)).GetN().BitSize(), 1024);
}

TEST(RSAKeyPairGenerator, GeneratesOnAnotherThreadAndNeverRepeats) {
  std::unique_ptr<TKeyPair> A, B;
  TBaseRSAKeyPairGenerator G;
  G.Initialize(512, nullptr);
  std::thread Worker([&] {
    A = G.GenerateKeyPair();
    B = G.GenerateKeyPair();
  });
  // The main thread may read A and B only after the join, which orders the worker's writes before
  // the checks.
  Worker.join();
  ASSERT_TRUE(A && B);
  EXPECT_FALSE(IEqual(test::PublicOf(*A).GetN(), test::PublicOf(*B).GetN()));
  EXPECT_FALSE(IEqual(test::PrivateOf(*A).GetP(), test::PrivateOf(*A).GetQ()));
  EXPECT_TRUE(IEqual(test::PublicOf(*A).GetE(), test::PublicOf(*B).GetE())) << "one exponent per initialisation";
  TBaseRSAKeyPairGenerator Other;
  Other.Initialize(512, nullptr);
  // A second generator picks its own exponent. With 80 bits, an accidental match is too unlikely
  // to matter.
  EXPECT_FALSE(IEqual(*Other.PublicExponent(), test::PublicOf(*A).GetE()));
}

TEST(RSAKeyPairGenerator, RefusesToGenerateBeforeInitialisation) {
  TBaseRSAKeyPairGenerator G;
  EXPECT_THROW(G.GenerateKeyPair(), ECryptix);
}

}  // namespace
}  // namespace signature
