/*
 * Drives the AES1610 device against a scripted sensor SDK and checks what it reports and which SDK
 * calls it makes. A test hands Load the answers each SDK function is to give, takes a device from
 * NewDevice, runs Open or an operation, and compares the calls recorded in Log, Names and Calls
 * with the expected ones. The global atom FPAES1610 marks the sensor as taken across processes, so
 * the tests also follow who holds it. Operations run on a worker thread, while events collect in
 * the fixture's fields, which tests read once the operation is over.
 */
#include "devices/AES1610.h"

#include <algorithm>
#include <chrono>

#include "tests/devices/SdkFixture.h"

namespace {

using devices::TAES1610;

// A helper process that holds one reference of the sensor atom until the object goes.
class ForeignAtomHolder {
 public:
  // The events have names so that another process can reach them, and exist before the helper
  // starts. They are manual-reset, so a signal given before the other side waits is not lost.
  ForeignAtomHolder() {
    quit_ = CreateEventA(nullptr, TRUE, FALSE, "FPAES1610.quit");
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "FPAES1610.ready");
    // The path stands in quotes because CreateProcessA gets no separate program name and would
    // otherwise split the command at a space.
    std::string command = "\"";
    command += devtest::StandinPath("AtomHolder.exe");
    command += "\" FPAES1610";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // The wait runs only if the process was created. A helper that does not signal within 10
    // seconds leaves ok_ false, and the test has to check that before relying on the atom.
    ok_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &si, &process_) &&
          WaitForSingleObject(ready, 10000) == WAIT_OBJECT_0;
    CloseHandle(ready);
  }
  // The quit signal comes first, then the wait for the process to end, so that the atom is gone
  // before the next test's SetUp looks for it. If the process never started, process_ is still all
  // zero and there is nothing to wait for.
  ~ForeignAtomHolder() {
    SetEvent(quit_);
    if (process_.hProcess) {
      WaitForSingleObject(process_.hProcess, 10000);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    CloseHandle(quit_);
  }
  bool ok() const { return ok_; }

 private:
  HANDLE quit_;
  PROCESS_INFORMATION process_{};
  bool ok_ = false;
};

// Tells that some process holds the atom, not which one; devices::AtomAdded answers for this
// process alone.
bool SensorAtomExists() { return GlobalFindAtomA("FPAES1610") != 0; }

class AES1610 : public devtest::SdkFixture {
 protected:
  void SetUp() override {
    SdkFixture::SetUp();
    // Global atoms outlive the process that added them, so a leftover would make Open refuse the
    // sensor and fail tests for the wrong reason.
    ASSERT_FALSE(SensorAtomExists()) << "a previous test left the sensor atom";
  }
  // A device with its events recorded.
  TAES1610& NewDevice() {
    // The owner keeps the device until it is removed or the owner goes, so the returned reference
    // stays valid after this method, also in tests that make several devices.
    TAES1610& d = classlib::CreateOwned<TAES1610>(owner);
    d.EnableBeep = false;
    d.OnReady = [this](foundation::TObject*) { ++ready; };
    d.OnError = [this](foundation::TObject*, int e) {
      errors.push_back(e);
      errorThreads.push_back(GetCurrentThreadId());
    };
    // Records the operation as it stands when the event fires, which shows whether a confirmation
    // capture is still reported as an enrolment. The capture of d refers to the device itself, not
    // to this method's local name.
    d.OnDone = [this, &d](foundation::TObject*, const void*) { doneOperations.push_back(d.Operation); };
    return d;
  }
  int ready = 0;
  std::vector<int> errors;
  std::vector<DWORD> errorThreads;
  std::vector<devices::FT_OPERATION> doneOperations;
};

