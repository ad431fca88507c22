// RSA keys for the tests, made at test time from a seeded generator (the seed is printed by the
// tests that use it), and conversions between byte strings and integers.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <vector>

#include "signature/bigint/Integers.h"
#include "signature/bigint/Primes.h"
#include "signature/rsa/RSAKeys.h"
#include "tools/SigningKey.h"

namespace signature::test {

inline TInteger FromBytes(std::span<const std::uint8_t> BigEndian) {
  TInteger X(0);
  SetIntegerFromBigEndian(X, BigEndian);
  return X;
}

inline std::vector<std::uint8_t> ToBytes(const TInteger& X) { return IntegerToBigEndian(X, X.ByteSize()); }

// Random bytes from a seeded generator: keys and messages the tests can make again from the seed.
inline std::function<void(std::span<std::uint8_t>)> SeededRandom(std::mt19937& Rng) {
  return [&Rng](std::span<std::uint8_t> Out) {
    for (auto& B : Out) B = static_cast<std::uint8_t>(Rng());
  };
}

// A prime of Bits bits (at least 16) with its two top bits set: 3 * 2^(Bits - 2) plus a seeded
// random number below 2^(Bits - 2), moved up to the next probable prime.
inline TInteger SeededPrime(int Bits, std::mt19937& Rng) {
  std::vector<std::uint8_t> Bytes(static_cast<std::size_t>((Bits + 7) / 8));
  SeededRandom(Rng)(Bytes);
  TInteger P = FromBytes(Bytes);
  IShr(P, static_cast<std::uint32_t>(Bytes.size() * 8 - static_cast<std::size_t>(Bits) + 2));
  TInteger Top(3);
  IShl(Top, static_cast<std::uint32_t>(Bits - 2));
  IAdd(P, Top);
  constexpr std::uint8_t Bases[] = {2, 3, 5, 7};
  IMakePrime(P, Bases, 0, 0);
  return P;
}

// A key from primes of PBits and QBits bits (top two bits set, so n has PBits + QBits bits). Its
// public exponent is the smallest odd number from 65537 up that is invertible or, when ExponentBits
// is given, a seeded prime of that many bits, drawn again until it is invertible.
inline tools::TSigningKey KeyFromPrimeSizes(int PBits, int QBits, std::mt19937& Rng, int ExponentBits = 0) {
  const TInteger p = SeededPrime(PBits, Rng), q = SeededPrime(QBits, Rng);
  TInteger Phi(p), QLess1(q);
  IDec(Phi);
  IDec(QLess1);
  IMul(Phi, QLess1);
  TInteger e = ExponentBits ? SeededPrime(ExponentBits, Rng) : TInteger(65537);
  for (TInteger d(e);; IAssign(d, e)) {
    if (IInvMod(d, Phi)) {
      TInteger n(p);
      IMul(n, q);
      tools::TSigningKey Key;
      Key.Public = std::make_unique<TBaseRSAPublicKey>(&n, &e);
      Key.Private = std::make_unique<TRawRSAPrivateKey>(d, p, q);
      return Key;
    }
    if (ExponentBits)
      IAssign(e, SeededPrime(ExponentBits, Rng));
    else
      IAdd(e, 2);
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
    return TSharedKey{Seed, KeyFromPrimeSizes(512, 512, Rng, 80)};
  }();
  return Shared;
}

}  // namespace signature::test
