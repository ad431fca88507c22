// TMontgomery: arithmetic in Montgomery form modulo an odd integer, for the modular powers.
// Montgomery, "Modular multiplication without trial division", Mathematics of Computation 44
// (1985): a product is reduced by adding the multiple of B that clears its low half and keeping
// the high half, which replaces the quotient digits of a division. The product is formed whole and
// then reduced (Menezes et al., Handbook of Applied Cryptography, 14.32 after the product, where
// 14.36 interleaves the two), so that squares keep their cheaper kernel.
#include <cstring>

#include "signature/bigint/IntegersCore.h"

namespace signature {

using IA = IntegerAccess;

namespace {

// The run length of R = 2^(32N): whole 64-bit words where the word kernels run.
std::int32_t MontgomeryLimbs(const TInteger& B) {
#if defined(__SIZEOF_INT128__)
  return (B.Count() + 1) & ~1;
#else
  return B.Count();
#endif
}

}  // namespace

TMontgomery::TMontgomery(const TInteger& B)
    : B_(B),
      N_(MontgomeryLimbs(B)),
      Inverse_(MontgomeryInverse(B.Limbs()[0] | static_cast<std::uint64_t>(B.Limbs()[1]) << 32)),
      T_(std::make_unique<Limb[]>(2 * static_cast<std::size_t>(N_))) {}

void TMontgomery::Enter(TInteger& A) const {
  IShl(A, 32u * static_cast<std::uint32_t>(N_));
  IMod(A, B_);
}

void TMontgomery::Leave(TInteger& A) {
  Limb* T = T_.get();
  std::memset(T, 0, 2 * static_cast<std::size_t>(N_) * sizeof(Limb));
  if (A.Count() > 0) std::memcpy(T, A.Limbs(), static_cast<std::size_t>(A.Count()) * sizeof(Limb));
  ReduceInto(A);
  A.Pack();
}

void TMontgomery::Mul(TInteger& A, const TInteger& P) {
  HITCheckPoll();
  Product(A, P);
  ReduceInto(A);
}

// The product's kernel is the one IMulKaratsuba or ISqr would take for these lengths; at the
// Karatsuba lengths the product is formed by them and copied.
void TMontgomery::Product(const TInteger& A, const TInteger& P) {
  Limb* T = T_.get();
  std::memset(T, 0, 2 * static_cast<std::size_t>(N_) * sizeof(Limb));
  const std::int32_t AN = A.Count(), PN = P.Count();
  if (AN == 0 || PN == 0) return;
  const bool Square = &A == &P;
  const bool Schoolbook =
      Square ? AN <= KaratsubaSqrThreshold() : AN <= KaratsubaMulThreshold() || PN <= KaratsubaMulThreshold();
  if (Schoolbook && Square && AN >= 2) {
    LimbsSqrAcc(T, A.Limbs(), AN);
  } else if (Schoolbook) {
    LimbsMulAcc(T, A.Limbs(), AN, P.Limbs(), PN);
  } else {
    TInteger& X = UVCopy(A);
    UVHolder Hold(X);
    if (Square)
      ISqr(X);
    else
      IMulKaratsuba(X, P);
    std::memcpy(T, X.Limbs(), static_cast<std::size_t>(X.Count()) * sizeof(Limb));
  }
}

// B's limbs are read up to N: those above its count are zero within its capacity, which is a
// multiple of 8 limbs and so holds the even run.
void TMontgomery::ReduceInto(TInteger& A) {
  Limb* T = T_.get();
  const Limb* M = B_.Limbs();
  const Limb Carry = LimbsMontReduce(T, M, N_, Inverse_);
  Limb* R = T + N_;
  // carry:R is below 2B; one subtraction brings it below B (the borrow cancels the carry).
  if (Carry != 0 || LimbsCmp(R, M, N_) >= 0) LimbsSub(R, M, N_);
  // The result has at most N limbs and A's limbs above its count are zero, so only the run is
  // written; the capacity is kept for the next product.
  A.SetSize(N_, false);
  std::memcpy(IA::L(A), R, static_cast<std::size_t>(N_) * sizeof(Limb));
  std::int32_t& Count = IA::N(A);
  while (Count > 0 && A.Limbs()[Count - 1] == 0) --Count;
  IA::Neg(A) = false;
}

}  // namespace signature
