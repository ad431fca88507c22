#include "devices/SensorSdk.h"

#include <cstring>
#include <thread>

#include "tests/devices/SdkFixture.h"

namespace {

using devices::HandleSensorMessage;
using devices::TAES1610;

// A message record as the SDK hands it out; the stand-in frees it on ATReleaseMessage.
void* NewMessage(uint16_t type, uint32_t data = 0) {
  // Layout: 16-bit type at offset 0, 32-bit data at offset 4, the rest zero. It comes from the
  // process heap so that another module can free it.
  auto* m = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 8));
  std::memcpy(m, &type, 2);
  std::memcpy(m + 4, &data, 4);
  return m;
}

// A device that records what the handler fires.
struct Recorder {
  std::vector<int> statuses, errors, qualities, verifies;
  std::vector<devices::FT_OPERATION> doneOperations;
  int samples = 0;
  // The callbacks keep a pointer to this recorder, so it must be alive whenever the device fires
  // an event.
  void Attach(TAES1610& d) {
    d.EnableBeep = false;
    d.OnStatus = [this](foundation::TObject*, int s) { statuses.push_back(s); };
    d.OnError = [this](foundation::TObject*, int e) { errors.push_back(e); };
    d.OnSampleQuality = [this](foundation::TObject*, int q) { qualities.push_back(q); };
    d.onVerify = [this](foundation::TObject*, int s) { verifies.push_back(s); };
    // The operation is stored at the moment of the event, because the handler may change it only
    // for the duration of the call.
    d.OnDone = [this, &d](foundation::TObject*, const void* t) {
      EXPECT_EQ(t, d.GetTemplate());
      doneOperations.push_back(d.Operation);
    };
    d.onSample = [this](foundation::TObject*, HBITMAP bmp) {
      BITMAP info{};
      EXPECT_TRUE(GetObject(bmp, sizeof info, &info));
      EXPECT_EQ(info.bmWidth, 4);
      EXPECT_EQ(info.bmHeight, 3);
      ++samples;
    };
  }
};

class SensorSdk : public devtest::SdkFixture {
 protected:
  // Drops the handler's result; the record itself is given back through ATReleaseMessage.
  void Handle(TAES1610& d, uint16_t type) { HandleSensorMessage(&d, NewMessage(type)); }
};

TEST_F(SensorSdk, LoadsAllEntryPointsAndForgetsThemOnUnload) {
  Load("");
  for (std::size_t i = 0; i < devices::SdkEntryCount; ++i)
    EXPECT_NE(devices::SensorSdk().Entry(i), nullptr) << i;
  devices::UnloadSensorSDK();
  for (std::size_t i = 0; i < devices::SdkEntryCount; ++i)
    EXPECT_EQ(devices::SensorSdk().Entry(i), nullptr) << i;
}

TEST_F(SensorSdk, WithoutTheLibraryNothingCallsIntoIt) {
  devices::UnloadSensorSDK();
  TAES1610 d(&owner);
  Recorder r;
  r.Attach(d);
  // Covers status, capture, enrolment, verification, touch and abort messages; each must return 0
  // without a library.
  for (uint16_t type : {0, 1, 5, 6, 8, 11, 12}) {
    void* m = NewMessage(type);
    EXPECT_EQ(HandleSensorMessage(&d, m), 0);
    HeapFree(GetProcessHeap(), 0, m);  // nobody took it back
  }
  EXPECT_FALSE(devices::CallSdk(devices::ATInit));
  EXPECT_FALSE(devices::MatchTemplates("a", "b", nullptr));
  EXPECT_TRUE(Log().empty());
}

