// Modular inverse by the extended Euclidean algorithm with Lehmer steps.
#include <bit>

#include "signature/bigint/IntegersCore.h"

namespace signature {

using IA = IntegerAccess;

std::uint64_t TopBits63(const TInteger& A) {
  const std::int32_t N = A.Count();
  if (N == 0) return 0;
  const Limb* L = A.Limbs();
  const std::uint64_t L2 = N >= 3 ? L[N - 1] : 0;
  const std::uint64_t L1 = N >= 3 ? L[N - 2] : (N == 2 ? L[1] : 0);
  const std::uint64_t L0 = N >= 3 ? L[N - 3] : L[0];
  std::uint64_t R;
  if (L2 != 0) {
    // The 96-bit value L2:L1:L0 shifted right so that its top set bit lands on bit 63.
    const int Shift = std::bit_width(L2);  // 1..32
    R = (L2 << (64 - Shift)) | (((L1 << 32) | L0) >> Shift);
  } else {
    R = (L1 << 32) | L0;
  }
  if (R >> 63) R >>= 1;
  return R;
}

namespace {

std::uint64_t Abs64(std::int64_t V) {
  const auto U = static_cast<std::uint64_t>(V);
  return V < 0 ? ~U + 1 : U;
}

std::uint64_t Low64(const TInteger& A) {
  std::uint64_t R = A.Count() > 0 ? A.Limbs()[0] : 0;
  if (A.Count() > 1) R |= static_cast<std::uint64_t>(A.Limbs()[1]) << 32;
  return R;
}

}  // namespace

// Lehmer's method (Knuth vol. 2, 4.5.2 Algorithm L) on 63 leading bits, with the exactness
// condition of Jebelean, "Improving the multiprecision Euclidean algorithm" (1993).
bool LehmerStep(const TInteger& X, const TInteger& Y, std::int64_t& A, std::int64_t& B, std::int64_t& C,
                std::int64_t& D) {
  if (Y.Count() == 0) return false;
  const std::int32_t BX = X.BitSize();
  std::uint64_t U, V;
  if (BX <= 63) {
    U = Low64(X);
    V = Low64(Y);
  } else {
    const std::int32_t BY = Y.BitSize();
    if (BX - BY >= 63) return false;
    U = TopBits63(X);
    const std::int32_t Taken = BY > 63 ? BY - 63 : 0;  // bits TopBits63(Y) already dropped
    V = TopBits63(Y) >> ((BX - 63) - Taken);
  }
  std::int64_t LA = 1, LB = 0, LC = 0, LD = 1;
  while (V != 0) {
    const std::uint64_t Q = U / V, R = U % V;
    const std::int64_t T = MulSub64(static_cast<std::int64_t>(Q), LD, LB);
    if (Abs64(T) > R) break;
    if (V - R < Abs64(static_cast<std::int64_t>(static_cast<std::uint64_t>(LD) - static_cast<std::uint64_t>(T))))
      break;
    const std::int64_t W = MulSub64(static_cast<std::int64_t>(Q), LC, LA);
    LA = LC;
    LC = W;
    LB = LD;
    LD = T;
    U = V;
    V = R;
  }
  A = LA;
  B = LB;
  C = LC;
  D = LD;
  return LB != 0;
}

namespace {

// (P, Q) := (P*CA + Q*CB, P*CC + Q*CD) with the scratch integers T1 and T2.
void Combine(TInteger& P, TInteger& Q, TInteger& T1, TInteger& T2, std::int64_t CA, std::int64_t CB,
             std::int64_t CC, std::int64_t CD) {
  IAssign(T1, P);
  IAssign(T2, Q);
  IMul(P, CA);
  IMul(Q, CD);
  IMul(T2, CB);
  IMul(T1, CC);
  IAdd(P, T2);
  IAdd(Q, T1);
}

}  // namespace

// Extended Euclid (Knuth vol. 2, 4.5.2 Algorithm X), Lehmer steps where the leading bits allow.
bool IInvModCore(TInteger& A, const TInteger& B) {
  HITCheckPoll();
  if (A.Count() == 1) {
    if (A.IsAbsOne()) return true;
    if (A.Limbs()[0] == 2) {
      if (B.Odd()) {
        IAssign(A, B);
        IShr1(A);
        IInc(A);
        return true;
      }
      A.Clear();
      return false;
    }
  }
  TInteger& U = UVCopy(B);
  UVHolder HU(U);
  TInteger& V = UVZero();
  UVHolder HV(V);
  TInteger& W = UVFromInt64(1);
  UVHolder HW(W);
  TInteger& T1 = UVZero();
  UVHolder H1(T1);
  TInteger& T2 = UVZero();
  UVHolder H2(T2);
  ISwap(V, A);  // V holds a, A (U's cofactor) is 0; U = A*a and V = W*a (mod B) throughout
  while (V.Count() != 0) {
    std::int64_t CA, CB, CC, CD;
    if (LehmerStep(U, V, CA, CB, CC, CD)) {
      Combine(U, V, T1, T2, CA, CB, CC, CD);
      Combine(A, W, T1, T2, CA, CB, CC, CD);
      HITCheckPoll();
    } else {
      IAssign(T2, V);
      IRemDiv(U, T2);  // U := U mod V, T2 := quotient
      ISwap(U, V);
      ISwap(A, W);
      IMulKaratsuba(T2, A);
      ISub(W, T2);
    }
  }
  if (U.IsAbsOne()) {
    if (A.Negative()) IAdd(A, B);
    return true;
  }
  A.Clear();
  return false;
}

bool IInvMod(TInteger& A, const TInteger& B) {
  if (&A == &B) RaiseDuplicatePtr("IInvMod", "A,B");
  if (B.Negative() || B.Count() == 0 || B.IsOne()) RaiseInvalidArg("IInvMod", "B < 2");
  HITCheckPoll();
  IMod(A, B);
  if (A.Count() == 0) return false;
  if (A.IsAbsOne()) return true;
  return IInvModCore(A, B);
}

}  // namespace signature
