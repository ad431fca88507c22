// Montgomery form against the division path, its reference: products, squares and whole modular
// powers at every modulus length from 2 limbs to past both Karatsuba thresholds, at the start-up
// thresholds and at the lowest ones, with moduli whose top limbs are all ones (where the reduction
// carries out of the run) and sparse ones; natively GMP's mpz_powm as well.
#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/signature/bigint/BigIntTestSupport.h"

namespace signature::test {
namespace {

constexpr int kShapes = 4;

// An odd modulus of N limbs: all ones, 2^(32(N-1)) + 1, an all-ones top limb over random limbs,
// or an edge-biased value.
void OddModulus(OperandMaker& Make, TInteger& B, std::int32_t N, int Shape) {
  B.Clear();
  switch (Shape) {
    case 0:
      B.SetBit(static_cast<std::uint32_t>(32 * N), true);
      IDec(B);
      break;
    case 1:
      B.SetBit(static_cast<std::uint32_t>(32 * (N - 1)), true);
      IInc(B);
      break;
    case 2:
      Make.Make(B, N - 1, false);
      for (std::uint32_t I = 0; I < 32; ++I) B.SetBit(static_cast<std::uint32_t>(32 * (N - 1)) + I, true);
      break;
    default:
      Make.Make(B, N, false);
  }
  B.SetOdd(true);
}

// A value in [0, B): mostly random, sometimes 0, 1 or B - 1.
void Residue(OperandMaker& Make, TInteger& A, const TInteger& B) {
  switch (Make.Pick(0, 7)) {
    case 0:
      A.Clear();
      break;
    case 1:
      A.SetOne();
      break;
    case 2:
      IAssign(A, B);
      IDec(A);
      break;
    default:
      Make.Make(A, Make.Pick(1, B.Count()), false);
      IMod(A, B);
  }
}

TEST(IntegersMontgomery, ProductsSquaresAndRoundTripsMatchDivision) {
  ThresholdGuard Guard;
  OperandMaker Make(TestSeed() + 30);
  const std::pair<int, int> Settings[] = {{64, 48}, {8, 8}};
  for (auto [S, M] : Settings) {
    IKaratsubaThresholds(S, M);
    for (std::int32_t N = 2; N <= S + 6; ++N) {
      for (int Shape = 0; Shape < kShapes; ++Shape) {
        TInteger B, A, P;
        OddModulus(Make, B, N, Shape);
        Residue(Make, A, B);
        Residue(Make, P, B);
        TMontgomery Mont(B);
        const std::string Where = "thresholds " + std::to_string(S) + "/" + std::to_string(M) + ", " +
                                  std::to_string(N) + " limbs, shape " + std::to_string(Shape);

        TInteger Want(A);
        IMul(Want, P);
        IMod(Want, B);
        TInteger X(A), Y(P);
        Mont.Enter(X);
        Mont.Enter(Y);
        Mont.Mul(X, Y);
        Mont.Leave(X);
        ASSERT_TRUE(IEqual(X, Want)) << Where << ": " << Hex(A) << " * " << Hex(P) << " mod " << Hex(B);
        ASSERT_TRUE(IsNormal(X)) << Where;

        TInteger WantSq(A);
        ISqr(WantSq);
        IMod(WantSq, B);
        TInteger Sq(A);
        Mont.Enter(Sq);
        Mont.Mul(Sq, Sq);
        Mont.Leave(Sq);
        ASSERT_TRUE(IEqual(Sq, WantSq)) << Where << ": square of " << Hex(A) << " mod " << Hex(B);

        TInteger Back(A);
        Mont.Enter(Back);
        ASSERT_LT(ICmp(Back, B), 0) << Where;
        Mont.Leave(Back);
        ASSERT_TRUE(IEqual(Back, A)) << Where << ": round trip of " << Hex(A);
        ASSERT_EQ(Back.Capacity(), (Back.Count() + 7) / 8 * 8) << Where << ": left packed";
      }
    }
  }
}

// Every window size in both forms, for odd moduli of every length around the thresholds: the same
// value in the same normal form and capacity.
TEST(IntegersMontgomery, PowersMatchDivisionAtEverySize) {
  ThresholdGuard Guard;
  OperandMaker Make(TestSeed() + 31);
  const std::pair<int, int> Settings[] = {{64, 48}, {8, 8}};
  for (auto [S, M] : Settings) {
    IKaratsubaThresholds(S, M);
    for (std::int32_t N = 2; N <= S + 6; ++N) {
      for (int Shape = 0; Shape < kShapes; ++Shape) {
        TInteger B, A, E;
        OddModulus(Make, B, N, Shape);
        Make.Make(A, Make.Pick(1, N), false);
        IMod(A, B);
        if (A.IsZero() || A.IsOne()) A.SetBit(1, true);
        Make.Make(E, Make.Pick(1, 3), false);
        if (E.BitSize() < 2) E.SetBit(7, true);
        for (int R : {1, 3, 4, 5, 6}) {
          TInteger Ref(A), Got(A);
          PowModDivision(Ref, E, B, R);
          PowModWindowed(Got, E, B, R);
          ASSERT_TRUE(IEqual(Got, Ref))
              << "thresholds " << S << "/" << M << ", " << N << " limbs, shape " << Shape << ", window " << R
              << ": " << Hex(A) << " ^ " << Hex(E) << " mod " << Hex(B);
          ASSERT_TRUE(IsNormal(Got));
          ASSERT_EQ(Got.Capacity(), Ref.Capacity()) << N << " limbs, window " << R;
        }
      }
    }
  }
}

// A base that shares a factor with the modulus reaches zero: 3^k mod 3^m for k >= m.
TEST(IntegersMontgomery, PowerOfACommonFactorReachesZero) {
  TInteger B(3), A(3), E(100);
  IPow(B, 60);  // 96 bits, odd
  TInteger Got(A);
  ASSERT_TRUE(IPowMod(Got, E, B));
  EXPECT_TRUE(Got.IsZero());
  EXPECT_TRUE(IsNormal(Got));
  TInteger Below(A), Small(40);
  ASSERT_TRUE(IPowMod(Below, Small, B));
  TInteger Want(3);
  IPow(Want, 40);
  EXPECT_TRUE(IEqual(Below, Want));
}

// An abort through the poll inside the Montgomery products ends the power with every temporary
// given back.
TEST(IntegersMontgomery, AbortDuringAPowerGivesTheTemporariesBack) {
  HITPollState& S = PollState();
  const std::int32_t InUse = UVInUseCount();
  TInteger B(1), A(7), E(1);
  IShl(B, 1000);
  IInc(B);
  IShl(E, 200);
  IDec(E);
  int Calls = 0;
  S.PollProc = [&] {
    S.PollRequest = true;
    if (++Calls == 50) S.AbortRequest = true;
  };
  S.PollRequest = true;
  EXPECT_THROW(IPowMod(A, E, B), EHITAbort);
  EXPECT_EQ(Calls, 50);
  EXPECT_EQ(UVInUseCount(), InUse);
  S.PollProc = nullptr;
  S.PollRequest = false;
}

#if defined(SETUP_HAVE_GMP)
TEST(IntegersMontgomery, PowersAgreeWithGmpAroundTheThresholds) {
  OperandMaker Make(TestSeed() + 32);
  for (std::int32_t N : {2, 3, 4, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 66, 80}) {
    for (int Round = 0; Round < 6; ++Round) {
      TInteger B, A, E;
      OddModulus(Make, B, N, Round % kShapes);
      Make.MakeEdge(A, N + 2);
      Make.Make(E, Make.Pick(1, Round == 0 ? N : 4), false);
      Mpz MA(A), ME(E), MB(B), Want;
      mpz_powm(Want.get(), MA.get(), ME.get(), MB.get());
      TInteger Got(A);
      ASSERT_TRUE(IPowMod(Got, E, B));
      ASSERT_TRUE(SameAs(Got, Want)) << N << " limbs: " << Hex(A) << " ^ " << Hex(E) << " mod " << Hex(B);
      ASSERT_TRUE(IsNormal(Got));
    }
  }
}
#endif

}  // namespace
}  // namespace signature::test
