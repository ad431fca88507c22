// DES per FIPS 46-3. The eight S-boxes are merged with the P permutation into eight 64-entry word
// tables at compile time, so a round is eight table lookups; the initial and final permutations are
// the usual swap-and-mask sequence on the two halves.
#include "signature/cipher/DesCore.h"

#include <bit>

#include "signature/cipher/ByteOrder.h"

namespace signature::des {

namespace {

using std::uint32_t;
using std::uint8_t;

// FIPS 46-3 S-boxes S1..S8, each four rows of sixteen.
constexpr uint8_t kSBox[8][64] = {
    {14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7, 0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11,
     9, 5, 3, 8, 4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0, 15, 12, 8, 2, 4, 9, 1, 7,
     5, 11, 3, 14, 10, 0, 6, 13},
    {15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10, 3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10,
     6, 9, 11, 5, 0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15, 13, 8, 10, 1, 3, 15, 4, 2,
     11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8, 13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14,
     12, 11, 15, 1, 13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7, 1, 10, 13, 0, 6, 9, 8, 7,
     4, 15, 14, 3, 11, 5, 2, 12},
    {7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15, 13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12,
     1, 10, 14, 9, 10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4, 3, 15, 0, 6, 10, 1, 13, 8,
     9, 4, 5, 11, 12, 7, 2, 14},
    {2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9, 14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10,
     3, 9, 8, 6, 4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14, 11, 8, 12, 7, 1, 14, 2, 13,
     6, 15, 0, 9, 10, 4, 5, 3},
    {12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11, 10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14,
     0, 11, 3, 8, 9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6, 4, 3, 2, 12, 9, 5, 15, 10,
     11, 14, 1, 7, 6, 0, 8, 13},
    {4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1, 13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12,
     2, 15, 8, 6, 1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2, 6, 11, 13, 8, 1, 4, 10, 7,
     9, 5, 0, 15, 14, 2, 3, 12},
    {13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11,
     0, 14, 9, 2, 7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8, 2, 1, 14, 7, 4, 10, 8, 13,
     15, 12, 9, 0, 3, 5, 6, 11},
};

// P: output bit i (1-based, most significant first) is input bit kP[i - 1].
constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10,
                            2, 8, 24, 14, 32, 27, 3, 9, 19, 13, 30, 6, 22, 11, 4, 25};

// PC-1 (C half, then D half) and PC-2, 1-based bit numbers of the key and of C||D.
constexpr uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18, 10, 2, 59, 51, 43,
                              35, 27, 19, 11, 3, 60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7, 62, 54,
                              46, 38, 30, 22, 14, 6, 61, 53, 45, 37, 29, 21, 13, 5, 28, 20, 12, 4};
constexpr uint8_t kPC2[48] = {14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10, 23, 19, 12, 4,
                              26, 8, 16, 7, 27, 20, 13, 2, 41, 52, 31, 37, 47, 55, 30, 40,
                              51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

using SpTable = std::array<std::array<uint32_t, 64>, 8>;

// SP[i][v]: S-box i applied to the 6-bit group v (row from its outer bits, column from the inner
// four), its four output bits placed at bits 4i+1..4i+4, then permuted by P.
constexpr SpTable MakeSp() {
  SpTable Sp{};
  for (int Box = 0; Box < 8; ++Box) {
    for (int V = 0; V < 64; ++V) {
      const int Row = ((V >> 4) & 2) | (V & 1);
      const int Col = (V >> 1) & 15;
      const uint32_t S = static_cast<uint32_t>(kSBox[Box][Row * 16 + Col]) << (28 - 4 * Box);
      uint32_t Out = 0;
      for (int Bit = 0; Bit < 32; ++Bit)
        if (S & (0x80000000u >> (kP[Bit] - 1))) Out |= 0x80000000u >> Bit;
      Sp[Box][V] = Out;
    }
  }
  return Sp;
}

constexpr SpTable kSp = MakeSp();

// Exchanges the bits selected by Mask in A >> Shift with those of B.
inline void SwapMove(uint32_t& A, uint32_t& B, int Shift, uint32_t Mask) {
  const uint32_t T = ((A >> Shift) ^ B) & Mask;
  B ^= T;
  A ^= T << Shift;
}

// The round function f(R, K) with R's expansion taken as two rotations (see Subkeys).
inline uint32_t F(uint32_t R, uint32_t K0, uint32_t K1) {
  const uint32_t A = std::rotr(R, 3) ^ K0;
  const uint32_t B = std::rotl(R, 1) ^ K1;
  return kSp[0][(A >> 24) & 63] ^ kSp[2][(A >> 16) & 63] ^ kSp[4][(A >> 8) & 63] ^ kSp[6][A & 63] ^
         kSp[1][(B >> 24) & 63] ^ kSp[3][(B >> 16) & 63] ^ kSp[5][(B >> 8) & 63] ^ kSp[7][B & 63];
}

}  // namespace

Subkeys KeySchedule(std::span<const std::uint8_t, 8> Key) {
  auto KeyBit = [&](int N) { return (Key[(N - 1) / 8] >> (7 - (N - 1) % 8)) & 1; };
  uint32_t C = 0, D = 0;  // 28-bit halves, first bit most significant
  for (int i = 0; i < 28; ++i) {
    C = (C << 1) | KeyBit(kPC1[i]);
    D = (D << 1) | KeyBit(kPC1[28 + i]);
  }
  Subkeys K{};
  for (int Round = 0; Round < 16; ++Round) {
    for (int s = 0; s < kShifts[Round]; ++s) {
      C = ((C << 1) | (C >> 27)) & 0x0FFFFFFF;
      D = ((D << 1) | (D >> 27)) & 0x0FFFFFFF;
    }
    const std::uint64_t CD = (std::uint64_t{C} << 28) | D;
    uint32_t Groups[8] = {};
    for (int i = 0; i < 48; ++i)
      Groups[i / 6] = (Groups[i / 6] << 1) | static_cast<uint32_t>((CD >> (56 - kPC2[i])) & 1);
    K[2 * Round] = (Groups[0] << 24) | (Groups[2] << 16) | (Groups[4] << 8) | Groups[6];
    K[2 * Round + 1] = (Groups[1] << 24) | (Groups[3] << 16) | (Groups[5] << 8) | Groups[7];
  }
  return K;
}

void CryptBlock(const Subkeys& K, bool Decrypt, const std::uint8_t* In, std::uint8_t* Out) {
  uint32_t L = LoadBE32(In), R = LoadBE32(In + 4);
  // Initial permutation (FIPS 46-3 IP) as five swap-and-mask steps.
  SwapMove(L, R, 4, 0x0F0F0F0F);
  SwapMove(L, R, 16, 0x0000FFFF);
  SwapMove(R, L, 2, 0x33333333);
  SwapMove(R, L, 8, 0x00FF00FF);
  SwapMove(L, R, 1, 0x55555555);
  for (int Round = 0; Round < 16; ++Round) {
    const int k = 2 * (Decrypt ? 15 - Round : Round);
    const uint32_t T = L ^ F(R, K[k], K[k + 1]);
    L = R;
    R = T;
  }
  // Undo the last exchange of halves, then the final permutation IP^-1.
  std::swap(L, R);
  SwapMove(L, R, 1, 0x55555555);
  SwapMove(R, L, 8, 0x00FF00FF);
  SwapMove(R, L, 2, 0x33333333);
  SwapMove(L, R, 16, 0x0000FFFF);
  SwapMove(L, R, 4, 0x0F0F0F0F);
  StoreBE32(L, Out);
  StoreBE32(R, Out + 4);
}

}  // namespace signature::des
