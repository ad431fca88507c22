// The product, square and multiply-subtract kernels against their 32-bit reference forms at
// every small length, odd and even, with all-ones and random limbs.
#include <gtest/gtest.h>

#include <vector>

#include "BigIntTestSupport.h"

namespace signature::test {
namespace {

// Each test gives a kernel and its Narrow reference the same operands and requires identical
// limbs. MakeRun supplies the operands, either all 0xFFFFFFFF to force the longest carries or a
// mix drawn from EdgeLimb. Every test adds its own offset to the seed.
std::vector<Limb> MakeRun(OperandMaker& Make, std::int32_t N, bool AllOnes) {
  std::vector<Limb> V(static_cast<std::size_t>(N));
  for (Limb& L : V) L = AllOnes ? 0xFFFFFFFFu : Make.EdgeLimb();
  return V;
}

TEST(LimbsWide, ProductsMatchNarrowKernels) {
  OperandMaker Make(TestSeed() + 12);
  for (std::int32_t XN = 1; XN <= 21; ++XN) {
    for (std::int32_t YN = 1; YN <= 21; ++YN) {
      for (bool AllOnes : {true, false}) {
        const auto X = MakeRun(Make, XN, AllOnes), Y = MakeRun(Make, YN, AllOnes);
        // Both results start as zeros and have room for the largest product: one all-ones limb
        // squared is 0xFFFFFFFE00000001, which fills two limbs.
        std::vector<Limb> Fast(XN + YN), Ref(XN + YN);
        LimbsMulAcc(Fast.data(), X.data(), XN, Y.data(), YN);
        LimbsMulAccNarrow(Ref.data(), X.data(), XN, Y.data(), YN);
        ASSERT_EQ(Fast, Ref) << XN << " x " << YN << (AllOnes ? " all ones" : "");
      }
    }
  }
}

TEST(LimbsWide, SquaresMatchNarrowKernel) {
  OperandMaker Make(TestSeed() + 13);
  for (std::int32_t N = 2; N <= 41; ++N) {
    for (bool AllOnes : {true, false}) {
      const auto X = MakeRun(Make, N, AllOnes);
      std::vector<Limb> Fast(2 * N), Ref(2 * N);
      LimbsSqrAcc(Fast.data(), X.data(), N);
      LimbsSqrAccNarrow(Ref.data(), X.data(), N);
      ASSERT_EQ(Fast, Ref) << N << (AllOnes ? " all ones" : "");
    }
  }
}

TEST(LimbsWide, MultiplySubtractMatchesNarrowKernel) {
  OperandMaker Make(TestSeed() + 14);
  for (std::int32_t N = 1; N <= 33; ++N) {
    for (int Round = 0; Round < 20; ++Round) {
      const auto V = MakeRun(Make, N, Round == 0);
      auto W = MakeRun(Make, N + 1, Round == 1);
      // The kernel changes W in place, so the reference needs its copy before the first call.
      auto Ref = W;
      // Rounds 0 to 2 use the largest Q: with all-ones V, with all-ones W, then with both mixed.
      const Limb Q = Round < 3 ? 0xFFFFFFFFu : Make.EdgeLimb();
      const bool B1 = LimbsMulSub(W.data(), V.data(), N, Q);
      const bool B2 = LimbsMulSubNarrow(Ref.data(), V.data(), N, Q);
      // The returned flag must agree as well as the limbs.
      ASSERT_EQ(B1, B2) << N << " q " << Q;
      ASSERT_EQ(W, Ref) << N << " q " << Q;
    }
  }
}

}  // namespace
}  // namespace signature::test
