// RSA keys for the tests, made at test time from a seeded generator (the seed is printed by the
// tests that use it), and conversions between byte strings and integers.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "signature/Integers.h"
#include "signature/RSAKeys.h"
#include "tools/SigningKey.h"

namespace signature::test {

inline TInteger FromBytes(std::span<const std::uint8_t> BigEndian) {
  TInteger X(0);
  SetIntegerFromBigEndian(X, BigEndian);
  return X;
}

inline std::vector<std::uint8_t> ToBytes(const TInteger& X) { return IntegerToBigEndian(X, X.ByteSize()); }

// Random bytes from a seeded generator: keys and messages the tests can make again from the seed.
inline tools::TRandomBytes SeededRandom(std::mt19937& Rng) {
  return [&Rng](std::span<std::uint8_t> Out) {
    for (auto& B : Out) B = static_cast<std::uint8_t>(Rng());
  };
}

// A key from primes of PBits and QBits bits (top two bits set, so n has PBits + QBits bits) and the
// smallest odd public exponent from 65537 up that is invertible.
inline tools::TSigningKey KeyFromPrimeSizes(int PBits, int QBits, std::mt19937& Rng) {
  const auto Random = SeededRandom(Rng);
  TInteger p = tools::RandomPrime(PBits, Random), q = tools::RandomPrime(QBits, Random);
  TInteger Phi(p), QLess1(q);
  IDec(Phi);
  IDec(QLess1);
  IMul(Phi, QLess1);
  for (std::int64_t E = 65537;; E += 2) {
    TInteger e(E), d(E);
    if (!IInvMod(d, Phi)) continue;
    TInteger n(p);
    IMul(n, q);
    tools::TSigningKey Key;
    Key.Public = std::make_unique<TBaseRSAPublicKey>(&n, &e);
    Key.Private = std::make_unique<TRawRSAPrivateKey>(d, p, q);
    return Key;
  }
}

// One 1024-bit key with an 80-bit exponent per test program, made on first use from a random seed.
struct TSharedKey {
  unsigned Seed;
  tools::TSigningKey Key;
};
inline const TSharedKey& SharedKey() {
  static const TSharedKey Shared = [] {
    const unsigned Seed = std::random_device{}();
    std::mt19937 Rng(Seed);
    return TSharedKey{Seed, tools::MakeSigningKey(1024, 80, SeededRandom(Rng))};
  }();
  return Shared;
}

}  // namespace signature::test
