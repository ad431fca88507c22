/*
 * Exercises the base class of the devices with a device whose operation is a test function and
 * with a faked USB search. Start opens the device and hands the operation to a worker thread;
 * ExecuteWait does the same and then waits for the end while serving calls meant for the main
 * thread. Teardown has to stop that worker before it closes the device. The table of search
 * functions is shared by the whole process, so the fixture swaps it in SetUp and restores it in
 * TearDown.
 */
#include "devices/FPBase.h"

#include <dbt.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "devices/UsbSearch.h"

namespace {

using devices::TFPBase;
using devices::TFPExecThread;

// Kept outside the device because the last Close runs in its destructor, after which the device's
// own counters cannot be read.
struct TeardownRecord {
  int closes = 0;
  bool busyAtClose = false;
};

// A device whose operation is a test function; Open and Close are recorded.
class TestDevice : public TFPBase {
 public:
  explicit TestDevice(classlib::TComponent* owner, devices::TDeviceType type = devices::dtAES1610)
      : TFPBase(owner), type_(type) {}
  // Teardown has to run here and not in the base destructor: by then the overrides of Close and
  // ExecuteOperation and the operation member would be gone while the worker might still use them.
  ~TestDevice() override { Teardown(); }

  // Runs on the worker's thread. Set it while no operation runs; an empty function makes the
  // operation do nothing.
  std::function<void(TFPExecThread&)> operation;
  bool openResult = true;
  // Atomic because the worker counts operations while the test thread reads.
  std::atomic<int> opens{0}, closes{0}, operations{0};
  // Starts that were not refused: a start clears the canvas just before the hand-over.
  int accepted = 0;
  TeardownRecord* record = nullptr;  // outlives the device

  void ClearCanvas() override {
    ++accepted;
    TFPBase::ClearCanvas();
  }

  void ExecuteOperation(TFPExecThread& worker) override {
    ++operations;
    if (operation) operation(worker);
  }
  const void* GetTemplate() override { return nullptr; }
  int32_t SpareQuery() override { return 0; }
  devices::TDeviceType GetDeviceType() override { return type_; }
  bool Open() override {
    ++opens;
    if (openResult) Opened = 1;
    return openResult;
  }
  void Close() override {
    ++closes;
    if (record) {
      ++record->closes;
      // Once a close was seen during a running operation the flag stays set, whatever later closes
      // find.
      record->busyAtClose = record->busyAtClose || Busy;
    }
    Opened = 0;
  }

