#include "devices/AES1610.h"

#include "devices/SensorSdk.h"
#include "foundation/WinLib.h"

namespace devices {

TAES1610* CreatedDevice = nullptr;
std::string CreatedDeviceToken;

namespace {

constexpr DWORD kPollInterval = 100;  // ms between two fetched SDK messages
constexpr int32_t kReinitialise = -124;

std::atomic<bool> atomAdded{false};

// Runs its action when the scope ends, however it ends.
template <class F>
struct AtExit {
  F action;
  ~AtExit() { action(); }
};
template <class F>
AtExit(F) -> AtExit<F>;

}  // namespace

bool AtomAdded() { return atomAdded; }

TAES1610::TAES1610(classlib::TComponent* owner) : TFPBase(owner) {}

TAES1610::~TAES1610() {
  Teardown();
  // The worker has stopped: nothing uses the template blocks any more.
  EnrolledTemplateSize = 0;
  if (CreatedDevice == this) CreatedDevice = nullptr;
}

void TAES1610::SetTemplate(std::span<const uint8_t> bytes) {
  CopyToBlock(bytes.data(), Template, bytes.size());
}

void TAES1610::Abort(bool value) {
  TFPBase::Abort(value);
  if (value) CallSdk(ATAbortTransaction);
}

bool TAES1610::Open() {
  if (IsOpened()) return true;
  if (GlobalAtomExists(kSensorAtom)) return false;  // another user holds the sensor
  auto open = SensorSdk().Get<sdk::OpenSensor>(ATOpenSensorA);
  if (!open) return false;
  ErrorCode = Sdk16(open(0, 1));
  if (ErrorCode == kReinitialise) {
    CallSdk(ATInit);
    ErrorCode = Sdk16(open(0, 1));
  }
  Opened = ErrorCode == 0 ? 1 : 0;
  if (Opened) {
    AddGlobalAtom(kSensorAtom);
    atomAdded = true;
    if (OnReady) OnReady(this);
  }
  return ErrorCode == 0;
}

void TAES1610::Close() {
  if (Busy) Abort(true);
  if (Opened) CallSdk(ATCloseSensor);
  Opened = 0;
  CallSdk(ATClose);
  // Only the reference this process added goes: the atom of another user of the sensor stays.
  if (atomAdded.exchange(false)) DeleteGlobalAtom(kSensorAtom);
}

void TAES1610::ExecuteOperation(TFPExecThread& worker) {
  // A plain capture on a confirming device runs without the confirmation.
  const bool restoreConfirmation = Operation == ftGetVerifyTemplate && VerifyAfterEnroll;
  if (restoreConfirmation) VerifyAfterEnroll = false;
  const bool enrolment = Operation == ftEnroll;
  AtExit done{[&] {
    // An enrolment whose confirming capture ends by abort or failure is an enrolment again.
    if (enrolment) Operation = ftEnroll;
    // Other programs of the suite wait for the sensor through this semaphore.
    ReleaseNamedSemaphore(kEngineSemaphore);
    if (restoreConfirmation) VerifyAfterEnroll = true;
  }};
  while (RunPass(worker)) {
  }
}

bool TAES1610::RunPass(TFPExecThread& worker) {
  Repeat = false;
  TransactionActive = true;
  if (Operation == ftEnroll) TriesLeft = GetEnrollCount();
  CallSdk(ATForceAutoCal);
  BeginTransaction();
  CheckStartError(worker);
  Poll(worker);
  if (!VerifyAfterEnroll && ErrorCode == 0 && Operation == ftEnroll) return false;
  DecideNextPass(worker);
  if (Aborted) CallSdk(ATAbortTransaction);
  return !Aborted && Repeat;
}

void TAES1610::BeginTransaction() {
  const SdkEntry entry = Operation == ftEnroll   ? ATBeginEnrollA
                         : Operation == ftVerify ? ATBeginVerify
                                                 : ATBeginAcquireImage;
  void* begin = SensorSdk().Entry(entry);
  switch (Operation.load()) {
    case ftEnroll:
      enrollArgument_ = 0;
      if (begin)
        ErrorCode = Sdk16(reinterpret_cast<sdk::BeginEnroll>(begin)(0, 0, 0, 1, 0, &enrollArgument_));
      break;
    case ftVerify:
      if (Template.empty()) {
        ErrorCode = -1000;
      } else if (begin) {
        verifyTemplate_ = Template.data();
        ErrorCode = Sdk16(reinterpret_cast<sdk::BeginVerify>(begin)(0, this, &verifyTemplate_, 1));
      }
      break;
    case ftGetPreEnrollTemplate:
      ErrorCode = -116;
      break;
    case ftGetVerifyTemplate:
      if (begin)
        ErrorCode = Sdk16(reinterpret_cast<sdk::BeginAcquireImage>(begin)(nullptr, this, 0, 0));
      break;
  }
}

void TAES1610::CheckStartError(TFPExecThread& worker) {
  if (ErrorCode == 0) return;
  TransactionActive = false;
  SyncError(worker);
}

void TAES1610::Poll(TFPExecThread& worker) {
  auto next = SensorSdk().Get<sdk::NextMessage>(ATGetNextMessage);
  if (!next) return;
  while (TransactionActive && !Aborted) {
    if (void* message = next()) HandleSensorMessage(this, message);
    foundation::ProcessMessages();
    if (!worker.Pause(kPollInterval)) return;  // the device is being torn down
  }
}

void TAES1610::DecideNextPass(TFPExecThread& worker) {
  if (!VerifyAfterEnroll) return;
  // One decision on the state at entry: the step that starts the confirming capture must not
  // be undone by the step that ends it.
  const FT_OPERATION operation = Operation;
  const int32_t code = ErrorCode;
  if (operation == ftEnroll && code == 0) {
    Operation = ftGetVerifyTemplate;
    Repeat = true;
  } else if (operation == ftGetVerifyTemplate && code == -1002) {
    if (--TriesLeft < 1) {
      ErrorCode = -1001;
      Operation = ftEnroll;
      CheckStartError(worker);
    } else {
      Repeat = true;
    }
  } else if (operation == ftGetVerifyTemplate && code == 0) {
    Operation = ftEnroll;
  }
}

TAES1610& CreateAES1610Device(classlib::TComponent& owner) {
  TAES1610& device = classlib::CreateOwned<TAES1610>(owner);
  CreatedDevice = &device;
  device.VerifyAfterEnroll = true;
  device.SetVID(0x08FF);
  device.SetPID(0);
  CreatedDeviceToken = device.TokenID();
  return device;
}

void ReleaseAES1610Unit() {
  if (atomAdded.exchange(false)) DeleteGlobalAtom(kSensorAtom);
}

}  // namespace devices
