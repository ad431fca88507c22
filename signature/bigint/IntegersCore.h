// Inside the big-integer library: raw access to an integer's fields, the limb-run primitives the
// signed operations are built on, and the internal steps that the tests check on their own.
// Every primitive works on runs of 32-bit limbs, least significant first, and returns its carry.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "signature/bigint/Integers.h"

namespace signature {

// Field access for the library's own operations; they restore the normal form before returning.
struct IntegerAccess {
  static Limb* L(TInteger& A) { return A.FLimbs; }
  static std::int32_t& N(TInteger& A) { return A.FCount; }
  static bool& Neg(TInteger& A) { return A.FNegative; }
  static void SetMem(TInteger& A, std::int64_t N) { A.SetMem(N); }
  static void Swap(TInteger& A, TInteger& B) noexcept {
    std::swap(A.FLimbs, B.FLimbs);
    std::swap(A.FCapacity, B.FCapacity);
    std::swap(A.FCount, B.FCount);
    std::swap(A.FNegative, B.FNegative);
  }
};

// Drops a vanished top limb: Count - 1, and the capacity cut when the new Count is a multiple of 8.
void DropTopLimb(TInteger& A);
// Appends one limb, growing the capacity when it is full.
void AppendLimb(TInteger& A, Limb Value);

// ---- Additive primitives (Knuth vol. 2, 4.3.1 Algorithms A and S) ------------------------------
inline Limb LimbsAdd(Limb* R, const Limb* S, std::int32_t N) {
  std::uint64_t C = 0;
  for (std::int32_t I = 0; I < N; ++I) {
    C += static_cast<std::uint64_t>(R[I]) + S[I];
    R[I] = static_cast<Limb>(C);
    C >>= 32;
  }
  return static_cast<Limb>(C);
}
inline Limb LimbsSub(Limb* R, const Limb* S, std::int32_t N) {
  Limb B = 0;
  for (std::int32_t I = 0; I < N; ++I) {
    const std::uint64_t D = static_cast<std::uint64_t>(R[I]) - S[I] - B;
    R[I] = static_cast<Limb>(D);
    B = static_cast<Limb>(D >> 63);
  }
  return B;
}
// Adds 1 at R[I], carrying through at most N limbs; true when the carry leaves the run.
inline bool LimbsInc(Limb* R, std::int32_t I, std::int32_t N) {
  for (std::int32_t K = I; K < I + N; ++K)
    if (++R[K] != 0) return false;
  return true;
}
// Subtracts 1 at R[I], borrowing upward; true only when the borrow reached the last limb of the
// run and that limb became zero.
inline bool LimbsDec(Limb* R, std::int32_t I, std::int32_t N) {
  for (std::int32_t K = I; K < I + N; ++K)
    if (R[K]-- != 0) return K == I + N - 1 && R[K] == 0;
  return false;
}
inline bool LimbsAddWord(Limb* R, Limb U, std::int32_t N) {
  if (N == 0) return U != 0;
  const Limb Old = R[0];
  R[0] = Old + U;
  return R[0] < Old && LimbsInc(R, 1, N - 1);
}
inline void LimbsSubWord(Limb* R, Limb U, std::int32_t N) {
  if (N == 0) return;
  const Limb Old = R[0];
  R[0] = Old - U;
  if (Old < U) LimbsDec(R, 1, N - 1);
}
inline int LimbsCmp(const Limb* R, const Limb* S, std::int32_t N) {
  for (std::int32_t I = N - 1; I >= 0; --I)
    if (R[I] != S[I]) return R[I] < S[I] ? -1 : 1;
  return 0;
}

// ---- Shifts -----------------------------------------------------------------------------------
// Shifts N limbs left by S bits in place; a non-zero overflow limb is stored at R[N], and the
// run moves up by S / 32 limbs. R must have room for the result.
void LimbsShl(Limb* R, std::uint32_t S, std::int32_t N);
Limb LimbsShl1(Limb* R, std::int32_t N);
// Shifts N limbs right by S bits; returns the new length (vacated top limbs are not cleared).
std::int32_t LimbsShr(Limb* R, std::uint32_t S, std::int32_t N);
// Shifts right by one bit; N drops when the top limb becomes zero. Returns the bit shifted out.
Limb LimbsShr1(Limb* R, std::int32_t& N);

// ---- Multiplicative primitives (Knuth vol. 2, 4.3.1 Algorithm M) ------------------------------
inline Limb LimbsMulWord(Limb* R, Limb U, std::int32_t N) {
  std::uint64_t C = 0;
  for (std::int32_t I = 0; I < N; ++I) {
    C += static_cast<std::uint64_t>(R[I]) * U;
    R[I] = static_cast<Limb>(C);
    C >>= 32;
  }
  return static_cast<Limb>(C);
}
// D := D + X * Y, D zeroed and XN + YN limbs long; the outer loop runs over the shorter factor.
void LimbsMulAcc(Limb* D, const Limb* X, std::int32_t XN, const Limb* Y, std::int32_t YN);
// D := X^2, D zeroed and 2 * N limbs long, N >= 2: cross products once, doubled, squares added.
void LimbsSqrAcc(Limb* D, const Limb* X, std::int32_t N);
// W[0..N] -= Q * V[0..N), the borrow carried into W[N]; true when W[N] borrowed.
bool LimbsMulSub(Limb* W, const Limb* V, std::int32_t N, Limb Q);
// The same three on 32-bit limbs only: the reference of the 64-bit word forms above, and the
// forms the i686 build uses.
void LimbsMulAccNarrow(Limb* D, const Limb* X, std::int32_t XN, const Limb* Y, std::int32_t YN);
void LimbsSqrAccNarrow(Limb* D, const Limb* X, std::int32_t N);
bool LimbsMulSubNarrow(Limb* W, const Limb* V, std::int32_t N, Limb Q);

// ---- Montgomery reduction (Montgomery 1985; Menezes et al., HAC Algorithm 14.32) -----------------
// -M0^-1 mod 2^64 for an odd M0; its low limb is -M0^-1 mod 2^32.
std::uint64_t MontgomeryInverse(std::uint64_t M0);
// T[0..2N) := T + Q M with Q < 2^(32N) chosen so that T[0..N) becomes zero, for the odd modulus
// M[0..N) and Inverse = MontgomeryInverse of its low word(s). T[N..2N) then holds T / 2^(32N)
// mod M up to a multiple of M, and the carry out of T[2N - 1] is returned: with T < M 2^(32N)
// the value carry:T[N..2N) is below 2M. The narrow form works limb by limb and is the reference;
// LimbsMontReduce takes an even run word by word where the compiler has 128-bit products.
Limb LimbsMontReduceNarrow(Limb* T, const Limb* M, std::int32_t N, Limb Inverse);
Limb LimbsMontReduce(Limb* T, const Limb* M, std::int32_t N, std::uint64_t Inverse);

// Montgomery form modulo an odd B of at least two limbs: X is held as X R mod B, with R = 2^(32N)
// for the limb count N of B (rounded up to whole 64-bit words where the word kernels run). The
// products are those of IMulKaratsuba and ISqr (schoolbook below their thresholds, Karatsuba
// above), each followed by a reduction instead of a division. B must outlive the object.
class TMontgomery {
 public:
  explicit TMontgomery(const TInteger& B);
  // 0 <= A < B: A := A R mod B.
  void Enter(TInteger& A) const;
  // 0 <= A < B: A := A / R mod B, packed as a division result is.
  void Leave(TInteger& A);
  // A, P in [0, B): A := A P / R mod B; A and P may be one object (a square).
  void Mul(TInteger& A, const TInteger& P);