TEST_F(SensorSdk, StatusMessagesAndReleaseOfEveryMessage) {
  // The scripted 77 is what ATReleaseMessage returns, and the handler must pass it on as its own
  // result.
  Load("ATReleaseMessage 77");
  struct Case {
    uint16_t type;
    std::vector<int> statuses;
    bool skipsNextTouch;
  };
  // Types 16 to 18 and 22 to 26 report a status and also set SkipNextTouch. Types with an empty
  // list report nothing but are still released.
  const Case cases[] = {
      {0, {4}, false},   {1, {10}, false},  {2, {11}, false},  {4, {3}, false},
      {19, {3}, false},  {10, {5}, false},  {16, {12}, true},  {17, {13}, true},
      {22, {14}, true},  {23, {15}, true},  {24, {16}, true},  {25, {17}, true},
      {18, {5}, true},   {26, {5}, true},   {3, {}, false},    {7, {}, false},
      {9, {}, false},    {14, {}, false},   {15, {}, false},   {21, {}, false},
      {27, {}, false},   {300, {}, false},
  };
  for (const Case& c : cases) {
    TAES1610 d(&owner);
    Recorder r;
    r.Attach(d);
    // The flag is global, so a case that set it would otherwise leak into the next one.
    devices::SkipNextTouch = false;
    ClearLog();
    EXPECT_EQ(HandleSensorMessage(&d, NewMessage(c.type)), 77) << c.type;
    EXPECT_EQ(r.statuses, c.statuses) << c.type;
    EXPECT_EQ(devices::SkipNextTouch, c.skipsNextTouch) << c.type;
    EXPECT_EQ(Calls("ATReleaseMessage"), std::vector<std::string>{"ATReleaseMessage " +
                                                                   std::to_string(c.type)});
    // From type 27 on, the release must be the only SDK call.
    if (c.type >= 27) {
      EXPECT_EQ(Names(), std::vector<std::string>{"ATReleaseMessage"});
    }
  }
}

TEST_F(SensorSdk, TouchesAreCountedUnlessAStatusMessageSkipsOne) {
  Load("");
  TAES1610 d(&owner);
  Recorder r;
  r.Attach(d);
  d.TriesLeft = 8;
  d.Quality = 5;
  // Type 16 sets the skip flag, the first 20 uses it up, and only the second 20 counts: 8 tries
  // become 7.
  for (uint16_t type : {16, 20, 20}) Handle(d, type);
  EXPECT_EQ(d.TriesLeft, 7);
  EXPECT_EQ(d.Quality, 0);
  Handle(d, 11);
  EXPECT_EQ(d.TriesLeft, 6);
  // Two entries for three touches: the skipped one reports no quality.
  EXPECT_EQ(r.qualities, (std::vector<int>{0, 0}));
  EXPECT_EQ(r.statuses, (std::vector<int>{12, 3, 3}));
}

TEST_F(SensorSdk, AbortMessagesEndTheTransaction) {
  for (uint16_t type : {12, 13}) {
    Load("");
    TAES1610 d(&owner);
    Recorder r;
    r.Attach(d);
    devices::TransactionActive = true;
    Handle(d, type);
    // The message type itself becomes the error code, 12 or 13.
    EXPECT_EQ(d.ErrorCode, type);
    EXPECT_TRUE(d.Aborted);
    EXPECT_FALSE(devices::TransactionActive);
    EXPECT_EQ(r.errors, std::vector<int>{type});
    // The order matters: the transaction is aborted before the message is released.
    EXPECT_EQ(Names(), (std::vector<std::string>{"ATAbortTransaction", "ATReleaseMessage"}));
  }
}

TEST_F(SensorSdk, CaptureCompletionByTemplateBuildResult) {
  struct Case {
    int build;
    std::vector<int> statuses;
    int32_t error;
    bool repeat, done;
  };
  // Build result 0 completes the capture. Any other result here gives error 9 and asks for a
  // repeat; 28, 30 and 33 have their own status, while 40 and 27 fall back to 5.
  const Case cases[] = {
      {0, {}, 0, false, true},    {28, {12}, 9, true, false}, {30, {14}, 9, true, false},
      {33, {17}, 9, true, false}, {40, {5}, 9, true, false},  {27, {5}, 9, true, false},
  };
  for (const Case& c : cases) {
    Load("ATBuildMatchTemplate " + std::to_string(c.build));
    TAES1610 d(&owner);
    Recorder r;
    r.Attach(d);
    // A leftover value, to show that a successful capture resets the code to 0.
    d.ErrorCode = 123;
    devices::TransactionActive = true;
    Handle(d, 5);
    EXPECT_EQ(r.statuses, c.statuses) << c.build;
    EXPECT_EQ(d.ErrorCode, c.error) << c.build;
    EXPECT_EQ(d.Repeat, c.repeat) << c.build;
    EXPECT_EQ(r.doneOperations.size(), c.done ? 1u : 0u) << c.build;
    EXPECT_EQ(r.samples, c.done ? 1 : 0) << c.build;
    EXPECT_FALSE(devices::TransactionActive);
    if (c.done) {
      ASSERT_EQ(d.TemplateSize, 12);
      ASSERT_EQ(d.Template.size(), 12u);
      EXPECT_EQ(d.Template[0], 0x40);  // the stand-in's template bytes
      EXPECT_EQ(d.Template[11], 0x4B);
    }
  }
}

