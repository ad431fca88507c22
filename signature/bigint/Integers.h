// The arbitrary-precision signed integer TInteger and its operations.
//
// TInteger holds its magnitude in 32-bit limbs, least significant first, with a capacity in steps
// of 8 limbs, and is kept in normal form by every public operation:
//   1. Count <= Capacity, and every limb from Count to Capacity - 1 is zero;
//   2. Count is 0 or the top used limb is not zero;
//   3. zero has Count 0 and is not negative.
// Operations are free functions named I + verb that work in place on their first argument
// (A := A op B); outputs may be the same object as inputs unless a function says otherwise.
// Scratch values come from the calling thread's pool of temporaries (HITSupport.h).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "signature/bigint/HITSupport.h"

namespace signature {

constexpr std::int32_t MaxLongSize = 0x3000000;  // most limbs an integer may allocate

class THITObject {
 public:
  virtual ~THITObject() = default;
};

class TInteger : public THITObject {
 public:
  static constexpr std::uint32_t MaxByteSize = 0xC000000;
  static constexpr std::uint32_t MaxBitSize = 0x60000000;

  TInteger() = default;
  explicit TInteger(std::int64_t Value);
  // A copy with the source's capacity.
  TInteger(const TInteger& Source);
  TInteger& operator=(const TInteger&) = delete;  // IAssign copies, ISwap exchanges
  ~TInteger() override;

  static std::unique_ptr<TInteger> Clone(const TInteger& A) { return std::make_unique<TInteger>(A); }

  const Limb* Limbs() const { return FLimbs; }
  std::int32_t Capacity() const { return FCapacity; }
  std::int32_t Count() const { return FCount; }
  bool Negative() const { return FNegative; }
  bool IsZero() const { return FCount == 0; }

  void Clear();
  void SetOne();
  void SetMinusOne();
  void SetNegative(bool Flag) { FNegative = Flag && FCount > 0; }
  // Sets Count to N, growing the capacity or zeroing dropped limbs; with Pack also cuts the
  // capacity. Does not restore the normal form: the caller fills the limbs and normalises.
  void SetSize(std::int64_t N, bool Pack);
  void Normalize();
  void Pack();

  std::int32_t BitSize() const;
  std::int32_t ByteSize() const;
  std::int32_t LowestBit() const;  // -1 for zero
  bool IsOne() const { return FCount == 1 && FLimbs[0] == 1 && !FNegative; }
  bool IsAbsOne() const { return FCount == 1 && FLimbs[0] == 1; }
  bool Odd() const { return FLimbs != nullptr && (FLimbs[0] & 1) != 0; }
  void SetOdd(bool Value);
  bool Bit(std::uint32_t Index) const;
  void SetBit(std::uint32_t Index, bool Value);
  std::uint8_t Byte(std::uint32_t Index) const;
  void SetByte(std::uint32_t Index, std::uint8_t Value);
  // Loads the magnitude from N little-endian bytes; the result is non-negative.
  void SetDigits(const std::uint8_t* Buffer, std::uint32_t N);

  // Stream form: signed 32-bit L (Count, negated when negative), the limbs, their LimbChecksum.
  virtual void LoadFromFile(const std::string& FileName);
  virtual void LoadFromStream(std::istream& Stream);
  virtual void SaveToFile(const std::string& FileName) const;
  virtual void SaveToStream(std::ostream& Stream) const;

  static constexpr const char* ClassName = "TInteger";

 private:
  friend struct IntegerAccess;
  void SetMem(std::int64_t N);
  void Reallocate(std::int32_t NewCapacity);