 private:
  devices::TDeviceType type_;
};

// The USB search sees the ids in `present`; `searches` counts the searches.
std::vector<std::string> present;
int searches = 0;
HDEVINFO WINAPI FakeClassDevs(const GUID*, PCSTR, HWND, DWORD) {
  ++searches;
  // Any value works that is neither null nor INVALID_HANDLE_VALUE, since the other fakes ignore
  // the handle.
  return reinterpret_cast<HDEVINFO>(1);
}
BOOL WINAPI FakeEnum(HDEVINFO, DWORD index, PSP_DEVINFO_DATA info) {
  if (index >= present.size()) return FALSE;
  // Carries the index over to FakeId, which uses it to find the text in present.
  info->DevInst = index;
  return TRUE;
}
// Follows the usual two calls: without a buffer it reports the size needed, including the final
// zero, and fails; with a buffer that is large enough it copies. The id USB\VID_08FF&PID_1234\1
// has 23 characters, so 24 is reported.
BOOL WINAPI FakeId(HDEVINFO, PSP_DEVINFO_DATA info, PSTR buffer, DWORD size, PDWORD required) {
  const std::string& id = present[info->DevInst];
  if (!buffer) {
    *required = static_cast<DWORD>(id.size() + 1);
    return FALSE;
  }
  if (size < id.size() + 1) return FALSE;
  memcpy(buffer, id.c_str(), id.size() + 1);
  return TRUE;
}
BOOL WINAPI FakeDestroy(HDEVINFO) { return TRUE; }

class FPBaseTest : public testing::Test {
 protected:
  void SetUp() override {
    present.clear();
    searches = 0;
    devices::UsbSearchCalls() = {FakeClassDevs, FakeEnum, FakeId, FakeDestroy};
  }
  void TearDown() override { devices::UsbSearchCalls() = devices::SystemSetupApiCalls(); }
  classlib::TComponent owner{nullptr};
};

TEST_F(FPBaseTest, ConstructionDefaults) {
  TestDevice d(&owner);
  EXPECT_EQ(d.MaxEnrollTry, 10);
  EXPECT_TRUE(d.EnableBeep);
  EXPECT_FALSE(d.Connected());
  EXPECT_EQ(d.Opened, 0);
  EXPECT_FALSE(d.IsDevicePresent());
  EXPECT_EQ(searches, 0);  // VID 0: no search at all
  EXPECT_NE(d.DeviceWindow(), nullptr);
  EXPECT_EQ(d.DeviceNumbers(), 1);
  EXPECT_EQ(d.GetEnrollCount(), 3);
  // The number in the token follows the device type, 21 for dtAES1610 and 0 for dtURU, so devices
  // of different types get different tokens.
  EXPECT_EQ(d.TokenID(), "FPDevice21");
  TestDevice uru(&owner, devices::dtURU);
  EXPECT_EQ(uru.TokenID(), "FPDevice0");
}

TEST_F(FPBaseTest, SettingIdsRefreshesConnectedWithoutPlugEvents) {
  TestDevice d(&owner);
  int events = 0;
  d.OnDevConnected = d.OnDevDisconnected = [&](foundation::TObject*, int64_t) { ++events; };
  // Set before the ids, because each id setter searches at once. With the PID still unset the
  // vendor alone decides; 0x1235 then finds nothing and 0x1234 finds the device again.
  present = {"USB\\VID_08FF&PID_1234\\1"};
  d.SetVID(0x08FF);
  EXPECT_TRUE(d.Connected());
  d.SetPID(0x1235);
  EXPECT_FALSE(d.Connected());
  d.SetPID(0x1234);
  EXPECT_TRUE(d.Connected());
  EXPECT_EQ(events, 0);
}

TEST_F(FPBaseTest, DeviceChangeMessagesFirePlugEventsOnlyOnAChange) {
  TestDevice d(&owner);
  std::vector<std::pair<char, int64_t>> events;
  d.OnDevConnected = [&](foundation::TObject* s, int64_t id) {
    EXPECT_EQ(s, &d);
    events.push_back({'+', id});
  };
  d.OnDevDisconnected = [&](foundation::TObject*, int64_t id) { events.push_back({'-', id}); };
  d.SetVID(0x08FF);
  d.SetPID(0);
  struct Step {
    bool plugged;
    WPARAM message;
    bool connectedAfter;
    const char* events;
  };
  // The steps build on each other, as each starts with the connected state the last one left. An
  // arrival can only connect and a removal can only disconnect, and both only if the search
  // agrees, so an arrival with nothing plugged in keeps the old state.
  const Step steps[] = {
      {false, DBT_DEVICEREMOVECOMPLETE, false, ""},  // not connected: nothing to remove
      {true, DBT_DEVNODES_CHANGED, false, ""},       // other events change nothing
      {true, DBT_DEVICEARRIVAL, true, "+"},
      {true, DBT_DEVICEARRIVAL, true, ""},           // already connected
      {true, DBT_DEVICEREMOVECOMPLETE, true, ""},    // still present
      {false, DBT_DEVICEARRIVAL, true, ""},
      {false, DBT_DEVICEREMOVECOMPLETE, false, "-"},
  };
  for (const Step& s : steps) {
    present.clear();
    if (s.plugged) present.push_back("USB\\VID_08FF&PID_00AA\\x");
    events.clear();
    // Through the real window: the message reaches the handler as the system would send it.
    SendMessageA(d.DeviceWindow(), WM_DEVICECHANGE, s.message, 0);
    EXPECT_EQ(d.Connected(), s.connectedAfter) << s.message;
    std::string kinds;
    for (auto& e : events) {
      kinds += e.first;
      // The event carries the ids set on the device, not those found: VID 0x08FF in the upper 32
      // bits and PID 0 below, although the plugged device has PID 00AA.
      EXPECT_EQ(e.second, int64_t{0x08FF00000000});
    }
    EXPECT_EQ(kinds, s.events) << s.message;
  }
}

TEST_F(FPBaseTest, DeviceIdSignExtendsBothIds) {
  TestDevice d(&owner);
  struct Case {
    int32_t vid, pid;
    int64_t id;
  };
  // The id is the VID times 2^32 plus the signed PID. For VID 1 and PID -1 that is 0x100000000 - 1
  // = 0xFFFFFFFF, so a negative PID borrows from the VID's half.
  for (Case c : {Case{0x08FF, 0, 0x08FF00000000}, Case{1, -1, 0xFFFFFFFF},
                 Case{-1, 0, -(int64_t{1} << 32)}, Case{0x08FF, 0x1234, 0x08FF00001234}}) {
    d.SetVID(c.vid);
    d.SetPID(c.pid);
    EXPECT_EQ(d.DeviceID(), c.id) << c.vid << "/" << c.pid;
  }
}

TEST_F(FPBaseTest, AbortRepeatAndPolicyRules) {
  TestDevice d(&owner);
  d.SetRepeat(true);
  // Passing false is no request to abort and leaves both flags alone, while true also clears
  // Repeat, so that an aborted operation does not begin again.
  d.Abort(false);
  EXPECT_FALSE(d.Aborted);
  EXPECT_TRUE(d.Repeat);
  d.RestartAbort(true);
  EXPECT_TRUE(d.Aborted);
  EXPECT_FALSE(d.Repeat);
  d.SetEnrollPolicy(devices::epEnrollQuality);
  // Only some types accept the quality policy: dtAES1610 silently stays with epEnrollCount, while
  // the two types below take it.
  EXPECT_EQ(d.EnrollPolicy(), devices::epEnrollCount);
  for (auto type : {devices::dtFCS100, devices::dtFPS110}) {
    TestDevice q(&owner, type);
    q.SetEnrollPolicy(devices::epEnrollQuality);
    EXPECT_EQ(q.EnrollPolicy(), devices::epEnrollQuality);
  }
}

TEST_F(FPBaseTest, DoErrorFiresOnlyForNonZeroCodes) {
  TestDevice d(&owner);
  std::vector<int> codes;
  d.OnError = [&](foundation::TObject*, int code) { codes.push_back(code); };
  d.DoError();
  d.ErrorCode = -1001;
  d.DoError();
  EXPECT_EQ(codes, std::vector<int>{-1001});
}

TEST_F(FPBaseTest, StartDoesNothingWhenBusyOrWhenOpenFails) {
  TestDevice d(&owner);
  d.openResult = false;
  d.Start();
  EXPECT_EQ(d.opens, 1);
  EXPECT_FALSE(d.ExecuteWait());  // nothing started: no endless wait
  EXPECT_EQ(d.operations, 0);
  d.openResult = true;
  // Pretends that an operation is running. The refusal must come before Open, which is why opens
  // stays at 2.
  d.Busy = true;
  d.Start();
  EXPECT_FALSE(d.ExecuteWait());
  EXPECT_EQ(d.opens, 2);  // ExecuteWait's Start refused before opening
  EXPECT_EQ(d.operations, 0);
  // No worker will ever clear the pretended state, so it is taken back before the destructor runs.
  d.Busy = false;
}

TEST_F(FPBaseTest, HandOverStressRunsEveryOperationOnce) {
  TestDevice d(&owner);
  constexpr int kRounds = 300;
  d.operation = [&](TFPExecThread&) { d.ErrorCode = 0; };
  for (int i = 0; i < kRounds; ++i) ASSERT_TRUE(d.ExecuteWait()) << i;
  EXPECT_EQ(d.operations, kRounds);
  // Starts while the worker finishes the previous operation: none is lost or run twice.
  std::atomic<int> ran{0};
  d.operation = [&](TFPExecThread&) { ++ran; };
  d.accepted = 0;
  // Starts that meet a busy device are refused without a sign to the caller; only accepted tells
  // how many got through.
  for (int i = 0; i < kRounds; ++i) d.Start();
  // The worker may still run the last hand-over: ExecuteWait then refuses (nothing accepted)
  // and is asked again once the worker is free. The accepted one waits for every earlier one.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    // A false from ExecuteWait could be a refusal or a failed operation; a change of accepted
    // tells the two apart.
    const int before = d.accepted;
    const bool ok = d.ExecuteWait();
    if (d.accepted != before) {
      EXPECT_TRUE(ok);
      break;
    }
    ASSERT_FALSE(ok);
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the worker stays busy";
    Sleep(1);
  }
  EXPECT_GE(ran.load(), 1);
  // Every run needs its own accepted start, so more runs than that would mean one hand-over was
  // executed twice.
  EXPECT_LE(ran.load(), d.accepted);
  EXPECT_FALSE(d.Busy);
}

