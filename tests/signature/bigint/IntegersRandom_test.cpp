// The generator and random integers: sizes, masks, signs, seeding and its limits.
#include <gtest/gtest.h>

#include <thread>

#include "tests/signature/bigint/BigIntTestSupport.h"

namespace signature::test {
namespace {

TEST(IntegersRandom, SizesAndTopBit) {
  TInteger A;
  // With no bits to fill, the requests for a set top bit and a random sign have no effect.
  IRnd(A, 0, true, true);
  EXPECT_EQ(A.Count(), 0);
  IRnd(A, 1, true, false);
  EXPECT_TRUE(A.IsOne());
  for (int I = 0; I < 50; ++I) {
    IRnd(A, 32, true, false);
    EXPECT_EQ(A.Count(), 1);
    EXPECT_GE(A.Limbs()[0], 0x80000000u);
    // 80 bits are two full limbs and 16 bits of a third, so a set top bit fixes both counts.
    IRnd(A, 80, true, false);
    EXPECT_EQ(A.Count(), 3);
    EXPECT_EQ(A.BitSize(), 80);
    EXPECT_FALSE(A.Negative());
    // Without the forced top bit, leading zeros may occur and only an upper limit holds.
    IRnd(A, 33, false, false);
    EXPECT_LE(A.BitSize(), 33);
    EXPECT_TRUE(IsNormal(A));
    IRnd(A, 200, false, true);
    EXPECT_TRUE(IsNormal(A));
  }
  EXPECT_THROW(IRnd(A, 0x60000001u, false, false), EHITInvalidArg);
}

TEST(IntegersRandom, SignsVary) {
  TInteger A;
  int Negative = 0;
  for (int I = 0; I < 200; ++I) {
    IRnd(A, 64, true, true);
    Negative += A.Negative();
  }
  // With even odds, 200 draws give about 100 negatives with a standard deviation near 7, so these
  // limits are not missed by chance.
  EXPECT_GT(Negative, 40);
  EXPECT_LT(Negative, 160);
}

TEST(IntegersRandom, SeedRepeatsSequence) {
  const std::uint8_t Seed[] = {1, 2, 3, 4, 5};
  HITSeed(Seed, sizeof Seed);
  std::uint32_t First[6];
  for (auto& W : First) W = RandomWord();
  HITSeed(Seed, sizeof Seed);
  for (auto W : First) EXPECT_EQ(RandomWord(), W);
  // The length is far beyond the array, so it must be refused before any byte is read.
  EXPECT_THROW(HITSeed(Seed, 0xC000000u), EHITInvalidArg);
  HITSeed(nullptr, 0);  // an empty seed is a seed too
  EXPECT_NE(RandomWord(), RandomWord());
  // Later draws on this thread should not continue from the fixed seed.
  SeedFromClock();
}

TEST(IntegersRandom, OtherThreadsDrawZeroUntilSeeded) {
  std::uint32_t Before = 1, After = 0;
  std::thread([&] {
    Before = RandomWord();
    const std::uint8_t Seed[] = {9};
    HITSeed(Seed, 1);
    // One random word may rightly be zero; two in a row are very unlikely to be.
    After = RandomWord() | RandomWord();
  }).join();
  EXPECT_EQ(Before, 0u);
  EXPECT_NE(After, 0u);
}

}  // namespace
}  // namespace signature::test
