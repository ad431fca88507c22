#include "signature/rsa/RSAAlgorithm.h"

#include "signature/registry/CryptixError.h"

namespace signature {
namespace {

// (X mod Prime)^(Exponent mod (Prime - 1)) mod Prime.
TInteger HalfPower(const TInteger& X, const TInteger& Exponent, const TInteger& Prime) {
  TInteger Base(X);
  IMod(Base, Prime);
  TInteger PrimeLess1(Prime);
  IDec(PrimeLess1);
  TInteger E(Exponent);
  IMod(E, PrimeLess1);
  IPowMod(Base, E, Prime);
  return Base;
}

std::unique_ptr<TInteger> ChineseRemainder(const TInteger& X, const TInteger& Exponent, const TInteger* p,
                                           const TInteger* q, const TInteger& u) {
  TInteger t(*q);
  IInvMod(t, *p);
  // u is the inverse of the second prime modulo the first: when it is not q's modulo p, it is
  // taken as p's modulo q, and the primes exchange their roles.
  if (!IEqual(u, t)) std::swap(p, q);
  TInteger m1 = HalfPower(X, Exponent, *p);
  auto m2 = std::make_unique<TInteger>(HalfPower(X, Exponent, *q));
  if (IEqual(m1, *m2)) return m2;
  // h = ((m1 - m2) mod p) * u mod p; the floored IMod gives 0 <= h < p also for m1 < m2.
  ISub(m1, *m2);
  IMod(m1, *p);
  IMul(m1, u);
  IMod(m1, *p);
  IMul(m1, *q);
  IAdd(*m2, m1);
  return m2;
}

}  // namespace

std::unique_ptr<TInteger> TRSAAlgorithm::RSA(const TInteger& X, const TInteger& n, const TInteger& Exponent,
                                             const TInteger* p, const TInteger* q, const TInteger* u) {
  if (p != nullptr) {
    if (q == nullptr || u == nullptr) throw ECryptix("RSA: p given without q and u");
    return ChineseRemainder(X, Exponent, p, q, *u);
  }
  auto Result = std::make_unique<TInteger>(X);
  IPowMod(*Result, Exponent, n);
  return Result;
}

}  // namespace signature
