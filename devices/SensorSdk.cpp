/*
 * Turns the messages of the sensor SDK into the progress, results and errors of a fingerprint
 * device. A message reaches HandleSensorMessage directly or through the SDK's callback, is
 * dispatched by its type under the device's message lock and is then given back to the SDK.
 * Completed captures, enrolments and verifications fetch their data from the SDK, store it in the
 * device and fire its events. The two flags belong to the process, not to one device. Entry points
 * are looked up at each use and may be null, so callers test them first.
 */
#include "devices/SensorSdk.h"

#include <array>
#include <cstring>
#include <mutex>

#include "devices/AES1610.h"
#include "devices/FPBase.h"
#include "devices/GrayBitmapWin.h"

namespace devices {

// Cleared when a transaction has been finished or aborted; UnloadSensorSDK reads it to decide
// whether the SDK still has one to abort.
std::atomic<bool> TransactionActive{false};
// Set by message types 16 to 18 and 22 to 26, so that the next type 20 does not cost the user a
// try.
std::atomic<bool> SkipNextTouch{false};

namespace {

constexpr std::array<const char*, SdkEntryCount> kSdkNames{
    "ATAbortTransaction",   "ATBeginAcquireImage",
    "ATBeginEnrollA",       "ATBeginVerify",
    "ATBuildMatchTemplate", "ATBuildOrUpdateReferenceTemplate",
    "ATCloseSensor",        "ATClose",
    "ATEndAcquireImage",    "ATEndEnroll",
    "ATEndVerifyA",         "ATForceAutoCal",
    "ATGetImageBufferSize", "ATGetImagePixelPointer",
    "ATGetImageXYSizes",    "ATGetMatchTemplateSize",
    "ATGetMinMaxEnrollTouch", "ATGetNextMessage",
    "ATGetReferenceTemplateSize", "ATInit",
    "ATOpenSensorA",        "ATReleaseMessage",
    "ATVerifyMatchTemplateA", "ATSetPDCParamsA",
    "ATCopyImagePixels"};

VendorLibrary& Library() {
  static VendorLibrary library(L"ATSC70.DLL", kSdkNames);
  return library;
}

template <class F>
F Entry(SdkEntry e) {
  return Library().Get<F>(e);
}

// Record layouts of the SDK (32-bit process).
constexpr std::size_t kEnrolRecordSize = 32;
constexpr std::size_t kVerifyRecordSize = 68;
constexpr std::size_t kScoreOffset = 32;
static_assert(sizeof(void*) == 4, "the SDK's records hold 32-bit pointers");

// Copies bytes because the record is a plain byte buffer. The caller keeps offset plus value size
// within the record.
template <class T>
void Put(std::vector<uint8_t>& record, std::size_t offset, T value) {
  std::memcpy(record.data() + offset, &value, sizeof value);
}

// The first field holds the record's own size; the rest starts at zero. Each SDK call gets a fresh
// record.
std::vector<uint8_t> VerifyRecord() {
  std::vector<uint8_t> record(kVerifyRecordSize, 0);
  Put<uint32_t>(record, 0, kVerifyRecordSize);
  return record;
}

uint16_t RecordScore(const std::vector<uint8_t>& record) {
  uint16_t score;
  std::memcpy(&score, record.data() + kScoreOffset, sizeof score);
  return score;
}

void Status(TFPBase& d, int status) {
  if (d.OnStatus) d.OnStatus(&d, status);
}

void Error(TFPBase& d, int code) {
  if (d.OnError) d.OnError(&d, code);
}

// The device as the verify-after-enroll component, or null.
TAES1610* ConfirmingDevice(TFPBase& d) {
  auto* aes = dynamic_cast<TAES1610*>(&d);
  return aes && aes->VerifyAfterEnroll ? aes : nullptr;
}

// The pixels of an SDK image, rows from the top; empty when the SDK cannot give them.
bool ImagePixels(void* image, uint16_t& width, uint16_t& height, std::vector<uint8_t>& pixels) {
  auto sizes = Entry<sdk::ImageXYSizes>(ATGetImageXYSizes);
  auto copy = Entry<sdk::CopyPixels>(ATCopyImagePixels);
  width = height = 0;
  if (!sizes || !copy || Sdk16(sizes(image, &width, &height)) != 0) return false;
  // One byte per pixel; the product is formed in size_t, as two 16-bit sizes could overflow an
  // int.
  pixels.assign(std::size_t{width} * height, 0);
  copy(pixels.data(), image);
  return true;
}

void DrawSensorImage(TFPBase& d, void* image) {
  if (!d.Visible) return;
  uint16_t w, h;
  std::vector<uint8_t> pixels;
  if (!ImagePixels(image, w, h, pixels)) return;
  HDC canvas = d.AcquireCanvas();
  DrawGrayBitmap(canvas, pixels, w, h, true, false);
  d.ReleaseCanvas(canvas);
}

void FireSampleEvent(TFPBase& d, void* image) {
  if (!d.onSample) return;
  uint16_t w, h;
  std::vector<uint8_t> pixels;
  if (!ImagePixels(image, w, h, pixels)) return;
  OwnedBitmap bitmap = CreateGrayBitmap(w, h, pixels, false);
  if (!bitmap) return;
  try {
    d.onSample(&d, bitmap.get());
  } catch (...) {  // the handler's failure does not end the message handling
  }
}

// A counted touch of the sensor.
void Touch(TFPBase& d) {
  d.TriesLeft -= 1;
  d.Beep();
  d.Quality = 0;
  d.DoSampleQuality();
  Status(d, 3);
}

// Message type 5: an image capture completed.
void CaptureCompleted(TFPBase& d) {
  auto bufferSize = Entry<sdk::Size>(ATGetImageBufferSize);
  auto end = Entry<sdk::EndAcquireImage>(ATEndAcquireImage);
  auto templateSize = Entry<sdk::SizeOf>(ATGetMatchTemplateSize);
  auto build = Entry<sdk::BuildMatchTemplate>(ATBuildMatchTemplate);
  if (!bufferSize || !end || !templateSize || !build) {
    TransactionActive = false;  // the capture cannot be finished without these
    return;
  }
  std::vector<uint8_t> image(bufferSize(), 0);
  if (Sdk16(end(image.data())) != 0) {
    // The SDK restarts the capture; the transaction stays active.
    if (auto begin = Entry<sdk::BeginAcquireImage>(ATBeginAcquireImage))
      begin(SensorMessageCallback, &d, 0, 0);
    return;
  }
  // The size is asked of the captured image, so this has to follow the call that filled the
  // buffer.
  const uint32_t size = templateSize(image.data());
  std::vector<uint8_t> templ(size, 0);
  const int32_t r = Sdk16(build(image.data(), templ.data()));
  if (r == 0) {
    d.Beep();
    d.Quality = 0;
    d.DoSampleQuality();
    if (TAES1610* aes = ConfirmingDevice(d)) {
      // The new capture has to match the template stored when the enrolment completed. A mismatch
      // ends with -1002 and no DoDone.
      if (MatchTemplates(aes->GetTemplate(), templ.data(), nullptr)) {
        aes->EnrolledTemplateSize = static_cast<int32_t>(size);
        CopyToBlock(templ.data(), aes->EnrolledTemplate, size);
        // The enrolment is done only now; its OnDone reads Operation as an enrolment.
        aes->Operation = ftEnroll;
        aes->DoDone();
        aes->Operation = ftGetVerifyTemplate;
        aes->ErrorCode = 0;
      } else {
        aes->ErrorCode = -1002;
      }
    } else {
      d.TemplateSize = static_cast<int32_t>(size);
      d.SetTemplate(templ);
      d.DoDone();
      d.ErrorCode = 0;
    }
    FireSampleEvent(d, image.data());
  } else {
    // Results 28 to 33 become statuses 12 to 17, so 30 gives 14; these are the statuses that
    // message types 16, 17 and 22 to 25 report. Any other failure gives 5.
    Status(d, r >= 28 && r <= 33 ? 12 + (r - 28) : 5);
    d.SetRepeat(true);
    d.ErrorCode = 9;
  }
  // Cleared last, so code that sees the flag false finds the template and the error code already
  // stored.
  TransactionActive = false;
}

// Message type 6: an enrolment completed.
void EnrolmentCompleted(TFPBase& d) {
  d.Beep();
  d.TriesLeft -= 1;
  d.Quality = 0;
  d.DoSampleQuality();
  auto refSize = Entry<sdk::ReferenceSize>(ATGetReferenceTemplateSize);
  auto bufferSize = Entry<sdk::Size>(ATGetImageBufferSize);
  auto end = Entry<sdk::EndRecord>(ATEndEnroll);
  if (refSize && bufferSize && end) {
    const uint16_t size = static_cast<uint16_t>(refSize(0) & 0xFFFF);
    std::vector<uint8_t> reference(size, 0);
    std::vector<uint8_t> image(bufferSize(), 0);
    std::vector<uint8_t> record(kEnrolRecordSize, 0);
    Put<uint32_t>(record, 0, kEnrolRecordSize);
    // The record points into these two buffers, so they must stay alive and keep their size until
    // the SDK call returns.
    Put<void*>(record, 20, reference.data());
    Put<uint32_t>(record, 24, size);
    Put<void*>(record, 28, image.data());
    if (Sdk16(end(record.data(), 0)) == 0) {
      d.TemplateSize = size;
      d.SetTemplate(reference);
      // With verify-after-enroll the enrolment is reported once a capture confirmed it.
      if (!ConfirmingDevice(d)) d.DoDone();
      DrawSensorImage(d, image.data());
    } else {
      d.ErrorCode = -1001;
      Error(d, -1001);
    }
  }
  TransactionActive = false;
}

// Message type 8: a verification completed.
void VerificationCompleted(TFPBase& d) {
  d.Beep();
  if (auto end = Entry<sdk::EndRecord>(ATEndVerifyA)) {
    std::vector<uint8_t> record = VerifyRecord();
    const int32_t r = Sdk16(end(record.data(), 0));
    // Result 1 means a match, so ErrorCode 1 is a success here. The score is stored for other
    // results too, before any event fires.
    d.ErrorCode = r;
    d.Score = RecordScore(record);
    if (r == 1) {
      d.DoVerify();
    } else {
      Error(d, r);
    }
  }
  TransactionActive = false;
}

void Dispatch(TFPBase& d, uint16_t type, uint32_t data) {
  switch (type) {
    case 0:
      Status(d, 4);
      // For this type the data word is the address of an image, which fits as the process is
      // 32-bit.
      DrawSensorImage(d, reinterpret_cast<void*>(static_cast<uintptr_t>(data)));
      break;
    case 1: Status(d, 10); break;
    case 2: Status(d, 11); break;
    case 4: case 19: Status(d, 3); break;
    case 5: CaptureCompleted(d); break;
    case 6: EnrolmentCompleted(d); break;
    case 8: VerificationCompleted(d); break;
    case 10: Status(d, 5); break;
    case 11: Touch(d); break;
    case 12: case 13:
      // The message type itself, 12 or 13, serves as the error code. Aborted is stored directly,
      // so Repeat keeps its value, which Abort(true) would clear.
      d.ErrorCode = type;
      CallSdk(ATAbortTransaction);
      TransactionActive = false;
      d.Aborted = true;
      Error(d, d.ErrorCode);
      break;
    case 16: case 17:
      Status(d, 12 + (type - 16));
      SkipNextTouch = true;
      break;
    case 22: case 23: case 24: case 25:
      Status(d, 14 + (type - 22));
      SkipNextTouch = true;
      break;
    case 18: case 26:
      Status(d, 5);
      SkipNextTouch = true;
      break;
    case 20:
      // Reads and clears the mark in one step: several marks in a row absorb one touch, and the
      // next one counts again.
      if (SkipNextTouch.exchange(false)) break;
      Touch(d);
      break;
    default:  // 3, 7, 9, 14, 15, 21 and everything above 26
      break;
  }
}

}  // namespace

const VendorLibrary& SensorSdk() { return Library(); }

bool CallSdk(SdkEntry entry) {
  auto proc = Entry<sdk::Proc>(entry);
  if (!proc) return false;
  proc();
  return true;
}

void LoadSensorSDK() { Library().Load(); }

void UnloadSensorSDK() {
  // The abort goes through the library's own entry point and so has to come before the unload.
  if (TransactionActive) CallSdk(ATAbortTransaction);
  Library().Unload();
}

// A null message answers 0. A message without a device is not dispatched but still released, so
// the SDK gets it back on each path.
int32_t HandleSensorMessage(TFPBase* device, void* message) {
  if (!message) return 0;
  try {
    if (device) {
      uint16_t type;
      uint32_t data;
      // The type is in bytes 0 and 1 and the data word in bytes 4 to 7.
      std::memcpy(&type, message, sizeof type);
      std::memcpy(&data, static_cast<const uint8_t*>(message) + 4, sizeof data);
      std::lock_guard guard(device->MessageLock());
      Dispatch(*device, type, data);
    }
  } catch (...) {  // whatever failed, the message goes back to the SDK
  }
  // Release follows the dispatch, which may still read an image through the message's data word.
  // The device's lock is already free here.
  auto release = Entry<sdk::ReleaseMessage>(ATReleaseMessage);
  return release ? release(message) : 0;
}

int32_t WINAPI SensorMessageCallback(void* context, void* message) {
  // The context must have been passed as a TFPBase pointer, as CaptureCompleted does; a void
  // pointer made from another class type may not convert back correctly.
  return HandleSensorMessage(static_cast<TFPBase*>(context), message);
}

bool MatchTemplates(const void* reference, const void* match, int32_t* score) {
  auto verify = Entry<sdk::VerifyMatch>(ATVerifyMatchTemplateA);
  if (!verify) return false;
  const void* references[1] = {reference};
  std::vector<uint8_t> record = VerifyRecord();
  int32_t r = Sdk16(verify(match, references, 1, record.data(), 0));
  // On this result the SDK is initialised and the comparison repeated once, with a new record; a
  // second -124 counts as no match.
  if (r == -124) {
    CallSdk(ATInit);
    record = VerifyRecord();
    r = Sdk16(verify(match, references, 1, record.data(), 0));
  }
  if (r != 1) return false;
  // The score is written on a match alone; otherwise the caller's variable stays as it was.
  if (score) *score = RecordScore(record);
  return true;
}

std::vector<uint8_t>& CopyToBlock(const void* source, std::vector<uint8_t>& block,
                                  std::size_t length) {
  // Source must not point into the block, because resizing may move its storage. With length 0 the
  // block becomes empty and the source is not read.
  block.resize(length);
  if (length > 0) std::memcpy(block.data(), source, length);
  return block;
}

}  // namespace devices