TEST_F(AES1610, OpenByTheSensorsAnswers) {
  struct Case {
    const char* script;
    bool opened;
    int32_t error;
    std::vector<std::string> calls;
  };
  // An answer of -124 leads to ATInit and one second try, and a second -124 is final; 5 fails at
  // once. Only the low 16 bits count, so 0x10000 is read as 0 and opens the sensor.
  const Case cases[] = {
      {"ATOpenSensorA 0", true, 0, {"ATOpenSensorA 0 1"}},
      {"ATOpenSensorA -124 0", true, 0, {"ATOpenSensorA 0 1", "ATInit", "ATOpenSensorA 0 1"}},
      {"ATOpenSensorA -124 -124", false, -124,
       {"ATOpenSensorA 0 1", "ATInit", "ATOpenSensorA 0 1"}},
      {"ATOpenSensorA 5", false, 5, {"ATOpenSensorA 0 1"}},
      {"ATOpenSensorA 0x10000", true, 0, {"ATOpenSensorA 0 1"}},  // a 16-bit answer
  };
  for (const Case& c : cases) {
    Load(c.script);
    ready = 0;
    TAES1610& d = NewDevice();
    EXPECT_EQ(d.Open(), c.opened) << c.script;
    EXPECT_EQ(d.Opened, c.opened ? 1 : 0) << c.script;
    EXPECT_EQ(d.ErrorCode, c.error) << c.script;
    EXPECT_EQ(Log(), c.calls) << c.script;
    // The atom must be held exactly when the open succeeded: a failed open gives back the
    // reference it took.
    EXPECT_EQ(SensorAtomExists(), c.opened) << c.script;
    EXPECT_EQ(devices::AtomAdded(), c.opened) << c.script;
    EXPECT_EQ(ready, c.opened ? 1 : 0) << c.script;
    if (!c.opened) continue;
    // Cleared so that the checks below see only what the second Open and the Close call.
    ClearLog();
    EXPECT_TRUE(d.Open());  // already open: nothing happens
    EXPECT_TRUE(Log().empty());
    d.Close();
    EXPECT_EQ(Names(), (std::vector<std::string>{"ATCloseSensor", "ATClose"}));
    EXPECT_FALSE(SensorAtomExists());
  }
}

TEST_F(AES1610, OpenWithoutTheSdkFails) {
  devices::UnloadSensorSDK();
  TAES1610& d = NewDevice();
  // A preset value shows that Open leaves ErrorCode untouched when there is no SDK to ask.
  d.ErrorCode = 3;
  EXPECT_FALSE(d.Open());
  EXPECT_EQ(d.ErrorCode, 3);
  EXPECT_FALSE(SensorAtomExists());
}

TEST_F(AES1610, AnotherProcessHoldingTheSensorKeepsIt) {
  Load("");
  ForeignAtomHolder holder;
  ASSERT_TRUE(holder.ok());
  {
    TAES1610& d = NewDevice();
    d.ErrorCode = 7;
    // The atom is checked before the SDK is asked, so a taken sensor gives false without an
    // ATOpenSensorA call, an error code or OnReady.
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(d.ErrorCode, 7);
    EXPECT_TRUE(Calls("ATOpenSensorA").empty());
    EXPECT_EQ(ready, 0);
    // Closing a device that never opened calls ATClose only, and leaves the other's atom.
    d.Close();
    EXPECT_EQ(Names(), std::vector<std::string>{"ATClose"});
    EXPECT_TRUE(SensorAtomExists());
  }
  devices::ReleaseAES1610Unit();  // program end
  EXPECT_TRUE(SensorAtomExists());
}

TEST_F(AES1610, OurReferenceGoesOnCloseAndAtProgramEnd) {
  Load("");
  TAES1610& d = NewDevice();
  ASSERT_TRUE(d.Open());
  EXPECT_TRUE(SensorAtomExists());
  // Drops the atom reference and the AtomAdded flag together; the later Close relies on the flag
  // to know that it has nothing left to remove.
  devices::ReleaseAES1610Unit();  // program end while the sensor is open
  EXPECT_FALSE(SensorAtomExists());
  EXPECT_FALSE(devices::AtomAdded());
  d.Close();  // removes nothing more
  // Plays the part of another program taking the sensor. The second Close must leave this
  // reference alone, since the device no longer holds one.
  GlobalAddAtomA("FPAES1610");
  d.Close();
  EXPECT_TRUE(SensorAtomExists());
  // Removes the reference added by hand, or the next test's SetUp would fail.
  GlobalDeleteAtom(GlobalFindAtomA("FPAES1610"));
}

