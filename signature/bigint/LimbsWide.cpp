// The product, square, multiply-subtract and Montgomery reduction kernels. The narrow forms work
// on 32-bit limbs on every compiler and are the reference; where the compiler offers a 64x64 ->
// 128-bit product (x86-64, not the i686 product build) the same runs are processed as 64-bit
// words, two limbs at a time, with identical results. Knuth vol. 2, 4.3.1 Algorithm M and
// Algorithm D step D4; Montgomery, "Modular multiplication without trial division", Mathematics
// of Computation 44 (1985), in the word-serial form of Menezes et al., Handbook of Applied
// Cryptography, Algorithm 14.32.
#include <cstring>

#include "signature/bigint/IntegersCore.h"

namespace signature {

namespace {

#if defined(__SIZEOF_INT128__)
// D[0..YN] += P * Y[0..YN), the carry added into D from YN upward within DLen limbs (the odd top
// limbs of the wide products).
void AddRowCarry(Limb* D, Limb P, const Limb* Y, std::int32_t YN, std::int32_t DLen) {
  std::uint64_t C = 0;
  for (std::int32_t J = 0; J < YN; ++J) {
    C += static_cast<std::uint64_t>(P) * Y[J] + D[J];
    D[J] = static_cast<Limb>(C);
    C >>= 32;
  }
  for (std::int32_t J = YN; C != 0 && J < DLen; ++J) {
    C += D[J];
    D[J] = static_cast<Limb>(C);
    C >>= 32;
  }
}
#endif

// D[0..YN) += P * Y; returns the carry limb.
inline Limb AddMulRowCarry(Limb* D, Limb P, const Limb* Y, std::int32_t YN) {
  std::uint64_t C = 0;
  for (std::int32_t J = 0; J < YN; ++J) {
    C += static_cast<std::uint64_t>(P) * Y[J] + D[J];
    D[J] = static_cast<Limb>(C);
    C >>= 32;
  }
  return static_cast<Limb>(C);
}

// D[0..YN) += P * Y and D[YN] := the carry (D[YN] is zero before).
inline void AddMulRow(Limb* D, Limb P, const Limb* Y, std::int32_t YN) { D[YN] = AddMulRowCarry(D, P, Y, YN); }

#if defined(__SIZEOF_INT128__)
using Wide = unsigned __int128;

// Two limbs as one little-endian 64-bit word; memcpy keeps the access free of aliasing issues.
inline std::uint64_t Load(const Limb* P) {
  std::uint64_t V;
  std::memcpy(&V, P, 8);
  return V;
}
inline void Store(Limb* P, std::uint64_t V) { std::memcpy(P, &V, 8); }

}  // namespace

std::uint64_t WordsAddMul(Limb* D, const Limb* Y, std::int32_t N, std::uint64_t P) {
  Wide C = 0;
  for (std::int32_t J = 0; J < N; ++J) {
    C += static_cast<Wide>(P) * Load(Y + 2 * J) + Load(D + 2 * J);
    Store(D + 2 * J, static_cast<std::uint64_t>(C));
    C >>= 64;
  }
  return static_cast<std::uint64_t>(C);
}

#if defined(__x86_64__)

// The product's carries run in CF (adcx), the sum's in OF (adox); mulx, lea and jrcxz leave the
// flags alone. An odd first word is taken alone, then two words per turn. The top word takes
// both carries and cannot overflow.
std::uint64_t WordsAddMulAdx(Limb* D, const Limb* Y, std::int32_t N, std::uint64_t P) {
  std::uint64_t Lo, Hi, Prev = 0, Zero;
  auto Odd = static_cast<std::uint64_t>(N & 1);
  const auto Pairs = static_cast<std::uint64_t>(N >> 1);
#define SETUP_ADDMUL_STEP(Off)                  \
  "mulxq " Off "(%[y]), %[lo], %[hi]\n\t"      \
  "adcxq %[prev], %[lo]\n\t"                   \
  "adoxq " Off "(%[d]), %[lo]\n\t"             \
  "movq %[lo], " Off "(%[d])\n\t"              \
  "movq %[hi], %[prev]\n\t"
  asm volatile(
      "xorl %k[zero], %k[zero]\n\t"  // CF = OF = 0
      "jrcxz 3f\n\t"
      SETUP_ADDMUL_STEP("0")
      "leaq 8(%[y]), %[y]\n\t"
      "leaq 8(%[d]), %[d]\n"
      "3:\n\t"
      "movq %[pairs], %%rcx\n\t"
      "jrcxz 2f\n"
      "1:\n\t"
      SETUP_ADDMUL_STEP("0")
      SETUP_ADDMUL_STEP("8")
      "leaq 16(%[y]), %[y]\n\t"
      "leaq 16(%[d]), %[d]\n\t"
      "leaq -1(%%rcx), %%rcx\n\t"
      "jrcxz 2f\n\t"
      "jmp 1b\n"
      "2:\n\t"
      "adcxq %[zero], %[prev]\n\t"
      "adoxq %[zero], %[prev]"
      : [lo] "=&r"(Lo), [hi] "=&r"(Hi), [prev] "+&r"(Prev), [zero] "=&r"(Zero), [y] "+&r"(Y), [d] "+&r"(D),
        "+c"(Odd)
      : "d"(P), [pairs] "r"(Pairs)
      : "cc", "memory");
#undef SETUP_ADDMUL_STEP
  return Prev;
}

#endif

namespace {

// The row kernel of this processor: the flag-chain form where it has mulx and adcx/adox.
using AddMulFn = std::uint64_t (*)(Limb*, const Limb*, std::int32_t, std::uint64_t);
AddMulFn ChooseAddMul() {
#if defined(__x86_64__)
  if (CpuHasAdx()) return WordsAddMulAdx;
#endif
  return WordsAddMul;
}

// T[0..4N) reduced by the N words of M: one row per word, each adding the multiple of M that
// clears the row's lowest word; the carry out of the row's top word rides into the next row.
std::uint64_t MontReduceWords(Limb* T, const Limb* M, std::int32_t N, std::uint64_t Inverse, AddMulFn AddMul) {
  std::uint64_t Hi = 0;
  for (std::int32_t I = 0; I < N; ++I) {
    Limb* Row = T + 2 * I;
    const std::uint64_t C = AddMul(Row, M, N, Load(Row) * Inverse);
    const Wide S = static_cast<Wide>(Load(Row + 2 * N)) + C + Hi;
    Store(Row + 2 * N, static_cast<std::uint64_t>(S));
    Hi = static_cast<std::uint64_t>(S >> 64);
  }
  return Hi;
}

// D := X * Y over A and B words (2A and 2B limbs); D zeroed, 2A + 2B limbs.
void MulAccWords(Limb* D, const Limb* X, std::int32_t A, const Limb* Y, std::int32_t B) {
  static const AddMulFn AddMul = ChooseAddMul();
  for (std::int32_t I = 0; I < A; ++I) {
    Limb* Row = D + 2 * I;
    Store(Row + 2 * B, AddMul(Row, Y, B, Load(X + 2 * I)));
  }
}

// D := X^2 over M words; D zeroed, 4M limbs: cross products once, doubled, squares added.
void SqrAccWords(Limb* D, const Limb* X, std::int32_t M) {
  static const AddMulFn AddMul = ChooseAddMul();
  for (std::int32_t I = 0; I + 1 < M; ++I)
    Store(D + 2 * (I + M), AddMul(D + 2 * (2 * I + 1), X + 2 * (I + 1), M - I - 1, Load(X + 2 * I)));
  // One pass over the words doubles the cross products (the bit shifted out of each word moves
  // into the next) and adds the squares.
  Wide C = 0;
  std::uint64_t Out = 0;
  for (std::int32_t I = 0; I < M; ++I) {
    const std::uint64_t V = Load(X + 2 * I);
    const Wide Sq = static_cast<Wide>(V) * V;
    const std::uint64_t W0 = Load(D + 4 * I), W1 = Load(D + 4 * I + 2);
    C += static_cast<Wide>((W0 << 1) | Out) + static_cast<std::uint64_t>(Sq);
    Store(D + 4 * I, static_cast<std::uint64_t>(C));
    C >>= 64;
    C += static_cast<Wide>((W1 << 1) | (W0 >> 63)) + static_cast<std::uint64_t>(Sq >> 64);
    Store(D + 4 * I + 2, static_cast<std::uint64_t>(C));
    C >>= 64;
    Out = W1 >> 63;
  }
}
#endif

}  // namespace

void LimbsMulAccNarrow(Limb* D, const Limb* X, std::int32_t XN, const Limb* Y, std::int32_t YN) {
  if (XN > YN) {
    std::swap(X, Y);
    std::swap(XN, YN);
  }
  for (std::int32_t I = 0; I < XN; ++I) AddMulRow(D + I, X[I], Y, YN);
}

void LimbsSqrAccNarrow(Limb* D, const Limb* X, std::int32_t N) {
  for (std::int32_t I = 0; I + 1 < N; ++I) AddMulRow(D + 2 * I + 1, X[I], X + I + 1, N - I - 1);
  LimbsShl1(D, 2 * N);
  std::uint64_t C = 0;
  for (std::int32_t I = 0; I < N; ++I) {
    const std::uint64_t Sq = static_cast<std::uint64_t>(X[I]) * X[I];
    C += static_cast<std::uint64_t>(D[2 * I]) + static_cast<Limb>(Sq);
    D[2 * I] = static_cast<Limb>(C);
    C >>= 32;
    C += static_cast<std::uint64_t>(D[2 * I + 1]) + (Sq >> 32);
    D[2 * I + 1] = static_cast<Limb>(C);
    C >>= 32;
  }
}

std::uint64_t MontgomeryInverse(std::uint64_t M0) {
  // M0 M0 = 1 mod 8 for odd M0, so X = M0 is right in its low 3 bits; each Newton step
  // X := X (2 - M0 X) doubles the bits that are right (Hensel lifting): 6, 12, 24, 48, 96.
  std::uint64_t X = M0;
  for (int I = 0; I < 5; ++I) X *= 2 - M0 * X;
  return ~X + 1;
}

Limb LimbsMontReduceNarrow(Limb* T, const Limb* M, std::int32_t N, Limb Inverse) {
  Limb Hi = 0;
  for (std::int32_t I = 0; I < N; ++I) {
    const Limb C = AddMulRowCarry(T + I, T[I] * Inverse, M, N);
    const std::uint64_t S = static_cast<std::uint64_t>(T[I + N]) + C + Hi;
    T[I + N] = static_cast<Limb>(S);
    Hi = static_cast<Limb>(S >> 32);
  }
  return Hi;
}

bool LimbsMulSubNarrow(Limb* W, const Limb* V, std::int32_t N, Limb Q) {
  std::uint64_t Carry = 0;
  Limb Borrow = 0;
  for (std::int32_t I = 0; I < N; ++I) {
    Carry += static_cast<std::uint64_t>(Q) * V[I];
    const std::uint64_t D = static_cast<std::uint64_t>(W[I]) - static_cast<Limb>(Carry) - Borrow;
    W[I] = static_cast<Limb>(D);
    Borrow = static_cast<Limb>(D >> 63);
    Carry >>= 32;
  }
  const std::uint64_t D = static_cast<std::uint64_t>(W[N]) - Carry - Borrow;
  W[N] = static_cast<Limb>(D);
  return (D >> 63) != 0;
}

#if defined(__SIZEOF_INT128__)

// X * Y = Xe*Ye + y*Xe... split at the even limb counts: the word kernel takes the even parts,
// two limb rows add the odd top limbs.
void LimbsMulAcc(Limb* D, const Limb* X, std::int32_t XN, const Limb* Y, std::int32_t YN) {
  const std::int32_t XE = XN & ~1, YE = YN & ~1, Len = XN + YN;
  if (XE > 0 && YE > 0) MulAccWords(D, X, XE / 2, Y, YE / 2);
  if (YN != YE) AddRowCarry(D + YE, Y[YE], X, XN, Len - YE);  // top limb of Y times all of X
  if (XN != XE) AddRowCarry(D + XE, X[XE], Y, YE, Len - XE);  // top limb of X times even Y
}

// X^2 with an odd top limb t: Xe^2 + 2 t Xe 2^(32(N-1)) + t^2 2^(64(N-1)).
void LimbsSqrAcc(Limb* D, const Limb* X, std::int32_t N) {
  const std::int32_t NE = N & ~1, Len = 2 * N;
  if (NE > 0) SqrAccWords(D, X, NE / 2);
  if (N != NE) {
    const Limb T = X[NE];
    AddRowCarry(D + NE, T, X, NE, Len - NE);
    AddRowCarry(D + NE, T, X, NE, Len - NE);
    AddRowCarry(D + 2 * NE, T, &T, 1, Len - 2 * NE);
  }
}

// An even run is reduced word by word, an odd one limb by limb.
Limb LimbsMontReduce(Limb* T, const Limb* M, std::int32_t N, std::uint64_t Inverse) {
  if (N % 2 != 0) return LimbsMontReduceNarrow(T, M, N, static_cast<Limb>(Inverse));
  static const AddMulFn AddMul = ChooseAddMul();
  return static_cast<Limb>(MontReduceWords(T, M, N / 2, Inverse, AddMul));
}

bool LimbsMulSub(Limb* W, const Limb* V, std::int32_t N, Limb Q) {
  // One carry chain: each step's borrow is folded into the product carry, which stays below
  // 2^33 since Q has 32 bits (the form of GMP's mpn_submul_1).
  std::uint64_t Carry = 0;
  std::int32_t I = 0;
  for (; I + 1 < N; I += 2) {
    const Wide P = static_cast<Wide>(Q) * Load(V + I) + Carry;
    const auto Lo = static_cast<std::uint64_t>(P);
    const std::uint64_t Cur = Load(W + I);
    Store(W + I, Cur - Lo);
    Carry = static_cast<std::uint64_t>(P >> 64) + (Cur < Lo ? 1 : 0);
  }
  if (I < N) {
    const std::uint64_t P = static_cast<std::uint64_t>(Q) * V[I] + Carry;
    const auto Lo = static_cast<Limb>(P);
    const Limb Cur = W[I];
    W[I] = Cur - Lo;
    Carry = (P >> 32) + (Cur < Lo ? 1 : 0);
  }
  const std::uint64_t D = static_cast<std::uint64_t>(W[N]) - Carry;
  W[N] = static_cast<Limb>(D);
  return (D >> 63) != 0;
}

#else

void LimbsMulAcc(Limb* D, const Limb* X, std::int32_t XN, const Limb* Y, std::int32_t YN) {
  LimbsMulAccNarrow(D, X, XN, Y, YN);
}
void LimbsSqrAcc(Limb* D, const Limb* X, std::int32_t N) { LimbsSqrAccNarrow(D, X, N); }
bool LimbsMulSub(Limb* W, const Limb* V, std::int32_t N, Limb Q) { return LimbsMulSubNarrow(W, V, N, Q); }
Limb LimbsMontReduce(Limb* T, const Limb* M, std::int32_t N, std::uint64_t Inverse) {
  return LimbsMontReduceNarrow(T, M, N, static_cast<Limb>(Inverse));
}

#endif

}  // namespace signature
