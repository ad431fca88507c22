// Run-time support of the big-integer library: limb helpers, the EHIT exception family, the
// per-thread pool of temporary integers, the abort/progress poll and the per-thread text options.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Exception.h"

namespace signature {

using Limb = std::uint32_t;
class TInteger;

// ---- Limb runs --------------------------------------------------------------------------------

// CRC-32 in reflected form over the 4*Count limb bytes in memory order, polynomial 0xC8488DB9
// (reflected notation), initial value all ones, result complemented; 0 for no limbs.
std::uint32_t LimbChecksum(const Limb* Limbs, std::int32_t Count);
// The same checksum over a run of bytes.
std::uint32_t ChecksumBytes(const std::uint8_t* Bytes, std::size_t Count);
// Number of set bits in the Count limbs.
std::int32_t LimbPopCount(const Limb* Limbs, std::int32_t Count);
// Forward copy, lowest limb first; overlap is allowed only with Dest below Source.
void CopyLimbs(const Limb* Source, Limb* Dest, std::int32_t Count);

// ---- Exceptions -------------------------------------------------------------------------------

class EHIT : public foundation::Exception {
 public:
  using foundation::Exception::Exception;
};
class EHITAbort : public EHIT { using EHIT::EHIT; };
class EHITDivByZero : public EHIT { using EHIT::EHIT; };
class EHITDuplicatePtr : public EHIT { using EHIT::EHIT; };
class EHITFileError : public EHIT { using EHIT::EHIT; };
class EHITIndexError : public EHIT { using EHIT::EHIT; };
class EHITInvalidArg : public EHIT { using EHIT::EHIT; };
class EHITOverflow : public EHIT { using EHIT::EHIT; };
class EHITSizeError : public EHIT { using EHIT::EHIT; };
class EHITStreamError : public EHIT { using EHIT::EHIT; };

// One raising routine per class; Operation is the failing operation's name ("IMod", ...).
[[noreturn]] void RaiseAbort();
[[noreturn]] void RaiseDivByZero(const std::string& Operation);
[[noreturn]] void RaiseDuplicatePtr(const std::string& Operation, const std::string& Names);
[[noreturn]] void RaiseFileError(const std::string& Operation, const std::string& FileName);
[[noreturn]] void RaiseIndexError(const std::string& Operation);
[[noreturn]] void RaiseInvalidArg(const std::string& Operation, const std::string& Condition);
[[noreturn]] void RaiseOverflow(const std::string& Operation);
[[noreturn]] void RaiseSizeError(const std::string& Operation);
[[noreturn]] void RaiseStreamError(const std::string& Operation);

// ---- Per-thread pool of temporaries -----------------------------------------------------------

// A temporary of the calling thread, marked in use; its value is whatever it last held.
TInteger& UVGet();
// Hands X back; nullptr does nothing. Raises EHIT when X is not a temporary of this thread.
void UVBack(TInteger* X);
// Frees the temporaries of every registered thread and empties the list (shut-down).
void UVClearAll();
// Number of temporaries the calling thread owns and has handed out (for tests and diagnostics).
std::int32_t UVCount();
std::int32_t UVInUseCount();

// Gives a temporary back when it leaves scope: the "finally" step of every operation.
class UVHolder {
 public:
  explicit UVHolder(TInteger& X) : X_(&X) {}
  UVHolder(const UVHolder&) = delete;
  UVHolder& operator=(const UVHolder&) = delete;
  ~UVHolder();
  TInteger& operator*() const { return *X_; }
  TInteger* operator->() const { return X_; }

 private:
  TInteger* X_;
};

// ---- Poll -------------------------------------------------------------------------------------

struct HITPollState {
  std::function<void()> PollProc;   // plain progress callback
  std::function<void()> PollEvent;  // bound progress callback, preferred to PollProc
  std::atomic<bool> PollRequest{false};
  std::atomic<bool> AbortRequest{false};
  std::atomic<bool> PollEnabled{false};
};
HITPollState& PollState();

// Runs the progress callback (main thread only, never nested) and raises EHITAbort when an abort
// was requested, after setting the given integers to zero.
void HITPoll(TInteger* A = nullptr, TInteger* B = nullptr);
// HITPoll when the timer asked for it: the one flag test of the arithmetic loops.
inline void HITCheckPoll(TInteger* A = nullptr, TInteger* B = nullptr) {
  if (PollState().PollRequest.load(std::memory_order_relaxed)) HITPoll(A, B);
}

// ---- Per-thread text options ------------------------------------------------------------------

struct HITTextOptions {
  bool ZeroPadGroups = false;
  bool LowerCaseHex = false;
  bool ShowSign = false;
  bool BlankForPlus = false;
};
// The calling thread's options: all true on the thread that started the library, else all false.
HITTextOptions& TextOptions();

// ---- Start-up ---------------------------------------------------------------------------------

// The library's start-up and shut-down; only the first start-up and the last shut-down act. The
// library starts itself while the program initialises, on the main thread.
void HITStartup();
void HITShutdown();

}  // namespace signature
