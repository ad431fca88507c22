// Text forms of TInteger in bases 2, 8, 10 and 16, with digit groups and a sign character.
#include <algorithm>
#include <vector>

#include "signature/bigint/IntegersCore.h"

namespace signature {

namespace {

const char* HexDigits() { return TextOptions().LowerCaseHex ? "0123456789abcdef" : "0123456789ABCDEF"; }

// An all-zero string keeps its last "0".
void StripLeadingZeros(std::string& S) {
  const std::size_t First = S.find_first_not_of('0');
  S.erase(0, First == std::string::npos ? S.size() - 1 : First);
}

// Fills the string from its end, lowest bit first, then drops the unused zeros of the top limb.
std::string Binary(const TInteger& A) {
  std::string S(static_cast<std::size_t>(A.Count()) * 32, '0');
  std::size_t Pos = S.size();
  for (std::int32_t I = 0; I < A.Count(); ++I) {
    for (Limb V = A.Limbs()[I], K = 0; K < 32; ++K, V >>= 1) S[--Pos] = static_cast<char>('0' + (V & 1));
    HITCheckPoll();
  }
  StripLeadingZeros(S);
  return S;
}

// Works in groups of three bytes, because 24 bits are exactly 8 octal digits and no digit then
// straddles two groups.
std::string Octal(const TInteger& A) {
  const std::int32_t N = A.ByteSize();
  std::string S(static_cast<std::size_t>((N + 2) / 3) * 8, '0');
  std::size_t Pos = S.size();
  for (std::int32_t I = 0; I < N; I += 3) {
    std::uint32_t G = 0;
    // Bytes past the top of the integer count as zero in the last group.
    for (int K = 0; K < 3; ++K)
      if (I + K < N) G |= std::uint32_t{A.Byte(static_cast<std::uint32_t>(I + K))} << (8 * K);
    for (int K = 0; K < 8; ++K, G >>= 3) S[--Pos] = static_cast<char>('0' + (G & 7));
    HITCheckPoll();
  }
  StripLeadingZeros(S);
  return S;
}

// The length is exact, so nothing is stripped: 33 bits give 9 digits, 8 from the low limb and 1
// from the next, where Pos > 0 ends the loop.
std::string Hexadecimal(const TInteger& A) {
  const char* Digits = HexDigits();
  std::string S(static_cast<std::size_t>((A.BitSize() + 3) / 4), '0');
  std::size_t Pos = S.size();
  for (std::int32_t I = 0; I < A.Count() && Pos > 0; ++I) {
    Limb V = A.Limbs()[I];
    for (int K = 0; K < 8 && Pos > 0; ++K, V >>= 4) S[--Pos] = Digits[V & 15];
    HITCheckPoll();
  }
  return S;
}

// The decimal digits of |V| for a non-zero V, nine at a time by division with 10^9 (Knuth
// vol. 2, 4.4, Method 1a). The buffer is sized by DecimalDigitsBound and every write is checked.
std::string SingleChunk(const TInteger& V) {
  auto W = TInteger::Clone(V);
  const std::int32_t Bound = DecimalDigitsBound(static_cast<std::uint32_t>(W->BitSize()));
  std::string S(static_cast<std::size_t>(Bound), '0');
  std::size_t Pos = S.size();
  Limb* L = IntegerAccess::L(*W);
  // A reference to the clone's own limb count; the loop ends when the division brings it to zero.
  std::int32_t& N = IntegerAccess::N(*W);
  while (true) {
    Limb R = LimbsDivWord(L, 1000000000u, N);
    const bool Last = N == 0;
    // Lower chunks write all nine digits, the last one stops at its leading digit. 1000000005
    // gives remainder 5, written "000000005", then 1, written "1".
    for (int K = 0; K < 9 && (!Last || R != 0 || K == 0); ++K) {
      if (Pos == 0) throw EHIT("IStr: decimal digit bound too small");
      S[--Pos] = static_cast<char>('0' + R % 10);
      R /= 10;
    }
    if (Last) break;
    HITCheckPoll();
  }
  return S.substr(Pos);
}

std::string Decimal(const TInteger& A) {
  const std::int32_t N = DecimalDigitsBound(static_cast<std::uint32_t>(A.BitSize()));
  // K is the digits per chunk. A bound of 500 takes K = 99 and at most 6 chunks; a bound of 99 or
  // less goes straight to SingleChunk.
  const std::uint32_t K = N < 1000 ? 99 : N < 100000 ? 999 : 9999;
  if (static_cast<std::int64_t>(K) >= N) return SingleChunk(A);
  TInteger& P = UVFromInt64(5);
  UVHolder HP(P);
  IPow(P, K);
  IShl(P, K);  // 10^K
  TInteger& Q = UVCopy(A);
  UVHolder HQ(Q);
  // Only the magnitude is split; IStr adds the sign.
  Q.SetNegative(false);
  TInteger& D = UVCopy(P);
  UVHolder HD(D);
  std::vector<std::string> Chunks;  // least significant first
  while (true) {
    IModDiv(Q, D);  // Q := lowest chunk, D := the rest
    // SingleChunk needs a non-zero value, so a zero chunk starts empty and is padded to K zeros
    // below. The top chunk is non-zero and stays unpadded.
    std::string Chunk = Q.IsZero() ? std::string() : SingleChunk(Q);
    if (D.IsZero()) {
      Chunks.push_back(std::move(Chunk));
      break;
    }
    Chunks.push_back(std::string(K - Chunk.size(), '0') + Chunk);
    // The quotient becomes the next dividend, and D, overwritten by the division, is set to 10^K
    // again.
    ISwap(Q, D);
    IAssign(D, P);
  }
  std::string S;
  for (auto It = Chunks.rbegin(); It != Chunks.rend(); ++It) S += *It;
  return S;
}

// Copies from the right, with a blank after each G digits. S must not be empty nor G zero.
// "1234567" with G = 3 and Pad has Fill = 2 and length 7 + 2 + 2, giving "001 234 567".
std::string Group(const std::string& S, std::size_t G, bool Pad) {
  const std::size_t Len = S.size();
  std::size_t Fill = Pad ? G - Len % G : 0;
  // A length that is already a multiple of G needs no fill.
  if (Fill == G) Fill = 0;
  std::string R(Len + (Len - 1) / G + Fill, '0');
  std::size_t Out = R.size();
  for (std::size_t I = 0; I < Len; ++I) {
    if (I > 0 && I % G == 0) R[--Out] = ' ';
    R[--Out] = S[Len - 1 - I];
  }
  return R;  // the Fill places left of the leading group stay "0"
}

}  // namespace

// Upper bound on the decimal digits of a Bits-bit integer, at times one too many: 4 bits give 2,
// which 15 needs but 8 does not. Too many bits give -1.
std::int32_t DecimalDigitsBound(std::uint32_t Bits) {
  if (Bits > TInteger::MaxBitSize) return -1;
  if (Bits == 0) return 0;
  // floor(Bits * log10(2)) + 1 in integers: log10(2) as a 64-bit binary fraction rounded up, so
  // the bound is never short; the writers check their positions all the same.
  constexpr std::uint64_t Log10Of2 = 0x4D104D427DE7FBCDull;  // ceil(log10(2) * 2^64)
  // The 96-bit product is formed from two 32-bit halves so that no step overflows 64 bits; Floor
  // is its part above 2^64.
  const std::uint64_t Hi = (Log10Of2 >> 32) * Bits;
  const std::uint64_t Lo = (Log10Of2 & 0xFFFFFFFFu) * Bits;
  const std::uint64_t Floor = (Hi + (Lo >> 32)) >> 32;
  return static_cast<std::int32_t>(Floor) + 1;
}

std::string IStr(const TInteger& A, std::uint8_t Base, std::uint8_t GroupSize, bool PadGroups, bool ShowSign) {
  if (Base != 2 && Base != 8 && Base != 10 && Base != 16) RaiseInvalidArg("IStr", "Base should be in [2,8,10,16]");
  std::string S;
  // Zero is handled here because Decimal's chunks need a non-zero value; with padding it fills one
  // whole group.
  if (A.IsZero()) {
    S = PadGroups ? std::string(GroupSize == 0 ? 1 : GroupSize, '0') : "0";
  } else {
    S = Base == 2 ? Binary(A) : Base == 8 ? Octal(A) : Base == 10 ? Decimal(A) : Hexadecimal(A);
    if (GroupSize > 0) S = Group(S, GroupSize, PadGroups);
  }
  // Added after grouping, so the sign takes no place in a digit group.
  if (ShowSign) S.insert(S.begin(), A.Negative() ? '-' : TextOptions().BlankForPlus ? ' ' : '+');
  return S;
}

std::string IStr(const TInteger& A, std::uint8_t Base, std::uint8_t GroupSize) {
  const HITTextOptions& O = TextOptions();
  return IStr(A, Base, GroupSize, O.ZeroPadGroups, O.ShowSign);
}

}  // namespace signature