TEST_F(AES1610, FactoryConfiguresTheSetupsDevice) {
  Load("");
  TAES1610& d = devices::CreateAES1610Device(owner);
  EXPECT_EQ(devices::CreatedDevice, &d);
  EXPECT_EQ(devices::CreatedDeviceToken, "FPAES1610");
  EXPECT_EQ(d.VID(), 0x08FF);
  EXPECT_EQ(d.PID(), 0);
  EXPECT_TRUE(d.VerifyAfterEnroll);
  EXPECT_FALSE(d.Connected());  // no USB devices under Wine
  EXPECT_EQ(d.GetEnrollCount(), 8);
  EXPECT_EQ(d.DeviceType(), devices::dtAES1610);
  EXPECT_EQ(d.SpareQuery(), 0);
  // Ownership passes from the owner to this pointer, so the reset destroys the device. The global
  // CreatedDevice must be cleared by that, or it would point at freed memory.
  std::unique_ptr<classlib::TComponent> mine = owner.RemoveComponent(&d);
  mine.reset();
  EXPECT_EQ(devices::CreatedDevice, nullptr);
}

TEST_F(AES1610, StartErrorsReachTheMainThreadWithoutPolling) {
  struct Case {
    devices::FT_OPERATION operation;
    const char* script;
    int32_t error;
  };
  // The first two cases fail without any scripted answer, the verification because it was given no
  // template. In the last, 0x1FFFF keeps its low 16 bits, 0xFFFF, which is -1 as a signed value.
  for (Case c : {Case{devices::ftVerify, "", -1000},
                 Case{devices::ftGetPreEnrollTemplate, "", -116},
                 Case{devices::ftEnroll, "ATBeginEnrollA 31", 31},
                 Case{devices::ftGetVerifyTemplate, "ATBeginAcquireImage 0x1FFFF", -1}}) {
    Load(c.script);
    errors.clear();
    errorThreads.clear();
    TAES1610& d = NewDevice();
    d.Operation = c.operation;
    EXPECT_FALSE(d.ExecuteWait());
    EXPECT_EQ(d.ErrorCode, c.error);
    EXPECT_EQ(errors, std::vector<int>{c.error});
    // The error arises on the worker, but the handler must run on the thread that called
    // ExecuteWait, which serves such calls while it waits.
    EXPECT_EQ(errorThreads, std::vector<DWORD>{GetCurrentThreadId()});
    EXPECT_TRUE(Calls("ATGetNextMessage").empty());
    d.Close();
  }
}

TEST_F(AES1610, EnrolmentWithoutConfirmationEndsAfterItsPass) {
  Load("ATGetNextMessage 11 20 6");
  TAES1610& d = NewDevice();
  d.Operation = devices::ftEnroll;
  EXPECT_TRUE(d.ExecuteWait());
  EXPECT_EQ(d.ErrorCode, 0);
  EXPECT_EQ(doneOperations, std::vector<devices::FT_OPERATION>{devices::ftEnroll});
  // The three messages together cost three tries, so 8 goes down to 5; message 6 completes the
  // enrolment.
  EXPECT_EQ(d.TriesLeft, 8 - 3);
  EXPECT_EQ(Calls("ATBeginEnrollA"), std::vector<std::string>{"ATBeginEnrollA 0 0 0 1 0 0"});
  EXPECT_EQ(Calls("ATForceAutoCal").size(), 1u);
  EXPECT_EQ(Calls("ATGetNextMessage").size(), 3u);
  d.Close();
}

TEST_F(AES1610, ConfirmedEnrolmentReportsOnceAndEndsAsAnEnrolment) {
  // Enrolment, one capture whose image gives no template, one capture that matches.
  Load("ATGetNextMessage 6 5 5\nATBuildMatchTemplate 30 0\nATVerifyMatchTemplateA 1");
  TAES1610& d = NewDevice();
  d.VerifyAfterEnroll = true;
  d.Operation = devices::ftEnroll;
  EXPECT_TRUE(d.ExecuteWait());
  EXPECT_EQ(d.ErrorCode, 0);
  // The confirmation captures run inside the enrolment: OnDone fires once, after the match, and
  // Operation reads ftEnroll again at that point.
  EXPECT_EQ(doneOperations, std::vector<devices::FT_OPERATION>{devices::ftEnroll});
  EXPECT_EQ(d.Operation, devices::ftEnroll);
  EXPECT_EQ(Calls("ATBeginEnrollA").size(), 1u);
  // The first capture's image is answered with 30 and gives no template, so a second capture is
  // started instead of failing the enrolment.
  EXPECT_EQ(Calls("ATBeginAcquireImage"),
            (std::vector<std::string>{"ATBeginAcquireImage 0 1 0 0", "ATBeginAcquireImage 0 1 0 0"}));
  EXPECT_EQ(d.EnrolledTemplateSize, 12);
  // Template is four bytes longer than EnrolledTemplateSize says, 16 against 12, so one cannot
  // stand for the other.
  EXPECT_EQ(d.Template.size(), 16u);
  d.Close();
}

