// Long division on 64-bit words, two limbs at a time, where the compiler has 128-bit products
// (x86-64; the i686 product build uses the 32-bit form, which is this one's reference).
// Knuth vol. 2, 4.3.1 Algorithm D, with the quotient digit from a precomputed reciprocal
// (Moller and Granlund, "Improved division by invariant integers", 2011, Algorithm 4).
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "signature/bigint/IntegersCore.h"

namespace signature {

#if defined(__SIZEOF_INT128__)

using Word = std::uint64_t;
using Wide = unsigned __int128;

namespace {

// The words of an integer's limbs; an odd top limb gets a zero partner. Limbs are stored least
// significant first on a little-endian machine, so the words are the bytes of the limbs; the
// partner of an odd top limb lies within the capacity (a multiple of 8) and is cleared here.
void ToWords(const TInteger& A, Word* W) {
  static_assert(std::endian::native == std::endian::little);
  const std::int32_t Words = (A.Count() + 1) / 2;
  std::memcpy(W, A.Limbs(), static_cast<std::size_t>(Words) * sizeof(Word));
  if (A.Count() % 2 != 0) W[Words - 1] &= 0xFFFFFFFFu;
}

// W[0..N] shifted left by S (0 < S < 64) over N words, the overflow into W[N].
void ShiftLeft(Word* W, std::int32_t N, unsigned S) {
  W[N] = W[N - 1] >> (64 - S);
  for (std::int32_t I = N - 1; I > 0; --I) W[I] = (W[I] << S) | (W[I - 1] >> (64 - S));
  W[0] <<= S;
}

// The digit from the window's top three words, at most one too large after the correction.
Word Estimate(const Word* Top, Word D1, Word D2, Word V1) {
  Word Q, R;
  if (Top[2] == D1) {
    Q = ~Word{0};
    R = Top[1] + D1;
    if (R < D1) return Q;  // the remainder overflowed: no correction needed
  } else {
    Q = DivideByReciprocal<Word, Wide>(Top[2], Top[1], D1, V1, R);
  }
  while (static_cast<Wide>(Q) * D2 > ((static_cast<Wide>(R) << 64) | Top[0])) {
    --Q;
    R += D1;
    if (R < D1) break;
  }
  return Q;
}

}  // namespace

// Unrolled so that the loads and products of the next words overlap the carry chain; kept out of
// line, where the compiler keeps its 128-bit values in registers.
[[gnu::noinline]] bool WordsMulSub(Word* __restrict W, const Word* __restrict V, std::int32_t N, Word Q) {
  Word Carry = 0;
#pragma GCC unroll 4
  for (std::int32_t I = 0; I < N; ++I) {
    const Wide P = static_cast<Wide>(Q) * V[I] + Carry;
    const auto Lo = static_cast<Word>(P);
    const Word Cur = W[I];
    W[I] = Cur - Lo;
    Carry = static_cast<Word>(P >> 64) + (Cur < Lo ? 1 : 0);
  }
  const bool Borrow = W[N] < Carry;
  W[N] -= Carry;
  return Borrow;
}

#if defined(__x86_64__)

bool CpuHasAdx() {
  static const bool Has = [] {
    unsigned A = 0, B = 0, C = 0, D = 0;
    if (__get_cpuid_count(7, 0, &A, &B, &C, &D) == 0) return false;
    return (B & bit_BMI2) != 0 && (B & bit_ADX) != 0;
  }();
  return Has;
}

// W - Q * V computed as W + ~(Q * V) + 1 over N + 1 words: the product's carries run in CF
// (adcx), the sum's in OF (adox), so the two chains do not wait for each other; mulx leaves the
// flags alone. An odd first word is taken alone, then two words per turn; the counts run in rcx
// with lea and jrcxz, which keep the flags too. The sum carries out exactly when no borrow
// occurred.
bool WordsMulSubAdx(Word* W, const Word* V, std::int32_t N, Word Q) {
  Word Lo, Hi, Prev = 0, Zero;
  unsigned char NoBorrow;
  auto Odd = static_cast<std::uint64_t>(N & 1);
  const auto Pairs = static_cast<std::uint64_t>(N >> 1);
#define SETUP_MULSUB_STEP(Off)                  \
  "mulxq " Off "(%[v]), %[lo], %[hi]\n\t"      \
  "adcxq %[prev], %[lo]\n\t"                   \
  "notq %[lo]\n\t"                             \
  "adoxq " Off "(%[w]), %[lo]\n\t"             \
  "movq %[lo], " Off "(%[w])\n\t"              \
  "movq %[hi], %[prev]\n\t"
  asm volatile(
      "xorl %k[zero], %k[zero]\n\t"  // CF = OF = 0
      "movq $-1, %[lo]\n\t"
      "adoxq %[lo], %[lo]\n\t"  // OF = 1: the + 1 of the complement
      "jrcxz 3f\n\t"
      SETUP_MULSUB_STEP("0")
      "leaq 8(%[v]), %[v]\n\t"
      "leaq 8(%[w]), %[w]\n"
      "3:\n\t"
      "movq %[pairs], %%rcx\n\t"
      "jrcxz 2f\n"
      "1:\n\t"
      SETUP_MULSUB_STEP("0")
      SETUP_MULSUB_STEP("8")
      "leaq 16(%[v]), %[v]\n\t"
      "leaq 16(%[w]), %[w]\n\t"
      "leaq -1(%%rcx), %%rcx\n\t"
      "jrcxz 2f\n\t"
      "jmp 1b\n"
      "2:\n\t"
      "adcxq %[zero], %[prev]\n\t"  // the product's top word
      "notq %[prev]\n\t"
      "adoxq (%[w]), %[prev]\n\t"
      "movq %[prev], (%[w])\n\t"
      "seto %[nb]"
      : [lo] "=&r"(Lo), [hi] "=&r"(Hi), [prev] "+&r"(Prev), [zero] "=&r"(Zero), [nb] "=&r"(NoBorrow),
        [v] "+&r"(V), [w] "+&r"(W), "+c"(Odd)
      : "d"(Q), [pairs] "r"(Pairs)
      : "cc", "memory");
#undef SETUP_MULSUB_STEP
  return NoBorrow == 0;
}

#endif

namespace {

// The multiply-subtract of this processor: the flag-chain form where it has mulx and adcx/adox.
using MulSubFn = bool (*)(Word*, const Word*, std::int32_t, Word);
MulSubFn ChooseMulSub() {
#if defined(__x86_64__)
  if (CpuHasAdx()) return WordsMulSubAdx;
#endif
  return WordsMulSub;
}

void AddBack(Word* W, const Word* V, std::int32_t N) {
  Word Carry = 0;
  for (std::int32_t I = 0; I < N; ++I) {
    const Wide S = static_cast<Wide>(W[I]) + V[I] + Carry;
    W[I] = static_cast<Word>(S);
    Carry = static_cast<Word>(S >> 64);
  }
  W[N] = 0;  // the carry out cancels the borrow of the subtraction
}

// Words back into an integer's limbs within its capacity, trimmed to normal form.
void FromWords(TInteger& A, const Word* W, std::int32_t Words) {
  Limb* L = IntegerAccess::L(A);
  const auto Cap = static_cast<std::size_t>(A.Capacity());
  const std::size_t Bytes = std::min(static_cast<std::size_t>(Words) * sizeof(Word), Cap * sizeof(Limb));
  std::memcpy(L, W, Bytes);
  std::memset(reinterpret_cast<unsigned char*>(L) + Bytes, 0, Cap * sizeof(Limb) - Bytes);
  std::int32_t N = static_cast<std::int32_t>(Bytes / sizeof(Limb));
  while (N > 0 && L[N - 1] == 0) --N;
  IntegerAccess::N(A) = N;
}

}  // namespace

bool DivideWide(TInteger& A, const TInteger& Divisor, TInteger* Quotient) {
  if (Divisor.Count() < 3) return false;
  const std::int32_t N = (Divisor.Count() + 1) / 2, M = (A.Count() + 1) / 2;
  thread_local std::vector<Word> UBuf, VBuf, QBuf;
  // Every word is written before it is read: the runs are copied in, the top words set here.
  UBuf.resize(std::max(UBuf.size(), static_cast<std::size_t>(M) + 1));
  VBuf.resize(std::max(VBuf.size(), static_cast<std::size_t>(N) + 1));
  QBuf.resize(std::max(QBuf.size(), static_cast<std::size_t>(M - N) + 1));
  Word* U = UBuf.data();
  Word* V = VBuf.data();
  ToWords(A, U);
  ToWords(Divisor, V);
  U[M] = 0;
  V[N] = 0;
  // D1: normalise so that the divisor's top bit is set; the dividend gains its top word.
  const auto S = static_cast<unsigned>(std::countl_zero(V[N - 1]));
  if (S > 0) {
    ShiftLeft(U, M, S);
    ShiftLeft(V, N, S);  // no overflow: S is the divisor's count of leading zeros
  }
  const Word D1 = V[N - 1], D2 = V[N - 2];
  const Word V1 = static_cast<Word>(~Wide{0} / D1 - (Wide{1} << 64));
  HITPollState& Poll = PollState();
  static const MulSubFn MulSub = ChooseMulSub();
  for (std::int32_t J = M - N; J >= 0; --J) {
    Word* W = U + J;
    Word Q = Estimate(W + N - 2, D1, D2, V1);
    if (Q != 0 && MulSub(W, V, N, Q)) {
      --Q;  // D6: one too large; add the divisor back
      AddBack(W, V, N);
    }
    QBuf[static_cast<std::size_t>(J)] = Q;
    // An abort clears dividend and quotient.
    if (Poll.PollRequest.load(std::memory_order_relaxed)) HITPoll(&A, Quotient);
  }
  if (S > 0) {
    for (std::int32_t I = 0; I + 1 < N; ++I) U[I] = (U[I] >> S) | (U[I + 1] << (64 - S));
    U[N - 1] >>= S;
  }
  if (Quotient != nullptr) {
    IntegerAccess::SetMem(*Quotient, 2 * (static_cast<std::int64_t>(M) - N + 1));
    FromWords(*Quotient, QBuf.data(), M - N + 1);
  }
  FromWords(A, U, N);
  return true;
}

#else

bool DivideWide(TInteger&, const TInteger&, TInteger*) { return false; }

#endif

}  // namespace signature
