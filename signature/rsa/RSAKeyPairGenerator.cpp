#include "signature/rsa/RSAKeyPairGenerator.h"

#include <vector>

#include "signature/bigint/Primes.h"
#include "signature/registry/CryptixError.h"
#include "signature/rsa/RSAKeys.h"
#include "signature/rsa/SecureRandom.h"

namespace signature {

namespace {

constexpr std::uint8_t kBases[] = {2, 3};

// A prime of Bits bits (Bits >= 16) whose two top bits are set: a secure random start with those
// bits set, moved to the next probable prime.
TInteger RandomPrime(std::int32_t Bits) {
  std::vector<std::uint8_t> Bytes(static_cast<std::size_t>((Bits + 7) / 8));
  SecureRandomBytes(Bytes);
  const int TopBits = (Bits - 1) % 8 + 1;  // bits used in the most significant byte
  Bytes[0] &= static_cast<std::uint8_t>((1u << TopBits) - 1);
  // Bits - 1 and Bits - 2, counted from the least significant end.
  for (std::int32_t Bit : {Bits - 1, Bits - 2}) {
    const std::size_t FromEnd = static_cast<std::size_t>(Bit / 8);
    Bytes[Bytes.size() - 1 - FromEnd] |= static_cast<std::uint8_t>(1u << (Bit % 8));
  }
  TInteger P;
  SetIntegerFromBigEndian(P, Bytes);
  IMakePrime(P, kBases, 0, 0);
  return P;
}

}  // namespace

void TBaseRSAKeyPairGenerator::Initialize(std::int32_t Strength, TSecureRandom* Random) {
  // The next prime above an 80-bit value with its two top bits set stays 80 bits long.
  e_ = std::make_unique<TInteger>(RandomPrime(80));
  Strength_ = Strength > 1 ? Strength : 1024;
  if (!Random) {
    OwnRandom_ = std::make_unique<TSecureRandom>();
    Random = OwnRandom_.get();
  }
  Random_ = Random;
}

std::unique_ptr<TKeyPair> TBaseRSAKeyPairGenerator::GenerateKeyPair() {
  if (!e_) throw ECryptix("RSA: key-pair generator not initialized");
  const std::int32_t PBits = Strength_ / 2;
  const std::int32_t QBits = Strength_ - PBits;
  for (;;) {
    const TInteger p = RandomPrime(PBits);
    TInteger q = RandomPrime(QBits);
    if (IEqual(p, q)) continue;
    TInteger n(p);
    IMul(n, q);
    if (n.BitSize() != Strength_) continue;
    TInteger Phi(p);
    IDec(Phi);
    IDec(q);
    IMul(Phi, q);
    IInc(q);
    TInteger d(*e_);
    if (!IInvMod(d, Phi)) continue;
    return MakeKeyPair(n, *e_, d, p, q);
  }
}

std::unique_ptr<TKeyPair> TBaseRSAKeyPairGenerator::MakeKeyPair(const TInteger& n, const TInteger& e,
                                                                const TInteger& d, const TInteger& p,
                                                                const TInteger& q) {
  return std::make_unique<TKeyPair>(std::make_unique<TRawRSAPublicKey>(n, e), std::make_unique<TRawRSAPrivateKey>(d, p, q));
}

}  // namespace signature