TEST_F(AES1610, ConfirmationThatNeverMatchesFailsTheEnrolment) {
  Load("ATGetNextMessage 6 5\nATVerifyMatchTemplateA 0");
  TAES1610& d = NewDevice();
  d.VerifyAfterEnroll = true;
  d.Operation = devices::ftEnroll;
  EXPECT_FALSE(d.ExecuteWait());
  // Running out of tries gives -1001. It is raised once at the end, not for each mismatch, and
  // OnDone stays silent.
  EXPECT_EQ(d.ErrorCode, -1001);
  EXPECT_EQ(errors, std::vector<int>{-1001});
  EXPECT_TRUE(doneOperations.empty());
  EXPECT_EQ(d.Operation, devices::ftEnroll);
  // Tries: 8 at the start, one gone with the enrolment; each mismatch costs one.
  EXPECT_EQ(Calls("ATBeginAcquireImage").size(), 7u);
  EXPECT_TRUE(d.VerifyAfterEnroll);
  d.Close();
}

TEST_F(AES1610, ConfirmationThatCannotStartReturnsToEnrolment) {
  Load("ATGetNextMessage 6\nATBeginAcquireImage 44");
  TAES1610& d = NewDevice();
  d.VerifyAfterEnroll = true;
  d.Operation = devices::ftEnroll;
  EXPECT_FALSE(d.ExecuteWait());
  EXPECT_EQ(d.ErrorCode, 44);
  EXPECT_EQ(errors, std::vector<int>{44});
  // The enrolment itself had finished and only the capture after it was refused. Operation must
  // still return to ftEnroll, or the next Start would run a capture instead.
  EXPECT_EQ(d.Operation, devices::ftEnroll);
  d.Close();
}

TEST_F(AES1610, AbortedOperationAbortsTheTransactionAndEnds) {
  Load("ATGetNextMessage -1");
  TAES1610& d = NewDevice();
  d.VerifyAfterEnroll = true;
  d.Operation = devices::ftEnroll;
  // Start returns at once, unlike ExecuteWait, so this thread is free to abort. The loop below
  // waits until the worker is polling, so the abort hits a running transaction.
  d.Start();
  while (Calls("ATGetNextMessage").empty()) Sleep(5);
  d.Abort(true);
  while (d.Busy) Sleep(5);
  EXPECT_EQ(d.Operation, devices::ftEnroll);
  // An aborted enrolment is neither begun again nor followed by a confirmation.
  EXPECT_EQ(Calls("ATBeginEnrollA").size(), 1u);
  EXPECT_GE(Calls("ATAbortTransaction").size(), 2u);  // the abort and the end of the pass
  d.Close();
}

TEST_F(AES1610, PlainCaptureOnAConfirmingDeviceKeepsTheSetting) {
  Load("ATGetNextMessage 5");
  TAES1610& d = NewDevice();
  d.VerifyAfterEnroll = true;
  d.Operation = devices::ftGetVerifyTemplate;
  EXPECT_TRUE(d.ExecuteWait());
  // VerifyAfterEnroll applies to enrolments only; a plain capture matches nothing and leaves the
  // setting as it was.
  EXPECT_TRUE(Calls("ATVerifyMatchTemplateA").empty());
  EXPECT_EQ(doneOperations, std::vector<devices::FT_OPERATION>{devices::ftGetVerifyTemplate});
  EXPECT_EQ(d.Template.size(), 12u);
  EXPECT_TRUE(d.VerifyAfterEnroll);
  d.Close();
}

