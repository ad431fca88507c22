// Comparison, addition, subtraction and shifts of TInteger values.
#include <cstring>

#include "signature/bigint/IntegersCore.h"

namespace signature {

using IA = IntegerAccess;

// ---- Shift primitives -------------------------------------------------------------------------

void LimbsShl(Limb* R, std::uint32_t S, std::int32_t N) {
  const unsigned Bits = S % 32;
  // A shift by 32 - Bits is undefined when Bits is 0, so whole-limb shifts skip this step.
  if (Bits != 0 && N > 0) {
    const Limb Over = R[N - 1] >> (32 - Bits);
    // Runs from the top down, so each limb still finds its lower neighbour unshifted.
    for (std::int32_t I = N - 1; I > 0; --I) R[I] = (R[I] << Bits) | (R[I - 1] >> (32 - Bits));
    R[0] <<= Bits;
    // The overflow limb lengthens the run before the move below. For {0x80000001} and S = 33 the
    // bit step gives {2, 1}, and the limb step then gives {0, 2, 1}.
    if (Over != 0) R[N++] = Over;
  }
  const std::uint32_t Words = S / 32;
  if (Words != 0 && N > 0) {
    std::memmove(R + Words, R, static_cast<std::size_t>(N) * sizeof(Limb));
    std::memset(R, 0, Words * sizeof(Limb));
  }
}

Limb LimbsShl1(Limb* R, std::int32_t N) {
  Limb Carry = 0;
  for (std::int32_t I = 0; I < N; ++I) {
    const Limb Out = R[I] >> 31;
    R[I] = (R[I] << 1) | Carry;
    Carry = Out;
  }
  return Carry;
}

std::int32_t LimbsShr(Limb* R, std::uint32_t S, std::int32_t N) {
  const std::uint32_t Words = S / 32;
  // Everything is shifted out; an empty run also ends here, before R[N - 1] is read.
  if (Words >= static_cast<std::uint32_t>(N)) return 0;
  if (Words > 0) {
    std::memmove(R, R + Words, static_cast<std::size_t>(N - Words) * sizeof(Limb));
    N -= static_cast<std::int32_t>(Words);
  }
  const unsigned Bits = S % 32;
  if (Bits != 0) {
    // Runs from the bottom up, so each limb still finds its upper neighbour unshifted.
    for (std::int32_t I = 0; I < N - 1; ++I) R[I] = (R[I] >> Bits) | (R[I + 1] << (32 - Bits));
    R[N - 1] >>= Bits;
  }
  // With a non-zero top limb on entry at most one limb vanishes, because bits leaving the top land
  // in the limb below. {0, 1} shifted by 1 becomes {0x80000000, 0}, with length 1.
  return R[N - 1] == 0 ? N - 1 : N;
}

Limb LimbsShr1(Limb* R, std::int32_t& N) {
  if (N == 0) return 0;
  const Limb Out = R[0] & 1;
  for (std::int32_t I = 0; I < N - 1; ++I) R[I] = (R[I] >> 1) | (R[I + 1] << 31);
  R[N - 1] >>= 1;
  if (R[N - 1] == 0) --N;
  return Out;
}

// ---- Comparison -------------------------------------------------------------------------------

int IAbsCmp(const TInteger& A, const TInteger& B) {
  // In normal form the top limb is not zero, so the longer magnitude is the larger one.
  if (A.Count() != B.Count()) return A.Count() < B.Count() ? -1 : 1;
  return LimbsCmp(A.Limbs(), B.Limbs(), A.Count());
}

int ICmp(const TInteger& A, const TInteger& B) {
  if (A.Negative() != B.Negative()) return A.Negative() ? -1 : 1;
  const int C = IAbsCmp(A, B);
  // For two negative values the larger magnitude is the smaller number: -5 against -3 gives C = 1
  // and the result -1.
  return A.Negative() ? -C : C;
}

bool IEqual(const TInteger& A, const TInteger& B) {
  // Each value has just one normal form, so equal sign, count and limbs decide equality.
  return A.Negative() == B.Negative() && A.Count() == B.Count() && LimbsCmp(A.Limbs(), B.Limbs(), A.Count()) == 0;
}

bool IEqual(const TInteger& A, std::int64_t V) {
  // More than two limbs means a magnitude of at least 2^64, beyond any 64-bit value.
  if (A.Count() > 2 || (V < 0) != A.Negative()) return false;
  const std::uint64_t M = V < 0 ? ~static_cast<std::uint64_t>(V) + 1 : static_cast<std::uint64_t>(V);
  if (A.Count() == 0) return V == 0;
  const Limb High = A.Count() == 2 ? A.Limbs()[1] : 0;
  return High == static_cast<Limb>(M >> 32) && A.Limbs()[0] == static_cast<Limb>(M);
}

// ---- Magnitude addition and subtraction -------------------------------------------------------

void AbsAdd(TInteger& A, const TInteger& B) {
  if (&A == &B) {
    IShl1(A);
    return;
  }
  const std::int32_t Old = A.Count();
  std::int32_t N = B.Count();
  // Where B is longer, its upper limbs are copied as they are and only the shared low limbs are
  // added. {0xFFFFFFFF} plus {1, 5} first becomes {0xFFFFFFFF, 5}, then {0, 5} with a carry, and
  // finally {0, 6}.
  if (B.Count() > Old) {
    A.SetSize(B.Count(), false);
    std::memcpy(IA::L(A) + Old, B.Limbs() + Old, static_cast<std::size_t>(B.Count() - Old) * sizeof(Limb));
    N = Old;
  }
  bool Carry = LimbsAdd(IA::L(A), B.Limbs(), N) != 0;
  // The carry ripples through the limbs above the added part and stops at the first one that does
  // not wrap.
  if (Carry && N < A.Count()) Carry = LimbsInc(IA::L(A), N, A.Count() - N);
  if (Carry) AppendLimb(A, 1);
}

void AbsSub(TInteger& A, const TInteger& B) {
  // Needs |A| >= |B|: B's count must not exceed A's, and a borrow must find a limb above to take
  // from.
  const Limb Borrow = LimbsSub(IA::L(A), B.Limbs(), B.Count());
  if (Borrow != 0) {
    if (LimbsDec(IA::L(A), B.Count(), A.Count() - B.Count())) A.Normalize();
  } else if (A.Count() > 0 && A.Limbs()[A.Count() - 1] == 0) {
    // Reached when the counts are equal and the top limbs cancel. Several limbs may go at once, as
    // in {5, 7, 9} - {4, 7, 9} = {1, 0, 0}.
    A.Normalize();
  }
}

namespace {

// A := A + B (Subtract false) or A - B (true) for integers of any sign.
void AddSigned(TInteger& A, const TInteger& B, bool Subtract) {
  if (&A == &B && Subtract) {
    A.Clear();
    return;
  }
  // Magnitudes add up when the signs agree in an addition or differ in a subtraction, and A keeps
  // its sign. Otherwise the smaller magnitude is taken from the larger.
  if ((A.Negative() == B.Negative()) != Subtract) {
    AbsAdd(A, B);
    return;
  }
  const int C = IAbsCmp(A, B);
  if (C > 0) {
    AbsSub(A, B);
  } else if (C < 0) {
    // AbsSub needs the larger magnitude on the left, and B must stay unchanged, so a copy of B
    // trades places with A.
    TInteger& T = UVCopy(B);
    UVHolder Hold(T);
    ISwap(T, A);  // A holds B's magnitude, T the old A
    AbsSub(A, T);
    // In an addition the swap has already given A the sign of B. In a subtraction the result is
    // opposite to the old A: 3 - 5 leaves magnitude 2 and turns negative.
    if (Subtract) A.SetNegative(!T.Negative());
  } else {
    A.Clear();
  }
}

}  // namespace

void IAdd(TInteger& A, const TInteger& B) { AddSigned(A, B, false); }
void ISub(TInteger& A, const TInteger& B) { AddSigned(A, B, true); }

namespace {

// A := A + V (Subtract false) or A - V: one-word values take the word paths, others a temporary.
void AddSigned64(TInteger& A, std::int64_t V, bool Subtract) {
  // The bounds exclude -2^32, whose magnitude needs 33 bits. Adding -7 becomes SubWord with 7.
  if (V >= 0 && V < (std::int64_t{1} << 32)) {
    (Subtract ? SubWord : AddWord)(A, static_cast<std::uint32_t>(V));
  } else if (V < 0 && V > -(std::int64_t{1} << 32)) {
    (Subtract ? AddWord : SubWord)(A, static_cast<std::uint32_t>(-V));
  } else {
    TInteger& T = UVFromInt64(V);
    UVHolder Hold(T);
    AddSigned(A, T, Subtract);
  }
}

}  // namespace

void IAdd(TInteger& A, std::int64_t V) { AddSigned64(A, V, false); }
void ISub(TInteger& A, std::int64_t V) { AddSigned64(A, V, true); }

namespace {

// |A| := |A| + U for A with limbs; appends a limb on carry.
void MagnitudeAddWord(TInteger& A, std::uint32_t U) {
  if (LimbsAddWord(IA::L(A), U, A.Count())) AppendLimb(A, 1);
}

// |A| := |A| - U for |A| > U with at least two limbs.
void MagnitudeSubWord(TInteger& A, std::uint32_t U) {
  LimbsSubWord(IA::L(A), U, A.Count());
  // At most the top limb can vanish, since the limbs below it have then wrapped: {0, 1} - 1 gives
  // {0xFFFFFFFF, 0}, which drops to one limb.
  if (A.Limbs()[A.Count() - 1] == 0) DropTopLimb(A);
}

// A one-limb magnitude L moved by U towards zero: the result's sign flips when U passes L.
void OneLimbTowardsZero(TInteger& A, std::uint32_t U) {
  const Limb L = A.Limbs()[0];
  // For A = -3 and U = 5 the limb becomes 2 and the sign flips, giving 2.
  if (U > L) {
    IA::L(A)[0] = U - L;
    IA::Neg(A) = !A.Negative();
  } else if (U < L) {
    IA::L(A)[0] = L - U;
  } else {
    A.Clear();
  }
}

void SetWord(TInteger& A, std::uint32_t U, bool Negative) {
  // Called for a zero A and a non-zero U, so there are no old limbs to keep and the single limb is
  // a valid top limb.
  IA::SetMem(A, 1);
  IA::L(A)[0] = U;
  IA::N(A) = 1;
  IA::Neg(A) = Negative;
}

}  // namespace

void AddWord(TInteger& A, std::uint32_t U) {
  // A zero word must stop here, or a zero A would be given a used limb that is zero.
  if (U == 0) return;
  if (A.Count() == 0)
    SetWord(A, U, false);
  else if (!A.Negative())
    MagnitudeAddWord(A, U);
  else if (A.Count() != 1)
    MagnitudeSubWord(A, U);
  else
    OneLimbTowardsZero(A, U);
}

// The mirror image of AddWord: a negative A grows in magnitude and a positive one shrinks,
// possibly through zero.
void SubWord(TInteger& A, std::uint32_t U) {
  if (U == 0) return;
  if (A.Count() == 0)
    SetWord(A, U, true);
  else if (A.Negative())
    MagnitudeAddWord(A, U);
  else if (A.Count() != 1)
    MagnitudeSubWord(A, U);
  else
    OneLimbTowardsZero(A, U);
}

void IInc(TInteger& A) {
  if (A.Count() == 0) {
    A.SetOne();
  } else if (A.Negative()) {
    if (A.IsAbsOne())
      A.Clear();
    else if (LimbsDec(IA::L(A), 0, A.Count()))
      DropTopLimb(A);
  } else if (LimbsInc(IA::L(A), 0, A.Count())) {
    // The carry leaves the run only if every limb was 0xFFFFFFFF; all are zero now, and 2^32 - 1
    // becomes {0, 1}.
    AppendLimb(A, 1);
  }
}

void IDec(TInteger& A) {
  if (A.Count() == 0) {
    A.SetMinusOne();
  } else if (A.Negative()) {
    // Moving away from zero raises the magnitude, so -(2^32 - 1) needs a second limb.
    if (LimbsInc(IA::L(A), 0, A.Count())) AppendLimb(A, 1);
  } else if (A.IsOne()) {
    A.Clear();
  } else if (LimbsDec(IA::L(A), 0, A.Count())) {
    DropTopLimb(A);
  }
}

// ---- Shifts -----------------------------------------------------------------------------------

namespace {

void CheckShift(const char* Operation, std::uint32_t Shift) {
  if (Shift > TInteger::MaxBitSize) RaiseInvalidArg(Operation, "(Shift < 0) or (Shift > TInteger.MaxBitSize)");
}

}  // namespace

void IShl1(TInteger& A) {
  if (LimbsShl1(IA::L(A), A.Count()) != 0) AppendLimb(A, 1);
}

void IShl(TInteger& A, std::uint32_t Shift) {
  CheckShift("IShl", Shift);
  if (A.Count() == 0 || Shift == 0) return;
  if (Shift == 1) {
    IShl1(A);
    return;
  }
  // The old count is kept because SetSize changes Count before the limbs are shifted. The new size
  // is exact: 5 bits shifted by 64 need (5 + 64 + 31) / 32 = 3 limbs.
  const std::int32_t Old = A.Count();
  // 64-bit sum: no wrap before SetMem's limit check.
  A.SetSize((static_cast<std::int64_t>(A.BitSize()) + Shift + 31) / 32, false);
  // The pointer is fetched after the resize, which may have moved the array.
  LimbsShl(IA::L(A), Shift, Old);
}

std::uint32_t IShr1(TInteger& A) {
  const std::int32_t Old = A.Count();
  // The primitive lowers A's own count through the reference, so the sign and the capacity are
  // left to be adjusted here.
  const Limb Out = LimbsShr1(IA::L(A), IA::N(A));
  if (A.Count() < Old) {
    if (A.Count() == 0) IA::Neg(A) = false;
    if (A.Count() % 8 == 0) IA::SetMem(A, A.Count());
  }
  return Out;
}

void IShr(TInteger& A, std::uint32_t Shift) {
  CheckShift("IShr", Shift);
  if (A.Count() == 0 || Shift == 0) return;
  if (Shift == 1) {
    IShr1(A);
    return;
  }
  const std::int32_t N = LimbsShr(IA::L(A), Shift, A.Count());
  // LimbsShr leaves old contents in the vacated top limbs; SetSize zeroes them, cuts the capacity
  // and clears the sign when nothing remains.
  if (N < A.Count()) A.SetSize(N, true);
}

std::int32_t IMakeOdd(TInteger& A) {
  const std::int32_t T = A.LowestBit();
  // Zero gives -1, which must not reach the unsigned shift count, and an odd value gives 0. For 12
  // the shift is 2, A becomes 3 and 2 is returned.
  if (T > 0) {
    const std::int32_t N = LimbsShr(IA::L(A), static_cast<std::uint32_t>(T), A.Count());
    if (N < A.Count()) A.SetSize(N, true);
  }
  return T;
}

}  // namespace signature