TEST_F(FPBaseTest, ExecuteWaitIsNotEndedByAForeignSignalledEvent) {
  TestDevice d(&owner);
  // Another program left an event of the token's name signalled.
  HANDLE foreign = CreateEventA(nullptr, TRUE, TRUE, d.TokenID().c_str());
  ASSERT_NE(foreign, nullptr);
  std::atomic<bool> finished{false};
  d.operation = [&](TFPExecThread& worker) {
    // Keeps the operation going long enough that a wait ended by the foreign event would return
    // while finished is still false.
    worker.Pause(300);
    finished = true;
  };
  EXPECT_TRUE(d.ExecuteWait());
  EXPECT_TRUE(finished);
  CloseHandle(foreign);
}

TEST_F(FPBaseTest, NamedEventIsSetAtTheEndOfEveryOperation) {
  TestDevice d(&owner);
  // Manual-reset and created before the start, so the signal stays set even if the operation ends
  // before this thread waits.
  HANDLE named = CreateEventA(nullptr, TRUE, FALSE, d.TokenID().c_str());
  d.Start();
  EXPECT_EQ(WaitForSingleObject(named, 5000), WAIT_OBJECT_0);
  CloseHandle(named);
}

TEST_F(FPBaseTest, ExecuteWaitReportsAMatchedVerificationAsSuccess) {
  TestDevice d(&owner);
  struct Case {
    devices::FT_OPERATION operation;
    int32_t code;
    bool result;
  };
  // Code 0 is a success for every operation listed, but 1 only for a verification, where it means
  // a match; for an enrolment the same 1 is an error.
  for (Case c : {Case{devices::ftVerify, 1, true}, Case{devices::ftVerify, 0, true},
                 Case{devices::ftVerify, -5, false}, Case{devices::ftEnroll, 1, false},
                 Case{devices::ftEnroll, 0, true}, Case{devices::ftGetVerifyTemplate, 9, false}}) {
    d.Operation = c.operation;
    d.operation = [&](TFPExecThread&) { d.ErrorCode = c.code; };
    EXPECT_EQ(d.ExecuteWait(), c.result) << int(c.operation) << " " << c.code;
  }
}

