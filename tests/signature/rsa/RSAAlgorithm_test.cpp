/*
 * Compares the ways of computing an RSA power: directly with the full exponent, and through the
 * primes p and q with the inverse u. Both must give the same number, and the public operation must
 * bring the input back. The fixture's tests use a shared signing key; with OpenSSL available, a
 * key generated there serves as an independent reference.
 */
#include "signature/rsa/RSAAlgorithm.h"

#include <gtest/gtest.h>

#include "oracles/RSATestKeys.h"

#ifdef SETUP_HAVE_OPENSSL
#include "oracles/OpenSslOracle.h"
#endif

namespace signature {
namespace {

using test::FromBytes;
using test::ToBytes;

class RSAAlgorithmTest : public ::testing::Test {
 protected:
  const unsigned Seed = test::SharedKey().Seed;
  const tools::TSigningKey* const Key = &test::SharedKey().Key;
};

TEST_F(RSAAlgorithmTest, ChineseRemainderEqualsDirectFormAndInvertsThePublicOperation) {
  const TBaseRSAPrivateKey& Pri = *Key->Private;
  const TInteger& n = Pri.GetN();
  std::mt19937 Rng(Seed + 1);
  for (int Round = 0; Round < 8; ++Round) {
    // 127 bytes are at most 1016 bits, so X is below the 1024-bit modulus. A larger X would come
    // back reduced and the round trip could not match.
    std::vector<std::uint8_t> Bytes(127);
    test::SeededRandom(Rng)(Bytes);
    const TInteger X = FromBytes(Bytes);
    auto Direct = TRSAAlgorithm::RSA(X, n, Pri.GetD());
    auto Crt = TRSAAlgorithm::RSA(X, n, Pri.GetD(), &Pri.GetP(), &Pri.GetQ(), &Pri.GetU());
    // The same u with the primes exchanged: u is then the inverse of the first prime.
    auto Swapped = TRSAAlgorithm::RSA(X, n, Pri.GetD(), &Pri.GetQ(), &Pri.GetP(), &Pri.GetU());
    EXPECT_TRUE(IEqual(*Direct, *Crt)) << "seed " << Seed;
    EXPECT_TRUE(IEqual(*Direct, *Swapped)) << "seed " << Seed;
    auto Back = TRSAAlgorithm::RSA(*Crt, n, Key->Public->GetE());
    EXPECT_TRUE(IEqual(*Back, X)) << "seed " << Seed;
    // The result must be the fully reduced one, not merely a number congruent to X.
    EXPECT_LT(ICmp(*Back, n), 0);
  }
}

TEST_F(RSAAlgorithmTest, ZeroAndOneAreFixedPointsOfBothForms) {
  const TBaseRSAPrivateKey& Pri = *Key->Private;
  // These values give the same remainder for both primes, so the step that joins the two halves
  // has a difference of zero to deal with.
  for (std::int64_t V : {0, 1}) {
    const TInteger X(V);
    EXPECT_TRUE(IEqual(*TRSAAlgorithm::RSA(X, Pri.GetN(), Key->Public->GetE()), V));
    EXPECT_TRUE(
        IEqual(*TRSAAlgorithm::RSA(X, Pri.GetN(), Pri.GetD(), &Pri.GetP(), &Pri.GetQ(), &Pri.GetU()), V));
  }
}

TEST_F(RSAAlgorithmTest, InputsAreNotChanged) {
  const TBaseRSAPrivateKey& Pri = *Key->Private;
  const TInteger X(123456789);
  // Taken as bytes beforehand, because the call gets pointers to the key's own integers and a
  // change made through them would alter both sides of a later comparison.
  const std::vector<std::uint8_t> Before = ToBytes(Pri.GetP());
  TRSAAlgorithm::RSA(X, Pri.GetN(), Pri.GetD(), &Pri.GetP(), &Pri.GetQ(), &Pri.GetU());
  EXPECT_TRUE(IEqual(X, 123456789));
  EXPECT_EQ(ToBytes(Pri.GetP()), Before);
}

#ifdef SETUP_HAVE_OPENSSL
TEST(RSAAlgorithmOracleTest, BothFormsAgreeWithOpenSslOnAnOpenSslKey) {
  // Differs in each run; the failure messages print it so that the exponent and the blocks can be
  // generated again.
  const unsigned Seed = std::random_device{}();
  std::mt19937 Rng(Seed);
  std::vector<std::uint8_t> E(10);
  test::SeededRandom(Rng)(E);
  // The top bit makes the exponent exactly 80 bits long. The low bit makes it odd, which RSA
  // needs: an even exponent shares the factor 2 with p - 1 and has no inverse.
  E[0] |= 0x80;
  E[9] |= 1;
  test::TPkey Pkey = test::MakeRsaKey(1024, E);
  // OpenSSL's first coefficient is the inverse of factor 2 modulo factor 1, which matches the
  // order p, q, u used in the calls below.
  const TInteger n = FromBytes(test::RsaParam(Pkey.get(), "n")),
                 e = FromBytes(test::RsaParam(Pkey.get(), "e")),
                 d = FromBytes(test::RsaParam(Pkey.get(), "d")),
                 p = FromBytes(test::RsaParam(Pkey.get(), "rsa-factor1")),
                 q = FromBytes(test::RsaParam(Pkey.get(), "rsa-factor2")),
                 u = FromBytes(test::RsaParam(Pkey.get(), "rsa-coefficient1"));
  for (int Round = 0; Round < 8; ++Round) {
    std::vector<std::uint8_t> Block(128);
    test::SeededRandom(Rng)(Block);
    // A leading zero byte keeps the 128-byte block below the modulus.
    Block[0] = 0;
    const TInteger X = FromBytes(Block);
    // Padded to 128 bytes, because the raw operation returns a full-width block even when the
    // number is shorter.
    EXPECT_EQ(IntegerToBigEndian(*TRSAAlgorithm::RSA(X, n, d, &p, &q, &u), 128),
              test::RawPrivate(Pkey.get(), Block))
        << "seed " << Seed;
    EXPECT_EQ(IntegerToBigEndian(*TRSAAlgorithm::RSA(X, n, e), 128), test::RawPublic(Pkey.get(), Block))
        << "seed " << Seed;
  }
}
#endif

}  // namespace
}  // namespace signature
