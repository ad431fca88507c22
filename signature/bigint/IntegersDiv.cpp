// Division of TInteger values with truncated and floored conventions, and remainders.
#include <bit>
#include <cstring>

#include "signature/bigint/IntegersCore.h"

namespace signature {

using IA = IntegerAccess;

Limb LimbsDivWord(Limb* R, Limb D, std::int32_t& N) {
  std::uint64_t Rem = 0;
  for (std::int32_t I = N - 1; I >= 0; --I) {
    const std::uint64_t Cur = (Rem << 32) | R[I];
    R[I] = static_cast<Limb>(Cur / D);
    Rem = Cur % D;
  }
  if (N > 0 && R[N - 1] == 0) --N;
  return static_cast<Limb>(Rem);
}

Limb LimbsModWord(const Limb* R, Limb D, std::int32_t N) {
  std::uint64_t Rem = 0;
  for (std::int32_t I = N - 1; I >= 0; --I) Rem = ((Rem << 32) | R[I]) % D;
  return static_cast<Limb>(Rem);
}

namespace {

// The reciprocal of a normalised divisor limb D (top bit set): floor((2^64 - 1) / D) - 2^32.
Limb Reciprocal(Limb D) { return static_cast<Limb>(~std::uint64_t{0} / D - (std::uint64_t{1} << 32)); }

// The quotient digit estimated from the top three window limbs and the top two divisor limbs,
// corrected until it is at most one too large (Knuth vol. 2, 4.3.1 Algorithm D, step D3).
Limb EstimateQuotient(Limb U0, Limb U1, Limb U2, Limb D1, Limb D2, Limb V1) {
  std::uint64_t Q, R;
  if (U0 == D1) {
    Q = 0xFFFFFFFFu;
    R = static_cast<std::uint64_t>(U1) + D1;
    if (R >> 32) return static_cast<Limb>(Q);
  } else {
    Limb Rem;
    Q = DivideByReciprocal<Limb, std::uint64_t>(U0, U1, D1, V1, Rem);
    R = Rem;
  }
  while (static_cast<std::uint64_t>(D2) * Q > ((R << 32) | U2)) {
    --Q;
    R += D1;
    if (R >> 32) break;
  }
  return static_cast<Limb>(Q);
}

}  // namespace

namespace {

// Knuth vol. 2, 4.3.1 Algorithm D on 32-bit limbs: |A| by the divisor in T, quotient into the
// empty B. T's value is consumed (left normalised).
void DivideNarrow(TInteger& A, TInteger& T, TInteger& B) {
  const std::int32_t N = T.Count();
  std::int32_t M = A.Count();
  IA::SetMem(B, static_cast<std::int64_t>(M) - N + 2);
  if (A.Capacity() < M + 2) IA::SetMem(A, static_cast<std::int64_t>(M) + 2);
  Limb* U = IA::L(A);
  Limb* V = IA::L(T);
  Limb* Q = IA::L(B);
  // D1: normalise so that the divisor's top bit is set.
  const auto S = static_cast<std::uint32_t>(std::countl_zero(V[N - 1]));
  if (S > 0) {
    U[M] = 0;
    LimbsShl(U, S, M);
    if (U[M] != 0) ++M;
    LimbsShl(V, S, N);
  }
  const Limb D1 = V[N - 1], D2 = V[N - 2], V1 = Reciprocal(D1);
  if (U[M - 1] >= D1) ++M;  // the zero limb above becomes the top of the first window
  const std::int32_t QLen = M - N;
  for (std::int32_t J = QLen; J >= 1; --J) {
    Limb Digit = EstimateQuotient(U[M - 1], U[M - 2], U[M - 3], D1, D2, V1);
    Limb* W = U + (J - 1);
    if (Digit != 0 && LimbsMulSub(W, V, N, Digit)) {
      // D6: the estimate was one too large; add the divisor back.
      --Digit;
      LimbsAdd(W, V, N);
      W[N] = 0;
    }
    Q[J - 1] = Digit;
    --M;
    HITCheckPoll(&A, &B);  // an abort clears dividend and quotient
  }
  std::int32_t QN = QLen;
  while (QN > 0 && Q[QN - 1] == 0) --QN;
  std::int32_t RN = N;
  while (RN > 0 && U[RN - 1] == 0) --RN;
  if (S > 0 && RN > 0) RN = LimbsShr(U, S, RN);
  // Limbs above the new lengths are zero: the window tops were cleared step by step.
  IA::N(A) = RN;
  IA::N(B) = QN;
}

}  // namespace

// The dividend's array receives the remainder, the divisor object the quotient; the divisor's
// value is consumed. The 64-bit word form runs where the compiler has 128-bit products.
void DivideCore(TInteger& A, TInteger& B, bool AllowWide) {
  TInteger& T = UVZero();
  UVHolder Hold(T);
  ISwap(B, T);  // T holds the divisor, B is empty and receives the quotient
  if (!AllowWide || !DivideWide(A, T, &B)) DivideNarrow(A, T, B);
  IA::Neg(A) = false;
  IA::Neg(B) = false;
}

void IMod(TInteger& A, const TInteger& B) {
  if (B.Count() == 0) RaiseDivByZero("IMod");
  HITCheckPoll();
  if (A.Count() == 0) return;
  const int C = IAbsCmp(A, B);
  if (C > 0 && B.Count() == 1) {
    const Limb R = LimbsModWord(A.Limbs(), B.Limbs()[0], A.Count());
    if (R == 0) {
      A.Clear();
    } else {
      A.SetSize(1, true);
      IA::L(A)[0] = R;
    }
  } else if (C > 0) {
    const bool Sign = A.Negative();
    // The word form leaves the divisor alone and skips the quotient; the limb form consumes a copy.
    if (!DivideWide(A, B, nullptr)) {
      TInteger& T = UVCopy(B);
      UVHolder Hold(T);
      DivideCore(A, T);
    }
    if (A.Count() == 0) {
      A.Clear();
    } else {
      IA::Neg(A) = Sign;
      A.Pack();
    }
  } else if (C == 0) {
    A.Clear();
    return;
  }
  if (A.Count() != 0 && A.Negative() != B.Negative()) IAdd(A, B);
}

std::int64_t IMod(const TInteger& A, std::int64_t V) {
  if (V == 0) RaiseDivByZero("IMod");
  if (A.Count() == 0) return 0;
  const std::uint64_t D = V < 0 ? ~static_cast<std::uint64_t>(V) + 1 : static_cast<std::uint64_t>(V);
  if (D >> 32) {
    TInteger& T1 = UVCopy(A);
    UVHolder Hold1(T1);
    TInteger& T2 = UVFromInt64(V);
    UVHolder Hold2(T2);
    IMod(T1, T2);
    std::uint64_t M = 0;
    if (T1.Count() > 0) M = T1.Limbs()[0];
    if (T1.Count() > 1) M |= static_cast<std::uint64_t>(T1.Limbs()[1]) << 32;
    return T1.Negative() ? static_cast<std::int64_t>(~M + 1) : static_cast<std::int64_t>(M);
  }
  if (D == 1) return 0;
  const std::int64_t R = LimbsModWord(A.Limbs(), static_cast<Limb>(D), A.Count());
  if (R == 0) return 0;
  if (!A.Negative()) return V > 0 ? R : V + R;
  return V < 0 ? -R : V - R;
}

void IRemDiv(TInteger& A, TInteger& B) {
  if (&A == &B) RaiseDuplicatePtr("IRemDiv", "A,B");
  if (B.Count() == 0) RaiseDivByZero("IRemDiv");
  HITCheckPoll();
  if (A.Count() == 0) {
    B.Clear();
    return;
  }
  const bool QuotientSign = A.Negative() != B.Negative();
  const bool Saved = A.Negative();
  const int C = IAbsCmp(A, B);
  if (C > 0 && B.Count() == 1) {
    const std::int32_t Old = A.Count();
    const Limb R = LimbsDivWord(IA::L(A), B.Limbs()[0], IA::N(A));
    if (A.Count() < Old && A.Count() % 8 == 0) IA::SetMem(A, A.Count());
    ISwap(A, B);
    B.SetNegative(QuotientSign);
    if (R == 0) {
      A.Clear();
    } else {
      A.SetSize(1, true);
      IA::L(A)[0] = R;
      IA::Neg(A) = Saved;
    }
  } else if (C > 0) {
    DivideCore(A, B);
    if (B.Count() == 0) {
      B.Clear();
    } else {
      IA::Neg(B) = QuotientSign;
      B.Pack();
    }
    if (A.Count() == 0) {
      A.Clear();
    } else {
      IA::Neg(A) = Saved;
      A.Pack();
    }
  } else if (C == 0) {
    B.SetOne();
    IA::Neg(B) = QuotientSign;
    A.Clear();
  } else {
    B.Clear();
  }
}

void IModDiv(TInteger& A, TInteger& B) {
  if (&A == &B) RaiseDuplicatePtr("IModDiv", "A,B");
  if (B.Count() == 0) RaiseDivByZero("IModDiv");
  if (A.Negative() == B.Negative()) {
    IRemDiv(A, B);
    return;
  }
  TInteger& T = UVCopy(B);
  UVHolder Hold(T);
  IRemDiv(A, B);
  if (A.Count() != 0) {
    IAdd(A, T);
    IDec(B);
  }
}

std::uint32_t WordGcd(std::uint32_t A, std::uint32_t B) {
  while (B != 0) {
    const std::uint32_t R = A % B;
    A = B;
    B = R;
  }
  return A;
}

}  // namespace signature