TEST_F(SensorSdk, FailedCaptureEndRestartsTheCapture) {
  // Any non-zero end result would do; 7 makes the end of the acquisition fail, so a new one begins
  // and no template is built.
  Load("ATEndAcquireImage 7");
  TAES1610 d(&owner);
  devices::TransactionActive = true;
  Handle(d, 5);
  EXPECT_TRUE(devices::TransactionActive);
  EXPECT_EQ(Calls("ATBeginAcquireImage"), std::vector<std::string>{"ATBeginAcquireImage 1 1 0 0"});
  EXPECT_TRUE(Calls("ATBuildMatchTemplate").empty());
}

TEST_F(SensorSdk, ConfirmingCaptureReportsTheEnrolmentOnlyOnAMatch) {
  for (int match : {1, 0}) {
    Load("ATVerifyMatchTemplateA " + std::to_string(match));
    TAES1610 d(&owner);
    Recorder r;
    r.Attach(d);
    d.VerifyAfterEnroll = true;
    d.Template.assign(16, 0x10);  // the enrolled reference
    d.Operation = devices::ftGetVerifyTemplate;
    Handle(d, 5);
    EXPECT_EQ(Calls("ATVerifyMatchTemplateA"),
              std::vector<std::string>{"ATVerifyMatchTemplateA 1 1 1 68 0"});
    if (match) {
      // OnDone sees ftEnroll although Operation is ftGetVerifyTemplate again afterwards: the
      // handler switches it for the event and then restores it.
      EXPECT_EQ(r.doneOperations, std::vector<devices::FT_OPERATION>{devices::ftEnroll});
      EXPECT_EQ(d.Operation, devices::ftGetVerifyTemplate);
      EXPECT_EQ(d.ErrorCode, 0);
      EXPECT_EQ(d.EnrolledTemplateSize, 12);
      EXPECT_EQ(d.EnrolledTemplate.size(), 12u);
    } else {
      EXPECT_TRUE(r.doneOperations.empty());
      // Without a match the enrolment is not reported, and the code is -1002.
      EXPECT_EQ(d.ErrorCode, -1002);
      EXPECT_TRUE(d.EnrolledTemplate.empty());
    }
    EXPECT_EQ(d.Template.size(), 16u);  // the reference itself stays
  }
}

TEST_F(SensorSdk, EnrolmentCompletion) {
  struct Case {
    int end;
    bool confirming;
    int32_t error;
    size_t done;
  };
  // With confirmation on, a successful end fires no OnDone yet, since the confirming capture has
  // to follow. 0x10000 counts as success because only the low 16 bits are looked at, and they are
  // 0.
  for (Case c : {Case{0, false, 55, 1}, Case{0, true, 55, 0}, Case{3, false, -1001, 0},
                 Case{0x10000, false, 55, 1}}) {
    Load("ATEndEnroll " + std::to_string(c.end));
    TAES1610 d(&owner);
    Recorder r;
    r.Attach(d);
    d.VerifyAfterEnroll = c.confirming;
    d.ErrorCode = 55;  // left as it is by a successful end
    d.TriesLeft = 3;
    devices::TransactionActive = true;
    Handle(d, 6);
    EXPECT_EQ(d.ErrorCode, c.error) << c.end;
    // A try is used up whether the enrolment succeeded or failed.
    EXPECT_EQ(d.TriesLeft, 2);
    EXPECT_FALSE(devices::TransactionActive);
    EXPECT_EQ(r.doneOperations.size(), c.done) << c.end;
    EXPECT_EQ(Calls("ATEndEnroll"), std::vector<std::string>{"ATEndEnroll 32 1 16 0"});
    if (c.error == -1001) {
      EXPECT_EQ(r.errors, std::vector<int>{-1001});
      EXPECT_TRUE(d.Template.empty());
    } else {
      EXPECT_EQ(d.TemplateSize, 16);
      ASSERT_EQ(d.Template.size(), 16u);
      EXPECT_EQ(d.Template[15], 0x1F);
    }
  }
}

