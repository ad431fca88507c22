// The 64-bit word division against the 32-bit form at every small length, odd and even, with
// all-ones runs, near-equal tops and both normalisation cases, and at the sizes of the 1024-bit
// and 2048-bit moduli; its multiply-subtract forms against GMP's mpn_submul_1.
#include <gtest/gtest.h>

#include <vector>

#if defined(SETUP_HAVE_GMP)
#include <gmp.h>
#endif

#include "tests/signature/bigint/BigIntTestSupport.h"

namespace signature::test {
namespace {

void CheckAgainstNarrow(OperandMaker& Make, std::int32_t M, std::int32_t N, int Rounds) {
  for (int Round = 0; Round < Rounds; ++Round) {
    TInteger A, B;
    Make.Make(A, M, false);
    Make.Make(B, N, false);
    if (Round == 0) IntegerAccess::L(B)[N - 1] |= 0x80000000u;  // no normalisation shift
    if (Round == 1) IntegerAccess::L(A)[M - 1] = B.Limbs()[N - 1];  // equal top limbs
    if (IAbsCmp(A, B) <= 0) continue;
    TInteger WideR(A), WideQ(B), NarrowR(A), NarrowQ(B);
    DivideCore(WideR, WideQ, true);
    DivideCore(NarrowR, NarrowQ, false);
    ASSERT_TRUE(IEqual(WideR, NarrowR)) << M << " by " << N << ": " << Hex(A) << " / " << Hex(B);
    ASSERT_TRUE(IEqual(WideQ, NarrowQ)) << M << " by " << N << ": " << Hex(A) << " / " << Hex(B);
    ASSERT_TRUE(IsNormal(WideR));
    ASSERT_TRUE(IsNormal(WideQ));
  }
}

TEST(DivideWide, MatchesNarrowDivision) {
  OperandMaker Make(TestSeed() + 15);
  for (std::int32_t N = 2; N <= 19; ++N)
    for (std::int32_t M = N; M <= N + 17; ++M) CheckAgainstNarrow(Make, M, N, 6);
}

TEST(DivideWide, MatchesNarrowDivisionAtModulusSizes) {
  OperandMaker Make(TestSeed() + 16);
  for (const std::int32_t N : {31, 32, 33, 63, 64, 65})
    for (const std::int32_t M : {N + 1, 2 * N - 1, 2 * N, 2 * N + 1}) CheckAgainstNarrow(Make, M, N, 40);
}

#if defined(__SIZEOF_INT128__) && defined(SETUP_HAVE_GMP)
using Word = std::uint64_t;
static_assert(sizeof(mp_limb_t) == sizeof(Word));

Word EdgeWord(OperandMaker& Make) { return (static_cast<Word>(Make.EdgeLimb()) << 32) | Make.EdgeLimb(); }

// W[0..N] - Q * V by GMP: the borrow limb of mpn_submul_1 taken from W[N].
bool GmpMulSub(std::vector<Word>& W, const std::vector<Word>& V, std::int32_t N, Word Q) {
  const mp_limb_t Hi = mpn_submul_1(reinterpret_cast<mp_limb_t*>(W.data()),
                                    reinterpret_cast<const mp_limb_t*>(V.data()), N, Q);
  const bool Borrow = W[static_cast<std::size_t>(N)] < Hi;
  W[static_cast<std::size_t>(N)] -= Hi;
  return Borrow;
}

TEST(DivideWide, MultiplySubtractFormsMatchGmp) {
  OperandMaker Make(TestSeed() + 17);
  for (std::int32_t N = 1; N <= 40; ++N) {
    for (int Round = 0; Round < 40; ++Round) {
      std::vector<Word> V(static_cast<std::size_t>(N)), W(static_cast<std::size_t>(N) + 1);
      for (Word& X : V) X = Round == 0 ? ~Word{0} : EdgeWord(Make);
      for (Word& X : W) X = Round == 1 ? 0 : EdgeWord(Make);
      const Word Q = Round < 3 ? ~Word{0} : EdgeWord(Make);
      auto Want = W;
      const bool WantBorrow = GmpMulSub(Want, V, N, Q);
      auto Portable = W;
      ASSERT_EQ(WordsMulSub(Portable.data(), V.data(), N, Q), WantBorrow) << N << " q " << Q;
      ASSERT_EQ(Portable, Want) << N << " q " << Q;
#if defined(__x86_64__)
      if (!CpuHasAdx()) continue;
      auto Flags = W;
      ASSERT_EQ(WordsMulSubAdx(Flags.data(), V.data(), N, Q), WantBorrow) << N << " q " << Q;
      ASSERT_EQ(Flags, Want) << N << " q " << Q;
#endif
    }
  }
}
#endif

}  // namespace
}  // namespace signature::test
