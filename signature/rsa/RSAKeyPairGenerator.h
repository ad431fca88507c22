// The RSA key-pair generator: an 80-bit prime public exponent per initialisation, and for each pair
// two primes of half the strength whose two top bits are set, so the modulus has exactly the
// strength in bits. All random values come from the operating system's secure source.
#pragma once

#include <memory>

#include "signature/bigint/Integers.h"
#include "signature/registry/Keys.h"

namespace signature {

class TBaseRSAKeyPairGenerator : public TKeyPairGenerator {
 public:
  static std::string GetAlgorithm() { return "RSA"; }

  // Makes a new public exponent; Strength is the modulus length in bits (1024 when 1 or less).
  void Initialize(std::int32_t Strength, TSecureRandom* Random) override;
  // A new pair; raises when Initialize has not run.
  std::unique_ptr<TKeyPair> GenerateKeyPair() override;
  // The pair of a raw public key (n, e) and a raw private key (d, p, q).
  static std::unique_ptr<TKeyPair> MakeKeyPair(const TInteger& n, const TInteger& e, const TInteger& d,
                                               const TInteger& p, const TInteger& q);

  std::int32_t Strength() const { return Strength_; }
  const TInteger* PublicExponent() const { return e_.get(); }

 private:
  std::int32_t Strength_ = 0;
  std::unique_ptr<TSecureRandom> OwnRandom_;
  TSecureRandom* Random_ = nullptr;
  std::unique_ptr<TInteger> e_;
};

}  // namespace signature