TEST_F(SensorSdk, VerificationCompletion) {
  struct Case {
    int32_t end;
    int32_t error;
    std::vector<int> verifies, errors;
  };
  // The result is the low 16 bits taken as signed: 0x1FFFF becomes 0xFFFF, which is -1. Only 1 is
  // a match and passes the score to onVerify; every other result here goes to OnError, even 0.
  const Case cases[] = {{1, 1, {77}, {}}, {0, 0, {}, {0}}, {0x1FFFF, -1, {}, {-1}},
                        {-1001, -1001, {}, {-1001}}};
  for (const Case& c : cases) {
    Load("ATEndVerifyA " + std::to_string(c.end) + "\nVerifyScore 77");
    TAES1610 d(&owner);
    Recorder r;
    r.Attach(d);
    devices::TransactionActive = true;
    Handle(d, 8);
    EXPECT_EQ(d.ErrorCode, c.error) << c.end;
    // The score is stored even when the verification fails.
    EXPECT_EQ(d.Score, 77);
    EXPECT_EQ(r.verifies, c.verifies) << c.end;
    EXPECT_EQ(r.errors, c.errors) << c.end;
    EXPECT_FALSE(devices::TransactionActive);
    EXPECT_EQ(Calls("ATEndVerifyA"), std::vector<std::string>{"ATEndVerifyA 68 0"});
  }
}

TEST_F(SensorSdk, MatchTemplatesRetriesOnceAfterReinitialising) {
  struct Case {
    const char* results;
    bool match;
    int inits;
  };
  // -124 triggers one ATInit and one more attempt; a second -124 ends as no match. 0x10001 matches
  // because its low 16 bits are 1.
  for (Case c : {Case{"1", true, 0}, Case{"0", false, 0}, Case{"-124 1", true, 1},
                 Case{"-124 -124", false, 1}, Case{"0x10001", true, 0}}) {
    Load(std::string("ATVerifyMatchTemplateA ") + c.results + "\nMatchScore 42");
    int32_t score = -1;
    EXPECT_EQ(devices::MatchTemplates("ref", "match", &score), c.match) << c.results;
    // The caller's score is written only on a match; otherwise the -1 stays.
    EXPECT_EQ(score, c.match ? 42 : -1) << c.results;
    // Counted before the next call, which may initialise again.
    EXPECT_EQ(Calls("ATInit").size(), size_t(c.inits)) << c.results;
    // A null score pointer is allowed. The call stands on the left, so it runs in every case, but
    // its result matters only where a match is expected.
    EXPECT_TRUE(devices::MatchTemplates("ref", "match", nullptr) || !c.match);
  }
}

TEST_F(SensorSdk, OneDevicesMessagesAreHandledOneAtATime) {
  // The poll loop and the SDK's callback thread may deliver at once; the handler serialises
  // them per device.
  Load("");
  TAES1610 d(&owner);
  std::atomic<int> inside{0}, overlaps{0}, handled{0};
  // Counts the threads inside the callback; Sleep(0) gives the other thread a chance to enter, so
  // missing serialisation shows up as an overlap.
  d.OnStatus = [&](foundation::TObject*, int) {
    if (++inside > 1) ++overlaps;
    Sleep(0);
    --inside;
    ++handled;
  };
  auto deliver = [&] {
    for (int i = 0; i < 200; ++i) HandleSensorMessage(&d, NewMessage(1));
  };
  std::thread a(deliver), b(deliver);
  a.join();
  b.join();
  EXPECT_EQ(overlaps, 0);
  // Two threads with 200 messages each, so none may be lost.
  EXPECT_EQ(handled, 400);
}

TEST_F(SensorSdk, CopyToBlockResizesInPlace) {
  std::vector<uint8_t> block;
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  // Returns the same vector it was given, not a copy.
  EXPECT_EQ(&devices::CopyToBlock(bytes, block, 5), &block);
  EXPECT_EQ(block, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  devices::CopyToBlock(bytes + 3, block, 2);
  EXPECT_EQ(block, (std::vector<uint8_t>{4, 5}));
  // A null source is accepted when the size is 0.
  devices::CopyToBlock(nullptr, block, 0);
  EXPECT_TRUE(block.empty());
}

}  // namespace
