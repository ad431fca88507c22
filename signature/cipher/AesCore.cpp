// AES per FIPS 197. The S-box and the four round tables of each direction are computed at compile
// time from the field arithmetic of GF(2^8) with the polynomial x^8 + x^4 + x^3 + x + 1.
#include "signature/cipher/AesCore.h"

#include <bit>

#include "signature/cipher/ByteOrder.h"

namespace signature::aes {

namespace {

using std::uint32_t;
using std::uint8_t;

constexpr uint8_t XTime(uint8_t A) { return static_cast<uint8_t>((A << 1) ^ ((A & 0x80) ? 0x1B : 0)); }

constexpr uint8_t Mul(uint8_t A, uint8_t B) {
  uint8_t P = 0;
  while (B) {
    if (B & 1) P ^= A;
    A = XTime(A);
    B >>= 1;
  }
  return P;
}

struct Tables {
  uint8_t S[256]{};
  uint8_t Si[256]{};
  uint32_t Te[4][256]{};
  uint32_t Td[4][256]{};
};

constexpr Tables MakeTables() {
  Tables T{};
  // Powers of the generator 3 and their logarithms give each multiplicative inverse in one step.
  uint8_t Exp[255]{}, Log[256]{};
  uint8_t G = 1;
  for (int i = 0; i < 255; ++i) {
    Exp[i] = G;
    Log[G] = static_cast<uint8_t>(i);
    G = Mul(G, 3);
  }
  for (int X = 0; X < 256; ++X) {
    // Multiplicative inverse (0 for 0), then the affine transformation of FIPS 197 5.1.1.
    const uint8_t Inv = X == 0 ? 0 : Exp[(255 - Log[X]) % 255];
    uint8_t S = Inv;
    for (int r = 1; r <= 4; ++r) S ^= static_cast<uint8_t>((Inv << r) | (Inv >> (8 - r)));
    S ^= 0x63;
    T.S[X] = S;
    T.Si[S] = static_cast<uint8_t>(X);
  }
  for (int X = 0; X < 256; ++X) {
    const uint8_t S = T.S[X], Si = T.Si[X];
    const uint32_t E = (uint32_t{Mul(S, 2)} << 24) | (uint32_t{S} << 16) | (uint32_t{S} << 8) | Mul(S, 3);
    const uint32_t D = (uint32_t{Mul(Si, 14)} << 24) | (uint32_t{Mul(Si, 9)} << 16) |
                       (uint32_t{Mul(Si, 13)} << 8) | Mul(Si, 11);
    for (int i = 0; i < 4; ++i) {
      T.Te[i][X] = std::rotr(E, 8 * i);
      T.Td[i][X] = std::rotr(D, 8 * i);
    }
  }
  return T;
}

constexpr Tables kT = MakeTables();

uint32_t SubWord(uint32_t W) {
  return (uint32_t{kT.S[W >> 24]} << 24) | (uint32_t{kT.S[(W >> 16) & 255]} << 16) |
         (uint32_t{kT.S[(W >> 8) & 255]} << 8) | kT.S[W & 255];
}

constexpr int kRounds = 14;

// One full round on the state words S0..S3 with the round tables Tab. ShiftRows picks each byte
// row's source column: forward (c + r) for encryption, backward (c - r) for decryption.
template <bool Inverse>
inline void Round(const uint32_t (&Tab)[4][256], uint32_t S0, uint32_t S1, uint32_t S2, uint32_t S3,
                  const uint32_t* K, uint32_t& T0, uint32_t& T1, uint32_t& T2, uint32_t& T3) {
  if constexpr (Inverse) {
    T0 = Tab[0][S0 >> 24] ^ Tab[1][(S3 >> 16) & 255] ^ Tab[2][(S2 >> 8) & 255] ^ Tab[3][S1 & 255] ^ K[0];
    T1 = Tab[0][S1 >> 24] ^ Tab[1][(S0 >> 16) & 255] ^ Tab[2][(S3 >> 8) & 255] ^ Tab[3][S2 & 255] ^ K[1];
    T2 = Tab[0][S2 >> 24] ^ Tab[1][(S1 >> 16) & 255] ^ Tab[2][(S0 >> 8) & 255] ^ Tab[3][S3 & 255] ^ K[2];
    T3 = Tab[0][S3 >> 24] ^ Tab[1][(S2 >> 16) & 255] ^ Tab[2][(S1 >> 8) & 255] ^ Tab[3][S0 & 255] ^ K[3];
  } else {
    T0 = Tab[0][S0 >> 24] ^ Tab[1][(S1 >> 16) & 255] ^ Tab[2][(S2 >> 8) & 255] ^ Tab[3][S3 & 255] ^ K[0];
    T1 = Tab[0][S1 >> 24] ^ Tab[1][(S2 >> 16) & 255] ^ Tab[2][(S3 >> 8) & 255] ^ Tab[3][S0 & 255] ^ K[1];
    T2 = Tab[0][S2 >> 24] ^ Tab[1][(S3 >> 16) & 255] ^ Tab[2][(S0 >> 8) & 255] ^ Tab[3][S1 & 255] ^ K[2];
    T3 = Tab[0][S3 >> 24] ^ Tab[1][(S0 >> 16) & 255] ^ Tab[2][(S1 >> 8) & 255] ^ Tab[3][S2 & 255] ^ K[3];
  }
}

// The last round has no MixColumns: S-box bytes of the shifted rows only.
inline uint32_t LastColumn(const uint8_t* Box, uint32_t A, uint32_t B, uint32_t C, uint32_t D, uint32_t K) {
  return ((uint32_t{Box[A >> 24]} << 24) | (uint32_t{Box[(B >> 16) & 255]} << 16) |
          (uint32_t{Box[(C >> 8) & 255]} << 8) | Box[D & 255]) ^
         K;
}

template <bool Inverse>
void CryptBlock(const RoundKeys& K, const uint8_t* In, uint8_t* Out) {
  const auto& Tab = Inverse ? kT.Td : kT.Te;
  uint32_t S0 = LoadBE32(In) ^ K[0], S1 = LoadBE32(In + 4) ^ K[1], S2 = LoadBE32(In + 8) ^ K[2],
           S3 = LoadBE32(In + 12) ^ K[3];
  uint32_t T0, T1, T2, T3;
  // Thirteen full rounds, two per pass; the state ends in T after round 13.
  for (int r = 1; r < kRounds - 1; r += 2) {
    Round<Inverse>(Tab, S0, S1, S2, S3, &K[4 * r], T0, T1, T2, T3);
    Round<Inverse>(Tab, T0, T1, T2, T3, &K[4 * (r + 1)], S0, S1, S2, S3);
  }
  Round<Inverse>(Tab, S0, S1, S2, S3, &K[4 * (kRounds - 1)], T0, T1, T2, T3);
  const uint32_t* L = &K[4 * kRounds];
  if constexpr (Inverse) {
    StoreBE32(LastColumn(kT.Si, T0, T3, T2, T1, L[0]), Out);
    StoreBE32(LastColumn(kT.Si, T1, T0, T3, T2, L[1]), Out + 4);
    StoreBE32(LastColumn(kT.Si, T2, T1, T0, T3, L[2]), Out + 8);
    StoreBE32(LastColumn(kT.Si, T3, T2, T1, T0, L[3]), Out + 12);
  } else {
    StoreBE32(LastColumn(kT.S, T0, T1, T2, T3, L[0]), Out);
    StoreBE32(LastColumn(kT.S, T1, T2, T3, T0, L[1]), Out + 4);
    StoreBE32(LastColumn(kT.S, T2, T3, T0, T1, L[2]), Out + 8);
    StoreBE32(LastColumn(kT.S, T3, T0, T1, T2, L[3]), Out + 12);
  }
}

}  // namespace

RoundKeys ExpandEncryptKey(std::span<const std::uint8_t, 32> Key) {
  RoundKeys W{};
  for (int i = 0; i < 8; ++i) W[i] = LoadBE32(Key.data() + 4 * i);
  uint8_t Rcon = 1;
  for (int i = 8; i < 60; ++i) {
    uint32_t T = W[i - 1];
    if (i % 8 == 0) {
      T = SubWord(std::rotl(T, 8)) ^ (uint32_t{Rcon} << 24);
      Rcon = XTime(Rcon);
    } else if (i % 8 == 4) {
      T = SubWord(T);
    }
    W[i] = W[i - 8] ^ T;
  }
  return W;
}

RoundKeys ExpandDecryptKey(std::span<const std::uint8_t, 32> Key) {
  const RoundKeys E = ExpandEncryptKey(Key);
  RoundKeys D{};
  for (int r = 0; r <= kRounds; ++r) {
    for (int c = 0; c < 4; ++c) {
      const uint32_t W = E[4 * (kRounds - r) + c];
      // InvMixColumns of a round-key word: Td applies InvSubBytes, so substitute first.
      D[4 * r + c] = (r == 0 || r == kRounds)
                         ? W
                         : kT.Td[0][kT.S[W >> 24]] ^ kT.Td[1][kT.S[(W >> 16) & 255]] ^
                               kT.Td[2][kT.S[(W >> 8) & 255]] ^ kT.Td[3][kT.S[W & 255]];
    }
  }
  return D;
}

void EncryptBlock(const RoundKeys& K, const std::uint8_t* In, std::uint8_t* Out) { CryptBlock<false>(K, In, Out); }
void DecryptBlock(const RoundKeys& K, const std::uint8_t* In, std::uint8_t* Out) { CryptBlock<true>(K, In, Out); }

}  // namespace signature::aes
