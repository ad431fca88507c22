// TInteger: storage, normal form, construction, copying, size control, bits and bytes.
#include "signature/bigint/Integers.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "signature/bigint/IntegersCore.h"

namespace signature {

namespace {

// Rounds up to a multiple of 8 by adding 7 and clearing the low three bits: 1 becomes 8, 8 stays
// 8, 9 becomes 16. Capacities are compared against this value, so they move in steps of 8 limbs.
std::int64_t RoundUp8(std::int64_t N) { return (N + 7) & ~static_cast<std::int64_t>(7); }

std::string Op(const char* Name) { return std::string(TInteger::ClassName) + "." + Name; }

// Sign and magnitude of a signed 64-bit value; -2^63 has the magnitude 2^63.
std::uint64_t Magnitude(std::int64_t Value) {
  // The negation is done on the unsigned value because negating -2^63 as a signed number would
  // overflow.
  const auto U = static_cast<std::uint64_t>(Value);
  return Value < 0 ? ~U + 1 : U;
}

}  // namespace

TInteger::TInteger(std::int64_t Value) {
  if (Value == 0) return;
  const std::uint64_t M = Magnitude(Value);
  // One limb suffices below 2^32. -2^63 has M = 2^63 and takes two limbs, 0 and 0x80000000.
  SetSize(M >> 32 ? 2 : 1, false);
  FLimbs[0] = static_cast<Limb>(M);
  if (M >> 32) FLimbs[1] = static_cast<Limb>(M >> 32);
  FNegative = Value < 0;
}

// The members start out empty through their default initialisers, so IAssign sees a valid zero as
// its target.
TInteger::TInteger(const TInteger& Source) : THITObject() { IAssign(*this, Source); }

TInteger::~TInteger() { std::free(FLimbs); }

// Resizes the array keeping the limbs below the new capacity; 0 frees it.
void TInteger::Reallocate(std::int32_t NewCapacity) {
  if (NewCapacity == 0) {
    std::free(FLimbs);
    FLimbs = nullptr;
  } else {
    void* P = std::realloc(FLimbs, static_cast<std::size_t>(NewCapacity) * sizeof(Limb));
    // A failed realloc leaves the old block alive, and FLimbs and FCapacity have not been touched
    // yet, so the object still owns its old array.
    if (P == nullptr) throw std::bad_alloc();
    FLimbs = static_cast<Limb*>(P);
  }
  FCapacity = NewCapacity;
}

// N is taken in 64 bits so that no size computed by a caller wraps before this check.
void TInteger::SetMem(std::int64_t N) {
  const std::int64_t Want = RoundUp8(N < 0 ? 0 : N);
  if (FCapacity < Want) {
    if (Want > MaxLongSize) RaiseSizeError(Op("SetMem (private)"));
    const std::int32_t Old = FCapacity;
    Reallocate(static_cast<std::int32_t>(Want));
    // Zeroing starts at the first unused limb, since realloc leaves the added ones undefined. With
    // 8 used limbs growing to 16, limbs 8 to 15 are cleared.
    const std::int32_t From = FCount < Old ? FCount : Old;
    std::memset(FLimbs + From, 0, static_cast<std::size_t>(Want - From) * sizeof(Limb));
  } else if (FCapacity > Want) {
    Reallocate(static_cast<std::int32_t>(Want));
    // Without limbs the value is zero, which may not carry a sign.
    if (Want == 0) FNegative = false;
  }
}

void TInteger::SetSize(std::int64_t N, bool Pack) {
  if (FCapacity < N) {
    SetMem(N);
    FCount = static_cast<std::int32_t>(N);
  } else if (FCount > N) {
    // Dropped limbs are zeroed because limbs above Count must be zero: a later growth within the
    // capacity only raises FCount and relies on that.
    std::memset(FLimbs + N, 0, static_cast<std::size_t>(FCount - N) * sizeof(Limb));
    if (N == 0) FNegative = false;
    FCount = static_cast<std::int32_t>(N);
    if (Pack && FCapacity > RoundUp8(N)) SetMem(N);
  } else {
    FCount = static_cast<std::int32_t>(N);
  }
}

// Several top limbs may be zero after a subtraction or a load, so the loop strips them all before
// the sign and the capacity are settled.
void TInteger::Normalize() {
  while (FCount > 0 && FLimbs[FCount - 1] == 0) --FCount;
  if (FCount == 0) FNegative = false;
  Pack();
}

void TInteger::Pack() {
  // Count 9 keeps a capacity of 16, while Count 8 cuts it to 8.
  if (FCapacity > RoundUp8(FCount)) SetMem(FCount);
}

void TInteger::Clear() {
  if (FCapacity == 0) return;
  Reallocate(0);
  FCount = 0;
  FNegative = false;
}

void TInteger::SetOne() {
  // The limb may still hold part of the old value after the resize, so it is overwritten next.
  SetSize(1, true);
  FLimbs[0] = 1;
  FNegative = false;
}

void TInteger::SetMinusOne() {
  SetOne();
  FNegative = true;
}

std::int32_t TInteger::BitSize() const {
  if (FCount == 0) return 0;
  // Relies on the top limb being non-zero. The limbs {0, 1} give 32 + 1 = 33 bits.
  return 32 * (FCount - 1) + std::bit_width(FLimbs[FCount - 1]);
}

std::int32_t TInteger::ByteSize() const {
  if (FCount == 0) return 0;
  // The top limb counts only its occupied bytes: 0x100 is 9 bits wide, and (9 + 7) / 8 gives 2.
  return 4 * (FCount - 1) + (std::bit_width(FLimbs[FCount - 1]) + 7) / 8;
}

std::int32_t TInteger::LowestBit() const {
  for (std::int32_t I = 0; I < FCount; ++I)
    if (FLimbs[I] != 0) return 32 * I + std::countr_zero(FLimbs[I]);
  return -1;
}

void TInteger::SetOdd(bool Value) {
  if (Value) {
    if (FCount == 0) {
      SetMem(1);
      FLimbs[0] = 1;
      FCount = 1;
    } else {
      FLimbs[0] |= 1;
    }
  } else if (FCount > 0) {
    // Clearing bit 0 of 1 or -1 would leave a zero top limb. Any other one-limb magnitude is at
    // least 2 and stays non-zero.
    if (IsAbsOne())
      Clear();
    else
      FLimbs[0] &= ~1u;
  }
}

bool TInteger::Bit(std::uint32_t Index) const {
  if (Index >= MaxBitSize) RaiseIndexError(Op("Bit"));
  // Bits above the used limbs read as zero, so the magnitude behaves as if extended without end up
  // to the index limit.
  if (Index / 32 >= static_cast<std::uint32_t>(FCount)) return false;
  return ((FLimbs[Index / 32] >> (Index % 32)) & 1) != 0;
}

void TInteger::SetBit(std::uint32_t Index, bool Value) {
  if (Index >= MaxBitSize) RaiseIndexError(Op("Bit"));
  // K is the limb count needed to reach the bit: index 40 gives K = 2 and a mask of 1 << 8.
  const std::int64_t K = Index / 32 + 1;
  const Limb Mask = Limb{1} << (Index % 32);
  if (Value) {
    if (K > FCount) SetSize(K, false);
    FLimbs[K - 1] |= Mask;
  } else if (K <= FCount) {
    FLimbs[K - 1] &= ~Mask;
    // Only clearing in the top limb can break the normal form, and then lower zero limbs may be
    // exposed as well.
    if (K == FCount && FLimbs[K - 1] == 0) Normalize();
  }
}

std::uint8_t TInteger::Byte(std::uint32_t Index) const {
  if (Index >= MaxByteSize) RaiseIndexError(Op("Byte"));
  if (Index / 4 >= static_cast<std::uint32_t>(FCount)) return 0;
  return static_cast<std::uint8_t>(FLimbs[Index / 4] >> (8 * (Index % 4)));
}

void TInteger::SetByte(std::uint32_t Index, std::uint8_t Value) {
  if (Index >= MaxByteSize) RaiseIndexError(Op("Byte"));
  const std::int64_t K = Index / 4 + 1;
  if (K > FCount) {
    // A byte beyond the top already reads as zero, and growing for it would leave a zero top limb.
    if (Value == 0) return;
    SetSize(K, false);
  }
  const unsigned Shift = 8 * (Index % 4);
  FLimbs[K - 1] = (FLimbs[K - 1] & ~(Limb{0xFF} << Shift)) | (Limb{Value} << Shift);
  if (K == FCount && FLimbs[K - 1] == 0) Normalize();
}

void TInteger::SetDigits(const std::uint8_t* Buffer, std::uint32_t N) {
  if (N > MaxByteSize) RaiseSizeError(Op("SetDigits"));
  // Clear drops the old sign and limbs, so SetSize delivers zeroed limbs into which the bytes can
  // be combined with OR.
  Clear();
  SetSize((static_cast<std::int64_t>(N) + 3) / 4, false);
  for (std::uint32_t I = 0; I < N; ++I) FLimbs[I / 4] |= Limb{Buffer[I]} << (8 * (I % 4));
  // High zero bytes in the buffer can leave zero top limbs.
  Normalize();
}

// ---- Copying and temporaries ------------------------------------------------------------------

void IAssign(TInteger& A, const TInteger& B) {
  if (&A == &B) return;
  Limb* L = IntegerAccess::L(A);
  if (A.Capacity() != B.Capacity()) {
    // Reallocation keeps A's limbs only up to the new capacity; all are overwritten below.
    IntegerAccess::N(A) = 0;
    // Freeing first spares copying limbs that are no longer wanted, and if the second allocation
    // throws, A is left as a valid zero.
    IntegerAccess::SetMem(A, 0);
    IntegerAccess::SetMem(A, B.Capacity());
    L = IntegerAccess::L(A);
  }
  // The whole capacity is copied, not just Count limbs, so B's zero tail overwrites whatever A
  // held there.
  if (B.Capacity() > 0) std::memcpy(L, B.Limbs(), static_cast<std::size_t>(B.Capacity()) * sizeof(Limb));
  IntegerAccess::N(A) = B.Count();
  IntegerAccess::Neg(A) = B.Negative();
}

void IAssign(TInteger& A, std::int64_t Value) {
  if (Value == 0) {
    A.Clear();
    return;
  }
  const std::uint64_t M = Magnitude(Value);
  // Both limbs may hold old data, but every limb within the new Count is written below.
  A.SetSize(M >> 32 ? 2 : 1, true);
  Limb* L = IntegerAccess::L(A);
  L[0] = static_cast<Limb>(M);
  if (M >> 32) L[1] = static_cast<Limb>(M >> 32);
  IntegerAccess::Neg(A) = Value < 0;
}

void ISwap(TInteger& A, TInteger& B) noexcept {
  IntegerAccess::Swap(A, B);
}

TInteger& UVCopy(const TInteger& A) {
  TInteger& T = UVGet();
  IAssign(T, A);
  return T;
}

TInteger& UVFromInt64(std::int64_t Value) {
  TInteger& T = UVGet();
  IAssign(T, Value);
  return T;
}

TInteger& UVZero() {
  TInteger& T = UVGet();
  T.Clear();
  return T;
}

void DropTopLimb(TInteger& A) {
  std::int32_t& N = IntegerAccess::N(A);
  --N;
  // Going from 9 to 8 limbs cuts the capacity to 8. Going from 1 to 0 frees the array, and SetMem
  // then clears the sign too.
  if (N % 8 == 0) IntegerAccess::SetMem(A, N);
}

void AppendLimb(TInteger& A, Limb Value) {
  std::int32_t N = A.Count();
  // A full array of 8 limbs asks for 9 and gets 16. Value must be non-zero for the result to be in
  // normal form.
  if (N == A.Capacity()) IntegerAccess::SetMem(A, static_cast<std::int64_t>(N) + 1);
  IntegerAccess::L(A)[N] = Value;
  IntegerAccess::N(A) = N + 1;
}

}  // namespace signature