 private:
  // The scratch run := A P (or A^2), zero-extended to 2N limbs.
  void Product(const TInteger& A, const TInteger& P);
  // A := the scratch run / R mod B.
  void ReduceInto(TInteger& A);

  const TInteger& B_;
  std::int32_t N_;
  std::uint64_t Inverse_;
  std::unique_ptr<Limb[]> T_;  // the 2N-limb product
};

// ---- Division by a word -----------------------------------------------------------------------
// Divides the run in place by D from the top; N drops by one when the top limb became zero.
Limb LimbsDivWord(Limb* R, Limb D, std::int32_t& N);
Limb LimbsModWord(const Limb* R, Limb D, std::int32_t N);

// U1:U0 divided by the normalised word D (top bit set) with U1 < D, through its reciprocal
// V = floor((B^2 - 1) / D) - B for the word base B, instead of a hardware division (Moller and
// Granlund, "Improved division by invariant integers", 2011, Algorithm 4). Double is the type
// of twice the word width.
template <class Word, class Double>
inline Word DivideByReciprocal(Word U1, Word U0, Word D, Word V, Word& R) {
  constexpr int Bits = 8 * sizeof(Word);
  // Q1:Q0 := V * U1 + U1:U0, added in halves (kept in registers where a double-width sum is not).
  const Double P = static_cast<Double>(V) * U1;
  const auto Q0 = static_cast<Word>(static_cast<Word>(P) + U0);
  auto Q1 = static_cast<Word>(static_cast<Word>(P >> Bits) + U1 + (Q0 < U0 ? 1 : 0) + 1);
  Word Rem = static_cast<Word>(U0 - Q1 * D);
  // The first correction is taken about as often as not, so it is done with a mask, not a branch.
  const auto Mask = static_cast<Word>(Word{0} - static_cast<Word>(Rem > Q0));
  Q1 = static_cast<Word>(Q1 + Mask);
  Rem = static_cast<Word>(Rem + (Mask & D));
  if (Rem >= D) {
    ++Q1;
    Rem -= D;
  }
  R = Rem;
  return Q1;
}

// ---- Internal steps ---------------------------------------------------------------------------
// Long division of magnitudes, |A| > |B|, B at least two limbs: remainder into A, quotient into
// B, both in normal form without sign (Knuth vol. 2, 4.3.1 Algorithm D). Without AllowWide the
// 32-bit form runs everywhere: the reference of the 64-bit one.
void DivideCore(TInteger& A, TInteger& B, bool AllowWide = true);
// The 64-bit word form: |A| by |Divisor| (at least three limbs), remainder into A, quotient into
// the empty Quotient unless it is null; the divisor is not changed. False, with nothing changed,
// where it is not available or not suited.
bool DivideWide(TInteger& A, const TInteger& Divisor, TInteger* Quotient);
#if defined(__SIZEOF_INT128__)
// The multiply-subtract step of the 64-bit word division: W[0..N] -= Q * V[0..N), true when it
// borrowed out of W[N]. The portable form, and where the processor has mulx and adcx/adox
// (CpuHasAdx) a form with two independent carry chains; the division uses the latter there.
bool WordsMulSub(std::uint64_t* W, const std::uint64_t* V, std::int32_t N, std::uint64_t Q);
// The row step of the word products: D[0..N) += P * Y[0..N) over N words (2N limbs each, N >= 1),
// the carry word returned; the portable form and the one with mulx and adcx/adox.
std::uint64_t WordsAddMul(Limb* D, const Limb* Y, std::int32_t N, std::uint64_t P);
#if defined(__x86_64__)
bool CpuHasAdx();
bool WordsMulSubAdx(std::uint64_t* W, const std::uint64_t* V, std::int32_t N, std::uint64_t Q);
std::uint64_t WordsAddMulAdx(Limb* D, const Limb* Y, std::int32_t N, std::uint64_t P);
#endif
#endif
// Cofactors of several Euclid steps on the leading bits of X >= Y >= 0 (Lehmer, with
// Jebelean's exactness condition); false when none can be taken.
bool LehmerStep(const TInteger& X, const TInteger& Y, std::int64_t& A, std::int64_t& B, std::int64_t& C,
                std::int64_t& D);
std::uint64_t TopBits63(const TInteger& A);
inline std::int64_t MulSub64(std::int64_t A, std::int64_t C, std::int64_t E) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(E) -
                                   static_cast<std::uint64_t>(A) * static_cast<std::uint64_t>(C));
}
// The inverse of A modulo B without argument checks: B >= 2, 2 <= A < B.
bool IInvModCore(TInteger& A, const TInteger& B);
// Window size chosen by IPowMod for a base of BaseCount limbs and the exponent E.
int PowModWindowSize(std::int32_t BaseCount, const TInteger& E);
// A := A^|E| mod B with window size R (1, 3, 4, 5 or 6), for 0 < A < B and |E| >= 2: in
// Montgomery form when B is odd and has two limbs or more, else with a division after every
// product and square.
void PowModWindowed(TInteger& A, const TInteger& E, const TInteger& B, int R);
// The same with a division after every product and square for any B: the reference of the
// Montgomery form.
void PowModDivision(TInteger& A, const TInteger& E, const TInteger& B, int R);

}  // namespace signature
