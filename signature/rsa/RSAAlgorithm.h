// The RSA primitive: X^Exponent mod n, directly or, given the primes of a private key, by the
// Chinese-remainder method.
#pragma once

#include <memory>

#include "signature/bigint/Integers.h"

namespace signature {

class TRSAAlgorithm {
 public:
  // A new integer X^Exponent mod n. Without p it is one modular exponentiation; with p, q and u
  // (u = q^-1 mod p, or p^-1 mod q: the roles are then exchanged) it is the Chinese-remainder form
  // of PKCS #1 (RFC 8017, 5.1.2, step 2.b). X, n and Exponent are not changed.
  static std::unique_ptr<TInteger> RSA(const TInteger& X, const TInteger& n, const TInteger& Exponent,
                                       const TInteger* p = nullptr, const TInteger* q = nullptr,
                                       const TInteger* u = nullptr);
};

}  // namespace signature
