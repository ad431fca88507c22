// Modular exponentiation with a window chosen by cost, by division or in Montgomery form, and plain
// powers.
#include <array>
#include <bit>

#include "signature/bigint/IntegersCore.h"

namespace signature {

std::int32_t WordBitLength(std::uint32_t W) { return std::bit_width(W); }

namespace {

// For a window value w: tz(w), the number of its trailing zero bits, and idx(w), the table
// index of its odd part (w / 2^tz(w) - 1) / 2.
struct WindowTables {
  std::array<std::uint8_t, 64> Tz{};
  std::array<std::int8_t, 64> Idx{};
  constexpr WindowTables() {
    Idx[0] = -1;
    for (int W = 1; W < 64; ++W) {
      int T = 0;
      while (((W >> T) & 1) == 0) ++T;
      Tz[W] = static_cast<std::uint8_t>(T);
      Idx[W] = static_cast<std::int8_t>(((W >> T) - 1) / 2);
    }
  }
};
constexpr WindowTables Windows;

// The squares and products of the walk, each followed by a division by B.
struct TDivisionSteps {
  const TInteger& B;
  void Sqr(TInteger& A) const {
    ISqr(A);
    IMod(A, B);
  }
  void Mul(TInteger& A, const TInteger& P) const {
    IMulKaratsuba(A, P);
    IMod(A, B);
  }
};

// The same in Montgomery form, each followed by a Montgomery reduction.
struct TMontgomerySteps {
  TMontgomery& M;
  void Sqr(TInteger& A) const { M.Mul(A, A); }
  void Mul(TInteger& A, const TInteger& P) const { M.Mul(A, P); }
};

template <class Steps>
void SqrTimes(TInteger& A, const Steps& S, int Times) {
  for (int I = 0; I < Times; ++I) S.Sqr(A);
}

// The R bits of |E| from bit L - 1 down to L - R, most significant first.
unsigned WindowAt(const TInteger& E, std::uint32_t L, int R) {
  unsigned W = 0;
  for (int K = 1; K <= R; ++K) W = (W << 1) | (E.Bit(L - K) ? 1u : 0u);
  return W;
}

}  // namespace

// The cost of window k is ceil(bits / k) + 2^(k-1) - 1 multiplications; the cost of k = 1 is the
// number of multiplications of square-and-multiply. A tie keeps the smaller window.
int PowModWindowSize(std::int32_t BaseCount, const TInteger& E) {
  if (BaseCount <= 1) return 1;
  const std::int64_t Bits = E.BitSize();
  std::int64_t Best = LimbPopCount(E.Limbs(), E.Count()) - 1;
  int R = 1;
  for (int K = 3; K <= 6; ++K) {
    const std::int64_t Cost = (Bits + K - 1) / K + (std::int64_t{1} << (K - 1)) - 1;
    if (Cost < Best) {
      R = K;
      Best = Cost;
    }
  }
  return R;
}

namespace {

// Left-to-right binary method for R = 1 (Knuth vol. 2, 4.6.3 Algorithm A, left to right), else
// fixed windows over a table of odd powers (Menezes et al., Handbook of Applied Cryptography,
// 14.82 with odd-power precomputation as in 14.83). The same squares and products in either form.
template <class Steps>
void WindowedPower(TInteger& A, const TInteger& E, int R, const Steps& S) {
  const std::int32_t Bits = E.BitSize();
  if (R == 1) {
    TInteger& T = UVCopy(A);
    UVHolder Hold(T);
    for (std::int32_t I = Bits - 2; I >= 0; --I) {
      S.Sqr(A);
      if (E.Bit(static_cast<std::uint32_t>(I))) S.Mul(A, T);
    }
    return;
  }
  const int Entries = 1 << (R - 1);
  std::array<TInteger*, 32> P{};
  struct TableRelease {
    std::array<TInteger*, 32>& P;
    ~TableRelease() {
      for (TInteger* X : P)
        if (X) UVBack(X);
    }
  } Release{P};
  P[0] = &UVCopy(A);
  S.Sqr(A);  // a^2
  for (int I = 1; I < Entries; ++I) {
    P[I] = &UVCopy(*P[I - 1]);
    S.Mul(*P[I], A);
  }
  std::uint32_t L = static_cast<std::uint32_t>((Bits + R - 1) / R * R);
  unsigned W = WindowAt(E, L, R);
  L -= R;
  IAssign(A, *P[Windows.Idx[W]]);  // the first window holds E's top bit, so W != 0
  SqrTimes(A, S, Windows.Tz[W]);
  while (L > 0) {
    W = WindowAt(E, L, R);
    L -= R;
    if (W == 0) {
      SqrTimes(A, S, R);
      continue;
    }
    SqrTimes(A, S, R - Windows.Tz[W]);
    S.Mul(A, *P[Windows.Idx[W]]);
    SqrTimes(A, S, Windows.Tz[W]);
  }
}

}  // namespace

void PowModDivision(TInteger& A, const TInteger& E, const TInteger& B, int R) {
  WindowedPower(A, E, R, TDivisionSteps{B});
}

// Montgomery form replaces each division by a reduction that needs no quotient estimates; the
// division path stays for even moduli and one-limb moduli, where a word division is cheap.
void PowModWindowed(TInteger& A, const TInteger& E, const TInteger& B, int R) {
  if (!B.Odd() || B.Count() < 2) {
    PowModDivision(A, E, B, R);
    return;
  }
  TMontgomery M(B);
  M.Enter(A);
  WindowedPower(A, E, R, TMontgomerySteps{M});
  M.Leave(A);
}

bool IPowMod(TInteger& A, const TInteger& E, const TInteger& B) {
  if (&A == &E || &A == &B || &E == &B) RaiseDuplicatePtr("IPowMod", "A,E,B");
  if (B.Negative() || B.Count() == 0) RaiseInvalidArg("IPowMod", "B < 1");
  HITCheckPoll();
  if (B.IsOne()) {
    A.Clear();
    return !E.Negative();
  }
  if (E.Count() == 0) {
    A.SetOne();
    return true;
  }
  IMod(A, B);
  if (A.IsOne()) return true;
  if (A.Count() == 0) return !E.Negative();
  if (E.Negative() && !IInvModCore(A, B)) return false;
  if (E.BitSize() < 2) return true;
  PowModWindowed(A, E, B, PowModWindowSize(A.Count(), E));
  return true;
}

void IPow(TInteger& A, std::uint32_t N) {
  HITCheckPoll();
  if (N == 0) {
    A.SetOne();
    return;
  }
  if (A.Count() == 0) return;
  const std::int32_t T = IMakeOdd(A);
  if (!A.IsOne()) {
    TInteger& Base = UVCopy(A);
    UVHolder Hold(Base);
    for (std::int32_t I = WordBitLength(N) - 2; I >= 0; --I) {
      ISqr(A);
      if (WordBit(N, static_cast<unsigned>(I))) IMulKaratsuba(A, Base);
    }
  }
  if (T > 0) {
    const std::uint64_t Shift = static_cast<std::uint64_t>(T) * N;
    if (Shift >= (std::uint64_t{1} << 31)) RaiseOverflow("IPow");
    IShl(A, static_cast<std::uint32_t>(Shift));
  }
}

}  // namespace signature