  Limb* FLimbs = nullptr;
  std::int32_t FCapacity = 0;
  std::int32_t FCount = 0;
  bool FNegative = false;
};

// ---- Construction and copying -----------------------------------------------------------------
void IAssign(TInteger& A, const TInteger& B);
void IAssign(TInteger& A, std::int64_t Value);
void ISwap(TInteger& A, TInteger& B) noexcept;
// Temporaries of the calling thread set to a value; give them back with UVBack or a UVHolder.
TInteger& UVCopy(const TInteger& A);
TInteger& UVFromInt64(std::int64_t Value);
TInteger& UVZero();

// ---- Comparison, addition, subtraction, shifts ------------------------------------------------
int ICmp(const TInteger& A, const TInteger& B);
int IAbsCmp(const TInteger& A, const TInteger& B);
bool IEqual(const TInteger& A, const TInteger& B);
bool IEqual(const TInteger& A, std::int64_t V);
void IAdd(TInteger& A, const TInteger& B);
void IAdd(TInteger& A, std::int64_t V);
void ISub(TInteger& A, const TInteger& B);
void ISub(TInteger& A, std::int64_t V);
void AddWord(TInteger& A, std::uint32_t U);
void SubWord(TInteger& A, std::uint32_t U);
void IInc(TInteger& A);
void IDec(TInteger& A);
void IShl(TInteger& A, std::uint32_t Shift);
void IShr(TInteger& A, std::uint32_t Shift);  // truncates towards zero for negative values
void IShl1(TInteger& A);
std::uint32_t IShr1(TInteger& A);  // returns the bit shifted out
std::int32_t IMakeOdd(TInteger& A);  // trailing zero bits removed; -1 for zero
void AbsAdd(TInteger& A, const TInteger& B);
void AbsSub(TInteger& A, const TInteger& B);  // needs |A| >= |B|

// ---- Multiplication ---------------------------------------------------------------------------
void IMul(TInteger& A, const TInteger& B);
void IMul(TInteger& A, std::int64_t V);
void ISqr(TInteger& A);
void IMulKaratsuba(TInteger& A, const TInteger& B);  // A and B distinct objects
void IMulSchoolbook(TInteger& A, const TInteger& B);
void ISqrSchoolbook(TInteger& A);
void AbsMulWord(TInteger& A, std::uint32_t U);
// The N limbs of A from Start, with A's sign; Start + N <= A.Count() is the caller's duty.
std::unique_ptr<TInteger> ExtractLimbs(const TInteger& A, std::int32_t Start, std::int32_t N);
// Schoolbook squares up to S limbs, schoolbook products when a factor has up to M limbs.
void IKaratsubaThresholds(std::int64_t S, std::int64_t M);
std::int32_t KaratsubaSqrThreshold();
std::int32_t KaratsubaMulThreshold();

// ---- Division, gcd, inverse -------------------------------------------------------------------
void IMod(TInteger& A, const TInteger& B);              // floored: result has B's sign or is 0
std::int64_t IMod(const TInteger& A, std::int64_t V);  // floored
void IRemDiv(TInteger& A, TInteger& B);  // A := remainder (truncated), B := quotient
void IModDiv(TInteger& A, TInteger& B);  // A := remainder (floored), B := quotient
bool IInvMod(TInteger& A, const TInteger& B);  // A := A^-1 mod B; false (A = 0) when none
std::uint32_t WordGcd(std::uint32_t A, std::uint32_t B);

// ---- Exponentiation ---------------------------------------------------------------------------
// A := A^E mod B in [0, B); a negative E uses the inverse. False when that inverse is missing.
bool IPowMod(TInteger& A, const TInteger& E, const TInteger& B);
void IPow(TInteger& A, std::uint32_t N);
inline bool WordBit(std::uint32_t W, unsigned I) { return ((W >> I) & 1) != 0; }
std::int32_t WordBitLength(std::uint32_t W);

// ---- Text -------------------------------------------------------------------------------------
std::string IStr(const TInteger& A, std::uint8_t Base, std::uint8_t GroupSize, bool PadGroups, bool ShowSign);
std::string IStr(const TInteger& A, std::uint8_t Base, std::uint8_t GroupSize);
// Decimal digits reserved for a value of Bits bits; -1 above TInteger::MaxBitSize.
std::int32_t DecimalDigitsBound(std::uint32_t Bits);

// ---- Random numbers ---------------------------------------------------------------------------
void IRnd(TInteger& A, std::uint32_t BitCount, bool TopBit, bool RandomSign);
void HITSeed(const std::uint8_t* Buffer, std::uint32_t ByteCount);
std::uint32_t RandomWord();
void SeedFromClock();

}  // namespace signature