TEST_F(FPBaseTest, ExecuteWaitStopsWaitingWhenAborted) {
  TestDevice d(&owner);
  d.operation = [&](TFPExecThread& worker) {
    // The operation goes on after its own abort until Pause returns true, which happens when the
    // device is torn down. ExecuteWait must therefore return on the abort and not wait for the
    // operation's end.
    d.Abort(true);  // as a message of the SDK would
    while (!worker.Pause(10)) {
    }
  };
  const auto t0 = std::chrono::steady_clock::now();
  d.ExecuteWait();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

TEST_F(FPBaseTest, AnExceptionEndsTheWorkerAndLaterWaitsReturnFalse) {
  TestDevice d(&owner);
  d.operation = [](TFPExecThread&) { throw std::runtime_error("vendor failure"); };
  EXPECT_FALSE(d.ExecuteWait());
  EXPECT_FALSE(d.Busy);
  // With nothing left to throw, the second false can only come from the worker being gone, and
  // operations stays at 1.
  d.operation = nullptr;
  EXPECT_FALSE(d.ExecuteWait());
  EXPECT_EQ(d.operations, 1);
}

TEST_F(FPBaseTest, SyncErrorRunsOnTheMainThread) {
  TestDevice d(&owner);
  const DWORD main = GetCurrentThreadId();
  std::vector<DWORD> threads;
  d.OnError = [&](foundation::TObject*, int code) {
    EXPECT_EQ(code, -1000);
    threads.push_back(GetCurrentThreadId());
  };
  d.operation = [&](TFPExecThread& worker) {
    d.ErrorCode = -1000;
    d.SyncError(worker);
    // SyncError returns only after the handler has run on the main thread, so the worker can read
    // the vector here without a lock.
    EXPECT_EQ(threads.size(), 1u);  // the worker waited for it
  };
  EXPECT_FALSE(d.ExecuteWait());
  EXPECT_EQ(threads, std::vector<DWORD>{main});
}

TEST_F(FPBaseTest, TeardownDuringAnOperationStopsTheWorkerBeforeClosing) {
  // A component torn down while its operation waits for the main thread: no deadlock either.
  for (bool waitsForMain : {false, true}) {
    auto d = std::make_unique<TestDevice>(&owner);
    std::atomic<bool> started{false};
    // The operation uses the plain pointer because reset empties the unique_ptr before it destroys
    // the device, while the operation still reads Aborted.
    TestDevice* raw = d.get();
    d->operation = [&started, raw, waitsForMain](TFPExecThread& worker) {
      started = true;
      if (waitsForMain) {
        raw->ErrorCode = 5;
        raw->SyncError(worker);  // the main thread never pumps: only teardown ends this
      }
      while (!raw->Aborted) Sleep(5);
    };
    d->Start();
    while (!started) Sleep(1);
    const auto t0 = std::chrono::steady_clock::now();
    d.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  }
}

TEST_F(FPBaseTest, TeardownClosesOnceTheRunningOperationHasEnded) {
  struct Case {
    bool run;  // start an operation that is still running at teardown
  };
  for (Case c : {Case{true}, Case{false}}) {
    TeardownRecord record;
    {
      TestDevice d(&owner);
      d.record = &record;
      std::atomic<bool> started{false};
      d.operation = [&](TFPExecThread& worker) {
        started = true;
        while (!d.Aborted) worker.Pause(5);
        // A plain Sleep, which the abort cannot cut short. A teardown that closed without waiting
        // for the operation would find Busy still set here.
        Sleep(50);  // finishing work after the abort was seen
      };
      if (c.run) {
        d.Start();
        while (!started) Sleep(1);
      }
    }
    // Also a device that was never opened is closed.
    EXPECT_EQ(record.closes, 1) << c.run;
    EXPECT_FALSE(record.busyAtClose) << c.run;
  }
}

}  // namespace
