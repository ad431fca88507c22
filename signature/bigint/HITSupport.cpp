// Run-time support of the big-integer library.
#include "signature/bigint/HITSupport.h"

#include <array>
#include <memory>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <vector>

#include "signature/bigint/Integers.h"

namespace signature {

// ---- Limb runs --------------------------------------------------------------------------------

namespace {

// The 256-entry table of the reflected CRC with polynomial 0xC8488DB9.
constexpr std::array<std::uint32_t, 256> MakeChecksumTable() {
  std::array<std::uint32_t, 256> T{};
  for (std::uint32_t I = 0; I < 256; ++I) {
    std::uint32_t C = I;
    for (int K = 0; K < 8; ++K) C = (C & 1) ? (C >> 1) ^ 0xC8488DB9u : C >> 1;
    T[I] = C;
  }
  return T;
}
constexpr auto ChecksumTable = MakeChecksumTable();

}  // namespace

std::uint32_t ChecksumBytes(const std::uint8_t* Bytes, std::size_t Count) {
  if (Count == 0) return 0;
  std::uint32_t H = 0xFFFFFFFFu;
  for (std::size_t I = 0; I < Count; ++I) H = (H >> 8) ^ ChecksumTable[(H ^ Bytes[I]) & 0xFF];
  return ~H;
}

std::uint32_t LimbChecksum(const Limb* Limbs, std::int32_t Count) {
  if (Count <= 0) return 0;
  std::uint32_t H = 0xFFFFFFFFu;
  // Each limb's bytes least significant first: the memory order of a little-endian limb.
  for (std::int32_t I = 0; I < Count; ++I)
    for (int K = 0; K < 4; ++K) H = (H >> 8) ^ ChecksumTable[(H ^ (Limbs[I] >> (8 * K))) & 0xFF];
  return ~H;
}

std::int32_t LimbPopCount(const Limb* Limbs, std::int32_t Count) {
  std::int32_t Total = 0;
  for (std::int32_t I = 0; I < Count; ++I) {
    std::uint32_t V = Limbs[I];
    V = V - ((V >> 1) & 0x55555555u);
    V = (V & 0x33333333u) + ((V >> 2) & 0x33333333u);
    V = (V + (V >> 4)) & 0x0F0F0F0Fu;
    Total += static_cast<std::int32_t>((V * 0x01010101u) >> 24);
  }
  return Total;
}

void CopyLimbs(const Limb* Source, Limb* Dest, std::int32_t Count) {
  for (std::int32_t I = 0; I < Count; ++I) Dest[I] = Source[I];
}

// ---- Exceptions -------------------------------------------------------------------------------

void RaiseAbort() { throw EHITAbort("HIT - Operation aborted"); }
void RaiseDivByZero(const std::string& Operation) { throw EHITDivByZero(Operation + "\r\nDivision by 0"); }
void RaiseDuplicatePtr(const std::string& Operation, const std::string& Names) {
  throw EHITDuplicatePtr(Operation + "\r\n" + Names + " must point to distinct objects");
}
void RaiseFileError(const std::string& Operation, const std::string& FileName) {
  throw EHITFileError(Operation + "\r\nInvalid \"" + FileName + "\" file");
}
void RaiseIndexError(const std::string& Operation) { throw EHITIndexError(Operation + "\r\nInvalid index"); }
void RaiseInvalidArg(const std::string& Operation, const std::string& Condition) {
  throw EHITInvalidArg(Operation + "\r\nInvalid parameter\r\n" + Condition);
}
void RaiseOverflow(const std::string& Operation) { throw EHITOverflow(Operation + "\r\nOverflow"); }
void RaiseSizeError(const std::string& Operation) {
  throw EHITSizeError(Operation + "\r\nInvalid size specification");
}
void RaiseStreamError(const std::string& Operation) { throw EHITStreamError(Operation + "\r\nInvalid stream"); }

// ---- Per-thread pool of temporaries -----------------------------------------------------------

namespace {

struct UnitVars {
  std::vector<std::unique_ptr<TInteger>> Items;
  std::vector<bool> InUse;
  std::int32_t InUseCount = 0;
  std::thread::id ThreadId;
  bool Registered = false;
};

// The list of registered records of all threads, so that shut-down can free every pool; the
// library's only lock guards it. Function-local statics: usable during static initialisation.
std::mutex& ListLock() {
  static std::mutex Lock;
  return Lock;
}
std::vector<UnitVars*>& UnitVarsList() {
  static std::vector<UnitVars*> List;
  return List;
}

void UVClear(UnitVars& Record) {
  while (!Record.Items.empty()) Record.Items.pop_back();  // last to first
  Record.InUse.clear();
  Record.InUseCount = 0;
  Record.ThreadId = {};
  Record.Registered = false;
}

void UVRegister(UnitVars& Record) {
  std::lock_guard<std::mutex> Guard(ListLock());
  Record.ThreadId = std::this_thread::get_id();
  Record.Registered = true;
  UnitVarsList().push_back(&Record);
}

// The calling thread's record, owned by that thread. Only a plain pointer is thread-local: with
// MinGW-w64 the destructor of a thread_local object runs after the thread's TLS block is freed
// and faults in the heap. The record is freed instead by a thread-key destructor, which is handed
// the record itself and touches no thread-local storage.
thread_local UnitVars* ThreadRecord = nullptr;

// A thread's record leaves the list and frees its temporaries when the thread ends.
extern "C" void FreeThreadRecord(void* Record) {
  auto* V = static_cast<UnitVars*>(Record);
  {
    std::lock_guard<std::mutex> Guard(ListLock());
    std::erase(UnitVarsList(), V);
  }
  delete V;
}

pthread_key_t RecordKey() {
  static const pthread_key_t Key = [] {
    pthread_key_t K{};
    if (pthread_key_create(&K, FreeThreadRecord) != 0) throw EHIT("Integers.UVGet: no thread key");
    return K;
  }();
  return Key;
}

UnitVars& ThreadVars() {
  if (ThreadRecord == nullptr) {
    auto Record = std::make_unique<UnitVars>();
    if (pthread_setspecific(RecordKey(), Record.get()) != 0) throw EHIT("Integers.UVGet: no thread key");
    ThreadRecord = Record.release();
  }
  return *ThreadRecord;
}

}  // namespace

TInteger& UVGet() {
  UnitVars& V = ThreadVars();
  if (!V.Registered) UVRegister(V);
  const auto Count = static_cast<std::int32_t>(V.Items.size());
  std::int32_t Index = 0;
  if (V.InUseCount == Count) {
    for (int K = 0; K < 8; ++K) {
      V.Items.push_back(std::make_unique<TInteger>());
      V.InUse.push_back(false);
    }
    Index = Count;
  } else {
    while (V.InUse[Index]) ++Index;
  }
  V.InUse[Index] = true;
  ++V.InUseCount;
  return *V.Items[Index];
}

namespace {

// 0 handed back, 1 already free, 2 not found.
int ReleaseTemporary(UnitVars& V, const TInteger* X) {
  for (std::size_t I = 0; I < V.Items.size(); ++I) {
    if (V.Items[I].get() != X) continue;
    if (!V.InUse[I]) return 1;
    V.InUse[I] = false;
    --V.InUseCount;
    return 0;
  }
  return 2;
}

}  // namespace

void UVBack(TInteger* X) {
  if (X == nullptr) return;
  UnitVars& V = ThreadVars();
  if (!V.Registered) throw EHIT("Integers.UVBack: UnitVars not registered");
  if (ReleaseTemporary(V, X) == 2) throw EHIT("Integers.UVBack: Unknown integer");
}

UVHolder::~UVHolder() {
  // The holder only ever holds a temporary of this thread, so this cannot fail.
  ReleaseTemporary(ThreadVars(), X_);
}

void UVClearAll() {
  {
    std::lock_guard<std::mutex> Guard(ListLock());
    for (UnitVars* Record : UnitVarsList()) UVClear(*Record);
    UnitVarsList().clear();
  }
  // Records stay with their threads, which free them when they end; the calling thread (the one
  // shutting the library down, usually the last) frees its own now.
  if (ThreadRecord != nullptr) {
    pthread_setspecific(RecordKey(), nullptr);
    delete ThreadRecord;
    ThreadRecord = nullptr;
  }
}

std::int32_t UVCount() { return static_cast<std::int32_t>(ThreadVars().Items.size()); }
std::int32_t UVInUseCount() { return ThreadVars().InUseCount; }

// ---- Poll -------------------------------------------------------------------------------------

namespace {

std::atomic<bool> InPoll{false};
std::thread::id MainThreadId;  // the thread that started the library

}  // namespace

HITPollState& PollState() {
  static HITPollState State;
  return State;
}

void HITPoll(TInteger* A, TInteger* B) {
  if (std::this_thread::get_id() != MainThreadId) return;  // only the main thread polls
  if (InPoll.exchange(true)) return;                       // no nested polls
  struct GuardReset {
    ~GuardReset() { InPoll.store(false); }
  } Reset;
  HITPollState& S = PollState();
  S.PollRequest.store(false);
  if (S.PollEvent)
    S.PollEvent();
  else if (S.PollProc)
    S.PollProc();
  if (S.AbortRequest.exchange(false)) {
    if (A) A->Clear();
    if (B) B->Clear();
    RaiseAbort();
  }
}

// ---- Text options -----------------------------------------------------------------------------

HITTextOptions& TextOptions() {
  thread_local HITTextOptions Options;
  return Options;
}

// ---- Start-up ---------------------------------------------------------------------------------

namespace {

std::int32_t StartupCount = 0;

}  // namespace

void HITStartup() {
  if (StartupCount++ > 0) return;
  // Made before the lifetime object below completes, so they are destroyed after it.
  ListLock();
  UnitVarsList();
  MainThreadId = std::this_thread::get_id();
  HITPollState& S = PollState();
  S.PollProc = nullptr;
  S.PollEvent = nullptr;
  S.PollRequest = false;
  S.AbortRequest = false;
  S.PollEnabled = false;
  TextOptions() = HITTextOptions{true, true, true, true};
  IKaratsubaThresholds(64, 48);
  SeedFromClock();
  // The timer thread that would copy PollEnabled into PollRequest is created suspended and
  // never resumed, so it is not made at all: PollRequest stays false unless a caller sets it.
}

void HITShutdown() {
  if (StartupCount == 0 || --StartupCount > 0) return;
  UVClearAll();
}

namespace {

// The unit's initialisation and finalisation: the library is ready before main() runs.
struct LibraryLifetime {
  LibraryLifetime() { HITStartup(); }
  ~LibraryLifetime() { HITShutdown(); }
} const Lifetime;

}  // namespace

}  // namespace signature
