// Run-time support: the checksum and pop count, the per-thread pool of temporaries, the poll
// and the exception texts.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "tests/signature/bigint/BigIntTestSupport.h"

namespace signature::test {
namespace {

TEST(HITSupport, ChecksumCheckValues) {
  EXPECT_EQ(ChecksumBytes(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0x7DC08C09u);
  EXPECT_EQ(ChecksumBytes(nullptr, 0), 0u);
  EXPECT_EQ(LimbChecksum(nullptr, 0), 0u);
  Limb Abc = 0;
  std::memcpy(&Abc, "abc\0", 4);
  EXPECT_EQ(Abc, 0x00636261u);
  EXPECT_EQ(LimbChecksum(&Abc, 1), 0x5FBD5125u);
  const Limb Two[] = {0x04030201u, 0x08070605u};
  const std::uint8_t Bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(LimbChecksum(Two, 2), ChecksumBytes(Bytes, 8));
}

TEST(HITSupport, PopCountAndCopy) {
  const Limb L[] = {0xFFFFFFFFu, 1};
  EXPECT_EQ(LimbPopCount(L, 2), 33);
  EXPECT_EQ(LimbPopCount(L, 0), 0);
  Limb D[3] = {9, 8, 7};
  CopyLimbs(D + 1, D, 2);  // overlap with the destination below
  EXPECT_EQ(D[0], 8u);
  EXPECT_EQ(D[1], 7u);
}

TEST(HITSupport, PoolGrowsByEightAndReuses) {
  std::thread([] {
    // A fresh thread: nothing registered yet.
    TInteger Stranger;
    try {
      UVBack(&Stranger);
      ADD_FAILURE();
    } catch (const EHIT& E) {
      EXPECT_STREQ(E.what(), "Integers.UVBack: UnitVars not registered");
    }
    TInteger* Taken[9];
    for (int I = 0; I < 8; ++I) Taken[I] = &UVGet();
    EXPECT_EQ(UVCount(), 8);
    Taken[8] = &UVGet();
    EXPECT_EQ(UVCount(), 16);
    EXPECT_EQ(UVInUseCount(), 9);
    UVBack(Taken[3]);
    UVBack(Taken[3]);  // the second hand-back changes nothing
    EXPECT_EQ(UVInUseCount(), 8);
    EXPECT_EQ(&UVGet(), Taken[3]);
    UVBack(nullptr);
    try {
      UVBack(&Stranger);
      ADD_FAILURE();
    } catch (const EHIT& E) {
      EXPECT_STREQ(E.what(), "Integers.UVBack: Unknown integer");
    }
  }).join();
}

// A thread's pool is freed when the thread ends: many short threads leave nothing behind,
// which the sanitizer build checks as leaks.
TEST(HITSupport, PoolFreedWhenThreadEnds) {
  for (int I = 0; I < 50; ++I) {
    std::thread([] {
      TInteger A(1);
      IShl(A, 5000);
      IMul(A, A);  // takes temporaries
      EXPECT_GT(UVCount(), 0);
    }).join();
  }
}

TEST(HITSupport, PollRunsCallbackAndAborts) {
  HITPollState& S = PollState();
  int Calls = 0;
  S.PollProc = [&] { ++Calls; };
  TInteger A(5), B(6);
  HITPoll(&A, &B);
  EXPECT_EQ(Calls, 1);
  EXPECT_TRUE(IEqual(A, 5));
  S.AbortRequest = true;
  try {
    HITPoll(&A, &B);
    FAIL();
  } catch (const EHITAbort& E) {
    EXPECT_STREQ(E.what(), "HIT - Operation aborted");
  }
  EXPECT_EQ(A.Count(), 0);
  EXPECT_EQ(B.Count(), 0);
  EXPECT_FALSE(S.AbortRequest);
  EXPECT_NO_THROW(HITPoll());
  // Nested polls and polls from other threads do nothing.
  S.PollProc = [&] {
    ++Calls;
    HITPoll();
  };
  Calls = 0;
  HITPoll();
  EXPECT_EQ(Calls, 1);
  std::thread([&] { HITPoll(); }).join();
  EXPECT_EQ(Calls, 1);
  S.PollProc = nullptr;
}

// An abort requested during a long division: both operands zero, temporaries handed back.
TEST(HITSupport, AbortDuringDivision) {
  HITPollState& S = PollState();
  const std::int32_t InUse = UVInUseCount();
  TInteger A(1), B(3);
  IShl(A, 4000);
  IShl(B, 100);
  IInc(B);
  // The first poll (on entry) keeps the request alive; the second, inside the long division,
  // aborts it.
  int Calls = 0;
  S.PollProc = [&] {
    S.PollRequest = true;
    if (++Calls == 2) S.AbortRequest = true;
  };
  S.PollRequest = true;
  EXPECT_THROW(IMod(A, B), EHITAbort);
  EXPECT_EQ(Calls, 2);
  EXPECT_EQ(A.Count(), 0);
  EXPECT_EQ(UVInUseCount(), InUse);
  S.PollProc = nullptr;
  S.PollRequest = false;
}

TEST(HITSupport, ExceptionTexts) {
  struct Case {
    void (*Raise)();
    const char* Text;
  };
  const Case Cases[] = {{[] { RaiseDivByZero("IMod"); }, "IMod\r\nDivision by 0"},
                        {[] { RaiseDuplicatePtr("IPowMod", "A,E,B"); }, "IPowMod\r\nA,E,B must point to distinct objects"},
                        {[] { RaiseFileError("TInteger.LoadFromFile", "x.hit"); }, "TInteger.LoadFromFile\r\nInvalid \"x.hit\" file"},
                        {[] { RaiseIndexError("TInteger.Byte"); }, "TInteger.Byte\r\nInvalid index"},
                        {[] { RaiseInvalidArg("IRnd", "why"); }, "IRnd\r\nInvalid parameter\r\nwhy"},
                        {[] { RaiseOverflow("IPow"); }, "IPow\r\nOverflow"},
                        {[] { RaiseSizeError("TInteger.SetDigits"); }, "TInteger.SetDigits\r\nInvalid size specification"},
                        {[] { RaiseStreamError("TInteger.LoadFromStream"); }, "TInteger.LoadFromStream\r\nInvalid stream"},
                        {[] { RaiseAbort(); }, "HIT - Operation aborted"}};
  for (const Case& C : Cases) {
    try {
      C.Raise();
      ADD_FAILURE();
    } catch (const EHIT& E) {
      EXPECT_STREQ(E.what(), C.Text);
    }
  }
}

}  // namespace
}  // namespace signature::test
