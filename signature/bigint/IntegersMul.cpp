// Products and squares of TInteger values: schoolbook below the thresholds, Karatsuba above.
#include <atomic>
#include <cstring>

#include "signature/bigint/IntegersCore.h"

namespace signature {

using IA = IntegerAccess;

namespace {

// Process-wide thresholds in limbs, set at start-up before other threads use the library.
std::atomic<std::int32_t> SqrThreshold{64};
std::atomic<std::int32_t> MulThreshold{48};

}  // namespace

// Both bounds are checked before either store. The floor of 8 keeps the recursion shrinking: a
// split operand has at least 9 limbs, so H is at least 4, and the sum a1 + a0 needs at most 6
// limbs even with a carry.
void IKaratsubaThresholds(std::int64_t S, std::int64_t M) {
  if (S < 8 || S > MaxLongSize) RaiseInvalidArg("IKaratsubaThresholds", "(S < 8) or (S > MaxLongSize)");
  if (M < 8 || M > MaxLongSize) RaiseInvalidArg("IKaratsubaThresholds", "(M < 8) or (M > MaxLongSize)");
  SqrThreshold = static_cast<std::int32_t>(S);
  MulThreshold = static_cast<std::int32_t>(M);
}

std::int32_t KaratsubaSqrThreshold() { return SqrThreshold; }
std::int32_t KaratsubaMulThreshold() { return MulThreshold; }

// ---- Schoolbook -------------------------------------------------------------------------------

void AbsMulWord(TInteger& A, std::uint32_t U) {
  if (A.Count() == 0 || U == 1) return;
  if (U == 0) {
    A.Clear();
    return;
  }
  const Limb Carry = LimbsMulWord(IA::L(A), U, A.Count());
  if (Carry != 0) AppendLimb(A, Carry);
}

void IMulSchoolbook(TInteger& A, const TInteger& B) {
  if (A.Count() == 0) return;
  // Taken before the swap below replaces A's value and sign.
  const bool Sign = A.Negative() != B.Negative();
  if (B.Count() == 0) {
    A.Clear();
    return;
  }
  if (B.Count() == 1) {
    AbsMulWord(A, B.Limbs()[0]);
    IA::Neg(A) = Sign;
    return;
  }
  TInteger& T = UVZero();
  UVHolder Hold(T);
  T.SetSize(static_cast<std::int64_t>(A.Count()) + B.Count(), false);
  LimbsMulAcc(IA::L(T), A.Limbs(), A.Count(), B.Limbs(), B.Count());
  // A product of m and n limbs has m + n or m + n - 1 limbs, so one test of the top limb is
  // enough.
  if (T.Limbs()[T.Count() - 1] == 0) DropTopLimb(T);
  ISwap(A, T);
  IA::Neg(A) = Sign;
}

void ISqrSchoolbook(TInteger& A) {
  IA::Neg(A) = false;
  const std::int32_t N = A.Count();
  if (N >= 2) {
    TInteger& T = UVZero();
    UVHolder Hold(T);
    ISwap(T, A);
    A.SetSize(2 * static_cast<std::int64_t>(N), false);
    LimbsSqrAcc(IA::L(A), T.Limbs(), N);
    if (A.Limbs()[2 * N - 1] == 0) IA::N(A) = 2 * N - 1;
  } else if (N == 1) {
    // The factor is passed by value, so overwriting A's limb does not disturb it.
    AbsMulWord(A, A.Limbs()[0]);
  }
}

void IMul(TInteger& A, std::int64_t V) {
  if (A.Count() == 0) return;
  if (V == 0) {
    A.Clear();
    return;
  }
  std::uint64_t M = static_cast<std::uint64_t>(V);
  if (V < 0) {
    IA::Neg(A) = !A.Negative();
    // Negating in unsigned arithmetic also gives the right magnitude, 2^63, for the smallest V.
    M = ~M + 1;
  }
  if (M >> 32) {
    TInteger& T = UVFromInt64(static_cast<std::int64_t>(M));  // 2^63 reads as -2^63: same magnitude
    UVHolder Hold(T);
    // V's sign is already folded into A, so T must be non-negative or the product would flip it
    // again.
    T.SetNegative(false);
    IMulSchoolbook(A, T);
    return;
  }
  if (M == 1) return;
  const Limb Carry = LimbsMulWord(IA::L(A), static_cast<Limb>(M), A.Count());
  if (Carry != 0) AppendLimb(A, Carry);
}

// ---- Karatsuba (Knuth vol. 2, 4.3.3, with the splitting of Zimmermann and Brent, Modern Computer
// Arithmetic 1.3.2 for unbalanced factors) --------------------------------------------------------

std::unique_ptr<TInteger> ExtractLimbs(const TInteger& A, std::int32_t Start, std::int32_t N) {
  // The piece takes A's sign unless it is zero, so callers can add partial products without
  // separate sign handling. Start + N must stay within A's count.
  auto S = std::make_unique<TInteger>();
  S->SetSize(N, false);
  std::memcpy(IA::L(*S), A.Limbs() + Start, static_cast<std::size_t>(N) * sizeof(Limb));
  while (IA::N(*S) > 0 && S->Limbs()[S->Count() - 1] == 0) --IA::N(*S);
  if (S->Count() > 0) IA::Neg(*S) = A.Negative();
  return S;
}

void IMulKaratsuba(TInteger& A, const TInteger& B) {
  HITCheckPoll();
  const std::int32_t M = MulThreshold;
  if (A.Count() <= M || B.Count() <= M) {
    IMulSchoolbook(A, B);
    return;
  }
  // Half the longer length decides the split: 100 by 60 limbs gives H = 50 and splits both, while
  // 100 by 50 splits only the longer factor.
  const std::int32_t H = (A.Count() > B.Count() ? A.Count() : B.Count()) / 2;
  const std::uint32_t Shift = 32u * static_cast<std::uint32_t>(H);
  if (B.Count() <= H) {  // only A is long: split A alone
    auto L = ExtractLimbs(A, 0, H);
    IShr(A, Shift);
    IMulKaratsuba(A, B);
    IMulKaratsuba(*L, B);
    IShl(A, Shift);
    IAdd(A, *L);
  } else if (A.Count() <= H) {  // only B is long: split B alone
    // A is overwritten with B's high part below, yet both partial products need its old value.
    auto C = TInteger::Clone(A);
    auto L = ExtractLimbs(B, 0, H);
    IMulKaratsuba(*L, *C);
    IAssign(A, B);
    IShr(A, Shift);
    IMulKaratsuba(A, *C);
    IShl(A, Shift);
    IAdd(A, *L);
  } else {
    auto A0 = ExtractLimbs(A, 0, H);
    IShr(A, Shift);  // A holds a1
    auto S = TInteger::Clone(A);
    IAdd(*S, *A0);  // a1 + a0
    auto B0 = ExtractLimbs(B, 0, H);
    IMulKaratsuba(*A0, *B0);  // a0 b0
    auto B1 = ExtractLimbs(B, H, B.Count() - H);
    IMulKaratsuba(A, *B1);  // a1 b1
    IAdd(*B1, *B0);         // b1 + b0
    B0.reset();
    IMulKaratsuba(*S, *B1);
    ISub(*S, A);
    ISub(*S, *A0);  // a1 b0 + a0 b1
    // Shifting twice by H limbs with the middle term added in between gives a1 b1 the weight 2H
    // and the middle term the weight H.
    IShl(A, Shift);
    IAdd(A, *S);
    IShl(A, Shift);
    IAdd(A, *A0);
  }
}

void ISqr(TInteger& A) {
  HITCheckPoll();
  if (A.Count() <= SqrThreshold) {
    ISqrSchoolbook(A);
    return;
  }
  const std::int32_t H = A.Count() / 2;
  const std::uint32_t Shift = 32u * static_cast<std::uint32_t>(H);
  auto A0 = ExtractLimbs(A, 0, H);
  IShr(A, Shift);  // A holds a1
  auto D = TInteger::Clone(A);
  // The difference may be negative, which squaring removes, and unlike a sum it cannot carry into
  // an extra limb.
  ISub(*D, *A0);
  ISqr(*D);  // (a1 - a0)^2
  ISqr(A);
  ISqr(*A0);
  ISub(*D, A);
  ISub(*D, *A0);  // -2 a1 a0
  IShl(A, Shift);
  // Subtracting the negative middle term adds 2 a1 a0. In decimal, 35 squared has 4 - 9 - 25 =
  // -30, then 90 + 30 = 120 and 1200 + 25 = 1225.
  ISub(A, *D);
  IShl(A, Shift);
  IAdd(A, *A0);
}

void IMul(TInteger& A, const TInteger& B) {
  // Equal addresses must go to ISqr, since IMulKaratsuba shifts A while it still needs B's limbs.
  if (&A == &B)
    ISqr(A);
  else
    IMulKaratsuba(A, B);
}

}  // namespace signature
