// The product, square, multiply-subtract and Montgomery reduction kernels against their 32-bit
// reference forms at every small length, odd and even, with all-ones and random limbs, and at the
// lengths of the 1024-bit and 2048-bit moduli; the row step of the word products against GMP's
// mpn_addmul_1.
#include <gtest/gtest.h>

#include <vector>

#if defined(SETUP_HAVE_GMP)
#include <gmp.h>
#endif

#include "tests/signature/bigint/BigIntTestSupport.h"

namespace signature::test {
namespace {

// All-ones runs give the largest partial products, so carries travel as far as they can; the other
// runs draw each limb from EdgeLimb.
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
        // The vector constructor zero-fills both outputs, so the two kernels start from the same
        // contents. XN + YN limbs hold the full product: for one limb each, 0xFFFFFFFF squared is
        // 0xFFFFFFFE00000001, that is the limbs 1 and 0xFFFFFFFE.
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

TEST(LimbsWide, ProductsAndSquaresMatchNarrowKernelsAtModulusSizes) {
  OperandMaker Make(TestSeed() + 18);
  // 32 and 64 limbs are 1024 and 2048 bits; the neighbours on both sides bring in odd lengths,
  // where a limb is left over after pairing.
  for (const std::int32_t N : {31, 32, 33, 63, 64, 65}) {
    for (int Round = 0; Round < 8; ++Round) {
      // Odd rounds make Y one limb shorter than X, for example 33 x 32, so unequal lengths are
      // covered too. Round 0 is all ones.
      const auto X = MakeRun(Make, N, Round == 0), Y = MakeRun(Make, N - Round % 2, Round == 0);
      const auto YN = static_cast<std::int32_t>(Y.size());
      std::vector<Limb> Fast(N + YN), Ref(N + YN);
      LimbsMulAcc(Fast.data(), X.data(), N, Y.data(), YN);
      LimbsMulAccNarrow(Ref.data(), X.data(), N, Y.data(), YN);
      ASSERT_EQ(Fast, Ref) << N << " x " << YN;
      std::vector<Limb> FastSq(2 * N), RefSq(2 * N);
      LimbsSqrAcc(FastSq.data(), X.data(), N);
      LimbsSqrAccNarrow(RefSq.data(), X.data(), N);
      ASSERT_EQ(FastSq, RefSq) << N;
    }
  }
}

#if defined(__SIZEOF_INT128__) && defined(SETUP_HAVE_GMP)
TEST(LimbsWide, RowStepFormsMatchGmp) {
  static_assert(sizeof(mp_limb_t) == 8);
  OperandMaker Make(TestSeed() + 19);
  for (std::int32_t N = 1; N <= 40; ++N) {
    for (int Round = 0; Round < 40; ++Round) {
      // N counts 64-bit words here, so each run has 2 * N limbs.
      const auto Y = MakeRun(Make, 2 * N, Round == 0);
      const auto D = MakeRun(Make, 2 * N, Round == 1);
      // The first three rounds use the largest multiplier: round 0 with an all-ones Y, round 1
      // with an all-ones D, round 2 with drawn limbs in both.
      const std::uint64_t P = Round < 3 ? ~std::uint64_t{0} : (std::uint64_t{Make.EdgeLimb()} << 32) | Make.EdgeLimb();
      auto Want = D;
      const mp_limb_t WantCarry = mpn_addmul_1(reinterpret_cast<mp_limb_t*>(Want.data()),
                                               reinterpret_cast<const mp_limb_t*>(Y.data()), N, P);
      // The row step adds into its destination, so each form needs a fresh copy of D. Both the
      // words and the returned carry must agree.
      auto Portable = D;
      ASSERT_EQ(WordsAddMul(Portable.data(), Y.data(), N, P), WantCarry) << N;
      ASSERT_EQ(Portable, Want) << N;
#if defined(__x86_64__)
      // The ADX form can run only on a processor that has those instructions; the portable form
      // has been compared by this point in either case.
      if (!CpuHasAdx()) continue;
      auto Flags = D;
      ASSERT_EQ(WordsAddMulAdx(Flags.data(), Y.data(), N, P), WantCarry) << N;
      ASSERT_EQ(Flags, Want) << N;
#endif
    }
  }
}
#endif

// Montgomery reduction of T < M 2^(32N): the word form (with this processor's row kernel) against
// the limb form, carry included, at small even lengths and at the modulus lengths; moduli with
// all-ones limbs make the reduction carry out of the run.
TEST(LimbsWide, MontgomeryReductionMatchesNarrowKernel) {
  OperandMaker Make(TestSeed() + 20);
  int Carries = 0;
  for (const std::int32_t N : {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 32, 64}) {
    for (int Round = 0; Round < 30; ++Round) {
      auto M = MakeRun(Make, N, Round % 3 == 0);
      // An inverse modulo a power of two exists only for an odd number, so the modulus must be
      // odd.
      M[0] |= 1;
      // The top limb is the divisor in the remainder below and must not be zero.
      if (M[N - 1] == 0) M[N - 1] = 1;
      auto T = MakeRun(Make, 2 * N, Round % 5 == 0);
      // The high half below M keeps T below M 2^(32N).
      T[2 * N - 1] = M[N - 1] == 0xFFFFFFFFu && Round % 2 == 0 ? 0xFFFFFFFEu : T[2 * N - 1] % M[N - 1];
      const std::uint64_t Inverse = MontgomeryInverse(M[0] | std::uint64_t{M[1]} << 32);
      auto Ref = T;
      const Limb Fast = LimbsMontReduce(T.data(), M.data(), N, Inverse);
      // The low 32 bits of the inverse modulo 2^64 are also the inverse modulo 2^32, which is what
      // the limb form needs.
      const Limb Narrow = LimbsMontReduceNarrow(Ref.data(), M.data(), N, static_cast<Limb>(Inverse));
      ASSERT_EQ(Fast, Narrow) << N << " limbs";
      ASSERT_EQ(T, Ref) << N << " limbs";
      for (std::int32_t I = 0; I < N; ++I) ASSERT_EQ(T[static_cast<std::size_t>(I)], 0u) << "low half, " << N;
      Carries += Fast != 0;
    }
  }
  // The sum of T and the added multiple of M stays below 2 M 2^(32N), which can exceed 2N limbs by
  // one bit. This makes sure the drawn cases really reached that carry.
  EXPECT_GT(Carries, 0) << "no reduction carried out of its run";
}

TEST(LimbsWide, MontgomeryInverse) {
  OperandMaker Make(TestSeed() + 21);
  for (std::uint64_t M0 : {std::uint64_t{1}, std::uint64_t{3}, ~std::uint64_t{0}, std::uint64_t{0x8000000000000001},
                           std::uint64_t{0xFFFFFFFF}, std::uint64_t{0x100000001}}) {
    // The result is the negated inverse, so the wrapped product is -1, which is all ones. For 3 it
    // is 0x5555555555555555, as three times that is 0xFFFFFFFFFFFFFFFF.
    EXPECT_EQ(M0 * MontgomeryInverse(M0), ~std::uint64_t{0}) << std::hex << M0;
  }
  for (int Round = 0; Round < 1000; ++Round) {
    const std::uint64_t M0 = (std::uint64_t{Make.EdgeLimb()} << 32 | Make.EdgeLimb()) | 1;
    ASSERT_EQ(M0 * MontgomeryInverse(M0), ~std::uint64_t{0}) << std::hex << M0;
  }
}

TEST(LimbsWide, MultiplySubtractMatchesNarrowKernel) {
  OperandMaker Make(TestSeed() + 14);
  for (std::int32_t N = 1; N <= 33; ++N) {
    for (int Round = 0; Round < 20; ++Round) {
      const auto V = MakeRun(Make, N, Round == 0);
      // W has one limb more than V, since the product of N limbs and one limb can fill N + 1
      // limbs.
      auto W = MakeRun(Make, N + 1, Round == 1);
      auto Ref = W;
      // Round 0 combines the largest Q with an all-ones V, which is the largest product to
      // subtract.
      const Limb Q = Round < 3 ? 0xFFFFFFFFu : Make.EdgeLimb();
      const bool B1 = LimbsMulSub(W.data(), V.data(), N, Q);
      const bool B2 = LimbsMulSubNarrow(Ref.data(), V.data(), N, Q);
      ASSERT_EQ(B1, B2) << N << " q " << Q;
      ASSERT_EQ(W, Ref) << N << " q " << Q;
    }
  }
}

}  // namespace
}  // namespace signature::test
