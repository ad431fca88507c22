// libFuzzer target for the big integers: hostile stream forms (LoadFromStream must load a normal
// integer that saves back to the same bytes, or fail with the stream error), text conversion of
// arbitrary values in every base, and the division identity on two arbitrary operands.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "signature/bigint/IntegersCore.h"

using namespace signature;

namespace {

// Aborting makes the fuzzer record the input, and unlike assert it also works in builds with
// NDEBUG.
void Check(bool Condition) {
  if (!Condition) std::abort();
}

// The form that the integers keep: capacity a multiple of 8 limbs and not below the count, no zero
// limb on top, zeros in the unused limbs, and no negative zero.
bool Normal(const TInteger& A) {
  if (A.Count() > A.Capacity() || A.Capacity() % 8 != 0) return false;
  if (A.Count() > 0 && A.Limbs()[A.Count() - 1] == 0) return false;
  for (std::int32_t I = A.Count(); I < A.Capacity(); ++I)
    if (A.Limbs()[I] != 0) return false;
  return A.Count() > 0 || !A.Negative();
}

void FuzzStream(const std::uint8_t* Data, std::size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  std::istringstream In(Bytes, std::ios::binary);
  TInteger A(7);
  try {
    A.LoadFromStream(In);
  } catch (const EHITStreamError&) {
    // tellg returns -1 on a failed stream, so this also requires the error state to be cleared
    // along with the position.
    Check(A.Count() == 0 && In.tellg() == 0);
    return;
  }
  Check(Normal(A));
  std::ostringstream Out(std::ios::binary);
  A.SaveToStream(Out);
  // Bytes after the integer are allowed, so only the part that was loaded is compared.
  Check(Bytes.compare(0, Out.str().size(), Out.str()) == 0);
}

// Decimal digits by repeated division by 10: slow, obviously right, for short values only.
std::string SlowDecimal(const TInteger& A) {
  TInteger W(A);
  std::string S;
  // LimbsDivWord divides the limbs in place, returns the remainder and lowers N as top limbs
  // become zero. 45 yields 5, then 4, each put in front. W is only scratch space.
  std::int32_t N = W.Count();
  while (N > 0) S.insert(S.begin(), static_cast<char>('0' + LimbsDivWord(IntegerAccess::L(W), 10, N)));
  return S.empty() ? "0" : S;
}

void FuzzText(const std::uint8_t* Data, std::size_t Size) {
  TInteger A;
  A.SetDigits(Data, static_cast<std::uint32_t>(Size));
  A.SetNegative(Size > 0 && (Data[0] & 1));
  const std::string Hex = IStr(A, 16, 0, false, false);
  // Four bits make a hex digit, rounded up: 9 bits need (9 + 3) / 4 = 3. Zero is left out, having
  // no bits but one digit.
  Check(A.IsZero() || Hex.size() == static_cast<std::size_t>((A.BitSize() + 3) / 4));
  const std::string Dec = IStr(A, 10, 0, false, false);
  // The extra 1 covers zero, where the bound is 0 but the text is "0".
  Check(Dec.size() <= static_cast<std::size_t>(DecimalDigitsBound(static_cast<std::uint32_t>(A.BitSize())) + 1));
  Check(Dec.find_first_not_of("0123456789") == std::string::npos && (Dec == "0" || Dec[0] != '0'));
  // One division pass per digit makes the cost quadratic, hence the size limit.
  if (Size <= 512) Check(Dec == SlowDecimal(A));
  const std::string Bin = IStr(A, 2, 0, false, false), Oct = IStr(A, 8, 3, true, true);
  Check(A.IsZero() || Bin.size() == static_cast<std::size_t>(A.BitSize()));
  Check(!Oct.empty());
}

void FuzzDivision(const std::uint8_t* Data, std::size_t Size) {
  // The first byte picks the cut and still counts as a digit byte. Split stays below Size, so B
  // gets at least one byte of any input that is not empty.
  const std::size_t Split = Size > 0 ? Data[0] % (Size) : 0;
  TInteger A, B;
  A.SetDigits(Data, static_cast<std::uint32_t>(Split));
  B.SetDigits(Data + Split, static_cast<std::uint32_t>(Size - Split));
  if (B.IsZero()) return;
  // Two separate bits choose the signs, so all four combinations can occur.
  A.SetNegative(Size > 1 && (Data[1] & 1));
  B.SetNegative(Size > 1 && (Data[1] & 2));
  TInteger R(A), Q(B);
  IRemDiv(R, Q);
  // The remainder must be smaller in magnitude than the divisor; without this, a wrong quotient
  // with a matching remainder would pass the identity below.
  Check(Normal(R) && Normal(Q) && IAbsCmp(R, B) < 0);
  IMul(Q, B);
  IAdd(Q, R);
  Check(IEqual(Q, A));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  // The first byte selects the target and is not passed on: 4 % 3 = 1 leads to the text checks.
  switch (Data[0] % 3) {
    case 0: FuzzStream(Data + 1, Size - 1); break;
    case 1: FuzzText(Data + 1, Size - 1); break;
    default: FuzzDivision(Data + 1, Size - 1); break;
  }
  return 0;
}