TEST_F(AES1610, CaptureRestartedAfterAFailedEndFinishesThroughTheCallback) {
  // The first capture gets message 5 but its end fails with 7, so the capture is begun again. The
  // second one gets its message 5 through the SDK's callback, and its end succeeds with 0.
  Load("ATGetNextMessage 5 -1\nATEndAcquireImage 7 0\nCallbackMessage 5\nATReleaseMessage 3");
  TAES1610& d = NewDevice();
  // Atomic because the handler writes it on another thread. It starts at 0, which is no valid
  // thread id, so a handler that never ran is noticed.
  std::atomic<DWORD> doneThread{0};
  d.OnDone = [&](foundation::TObject*, const void*) { doneThread = GetCurrentThreadId(); };
  d.Operation = devices::ftGetVerifyTemplate;
  EXPECT_TRUE(d.ExecuteWait());
  EXPECT_EQ(d.Template.size(), 12u);
  EXPECT_NE(doneThread.load(), 0u);
  EXPECT_NE(doneThread.load(), GetCurrentThreadId());
  // The callback comes from the SDK's own thread; a loaded machine may take its time.
  for (int i = 0; i < 3000 && Calls("Callback").empty(); ++i) Sleep(10);
  // The handler answered the callback with ATReleaseMessage's result.
  ASSERT_EQ(Calls("Callback").size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(Calls("Callback")[0].rfind("Callback 3 ", 0), 0u);
  EXPECT_EQ(Calls("ATBeginAcquireImage"),
            (std::vector<std::string>{"ATBeginAcquireImage 0 1 0 0", "ATBeginAcquireImage 1 1 0 0"}));
  d.Close();
}

TEST_F(AES1610, VerificationThatMatchesIsASuccess) {
  Load("ATGetNextMessage 8\nATEndVerifyA 1\nVerifyScore 91");
  TAES1610& d = NewDevice();
  int score = -1;
  d.onVerify = [&](foundation::TObject*, int s) { score = s; };
  // Verification needs a template to compare with; without one it ends with -1000 before any
  // polling.
  d.Template.assign(4, 9);
  d.Operation = devices::ftVerify;
  EXPECT_TRUE(d.ExecuteWait());
  // For a verification 1 means a match, so ExecuteWait returns true although ErrorCode is not 0.
  EXPECT_EQ(d.ErrorCode, 1);
  EXPECT_EQ(score, 91);
  EXPECT_EQ(Calls("ATBeginVerify"), std::vector<std::string>{"ATBeginVerify 0 1 1 1"});
  d.Close();
}

TEST_F(AES1610, EveryOperationReleasesTheEngineSemaphore) {
  // Starts at 0, so a wait can succeed only after a release. The handle stays open for the whole
  // test to keep the name and its count alive.
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 10, "FPEngine.dll");
  ASSERT_NE(semaphore, nullptr);
  struct Case {
    devices::FT_OPERATION operation;
    const char* script;
  };
  for (Case c : {Case{devices::ftVerify, ""}, Case{devices::ftGetPreEnrollTemplate, ""},
                 Case{devices::ftEnroll, "ATGetNextMessage 6"},
                 Case{devices::ftGetVerifyTemplate, "ATGetNextMessage 12"}}) {
    Load(c.script);
    TAES1610& d = NewDevice();
    d.Operation = c.operation;
    d.ExecuteWait();
    while (d.Busy) Sleep(5);  // an aborted operation ends the wait before its own end
    // The first wait takes the one release. The second must time out at once, which shows that
    // each operation released exactly once, also when its start failed.
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0) << int(c.operation);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT) << int(c.operation);
    d.Close();
  }
  CloseHandle(semaphore);
}

TEST_F(AES1610, TeardownDuringAnOperationMakesNoSdkCallAfterClosing) {
  // Repeated because the point at which teardown meets the polling worker differs from run to run.
  for (int round = 0; round < 5; ++round) {
    Load("ATGetNextMessage -1");
    TAES1610& d = NewDevice();
    d.Operation = devices::ftGetVerifyTemplate;
    d.Start();
    while (Calls("ATGetNextMessage").empty()) Sleep(5);
    const auto t0 = std::chrono::steady_clock::now();
    // Destroys the device while its worker is still polling; d must not be used after this line.
    owner.RemoveComponent(&d).reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    std::vector<std::string> names = Names();
    ASSERT_FALSE(names.empty());
    // A worker still running after the close would have logged its call behind ATClose.
    EXPECT_EQ(names.back(), "ATClose") << round;
    EXPECT_EQ(std::count(names.begin(), names.end(), "ATCloseSensor"), 1) << round;
    EXPECT_FALSE(SensorAtomExists());
  }
}

}  // namespace
