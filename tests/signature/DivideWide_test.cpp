// The 64-bit word division against the 32-bit form at every small length, odd and even, with
// all-ones runs, near-equal tops and both normalisation cases.
#include <gtest/gtest.h>

#include "BigIntTestSupport.h"

namespace signature::test {
namespace {

TEST(DivideWide, MatchesNarrowDivision) {
  OperandMaker Make(TestSeed() + 15);
  for (std::int32_t N = 2; N <= 19; ++N) {
    for (std::int32_t M = N; M <= N + 17; ++M) {
      for (int Round = 0; Round < 6; ++Round) {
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
  }
}

}  // namespace
}  // namespace signature::test
