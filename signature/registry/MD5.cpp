/*
 * Computes MD5 by running 64-byte blocks through four rounds that update a state of four 32-bit
 * words. The base class stages the input and calls EngineTransform for full blocks; EngineFinish
 * pads what is left, compresses one or two last blocks and writes the state out as 16 bytes.
 * EngineReset must load the starting words before the first block, so the constructor calls it,
 * and EngineFinish calls it again for the next message.
 */
#include "signature/registry/MD5.h"

#include <cstring>

namespace signature {
namespace {

// S must lie between 1 and 31, because a shift by 32 is undefined; the rounds use 4 to 23.
inline std::uint32_t Rotl(std::uint32_t V, int S) { return (V << S) | (V >> (32 - S)); }
inline std::uint32_t LoadLE(const std::uint8_t* P) {
  // Widening before the shift keeps a high top byte out of int's sign bit. Bytes 01 23 45 67 load
  // as 0x67452301 on a host of either byte order.
  return std::uint32_t{P[0]} | std::uint32_t{P[1]} << 8 | std::uint32_t{P[2]} << 16 | std::uint32_t{P[3]} << 24;
}
inline void StoreLE(std::uint8_t* P, std::uint32_t V) {
  P[0] = static_cast<std::uint8_t>(V);
  P[1] = static_cast<std::uint8_t>(V >> 8);
  P[2] = static_cast<std::uint8_t>(V >> 16);
  P[3] = static_cast<std::uint8_t>(V >> 24);
}

// One step routine per round function (RFC 1321, 3.4). F takes the form with one fewer
// operation, D ^ (B & (C ^ D)); G adds its two disjoint terms (B & D) and (C & ~D) separately, so
// the term that does not wait for B is computed while B is still being produced.
inline void FF(std::uint32_t& A, std::uint32_t B, std::uint32_t C, std::uint32_t D, std::uint32_t X, int S,
               std::uint32_t T) {
  // Where a bit of B is 1 this picks C, since D ^ (C ^ D) = C; where it is 0 it picks D.
  A = B + Rotl(A + (D ^ (B & (C ^ D))) + X + T, S);
}
inline void GG(std::uint32_t& A, std::uint32_t B, std::uint32_t C, std::uint32_t D, std::uint32_t X, int S,
               std::uint32_t T) {
  A += X + T + (~D & C);
  A = B + Rotl(A + (D & B), S);
}
inline void HH(std::uint32_t& A, std::uint32_t B, std::uint32_t C, std::uint32_t D, std::uint32_t X, int S,
               std::uint32_t T) {
  A = B + Rotl(A + (B ^ C ^ D) + X + T, S);
}
inline void II(std::uint32_t& A, std::uint32_t B, std::uint32_t C, std::uint32_t D, std::uint32_t X, int S,
               std::uint32_t T) {
  A = B + Rotl(A + (C ^ (B | ~D)) + X + T, S);
}

}  // namespace

TMD5::TMD5() : TBlockMessageDigest(64) { TMD5::EngineReset(); }

void TMD5::EngineReset() {
  TBlockMessageDigest::EngineReset();
  A_ = 0x67452301;
  B_ = 0xEFCDAB89;
  C_ = 0x98BADCFE;
  D_ = 0x10325476;
  LastDigestLength_ = 0;
}

// RFC 1321, 3.4: four rounds of sixteen steps, straight-line, with the sine-derived constants.
void TMD5::EngineTransform(const std::uint8_t* Block) {
  std::uint32_t X[16];
  for (int I = 0; I < 16; ++I) X[I] = LoadLE(Block + 4 * I);
  std::uint32_t A = A_, B = B_, C = C_, D = D_;

  // A step overwrites its first argument, and the names rotate so that the next step takes the
  // fresh value as its B; after four steps they are back in place.
  FF(A, B, C, D, X[0], 7, 0xd76aa478);   FF(D, A, B, C, X[1], 12, 0xe8c7b756);
  FF(C, D, A, B, X[2], 17, 0x242070db);  FF(B, C, D, A, X[3], 22, 0xc1bdceee);
  FF(A, B, C, D, X[4], 7, 0xf57c0faf);   FF(D, A, B, C, X[5], 12, 0x4787c62a);
  FF(C, D, A, B, X[6], 17, 0xa8304613);  FF(B, C, D, A, X[7], 22, 0xfd469501);
  FF(A, B, C, D, X[8], 7, 0x698098d8);   FF(D, A, B, C, X[9], 12, 0x8b44f7af);
  FF(C, D, A, B, X[10], 17, 0xffff5bb1); FF(B, C, D, A, X[11], 22, 0x895cd7be);
  FF(A, B, C, D, X[12], 7, 0x6b901122);  FF(D, A, B, C, X[13], 12, 0xfd987193);
  FF(C, D, A, B, X[14], 17, 0xa679438e); FF(B, C, D, A, X[15], 22, 0x49b40821);

  // Step i of this round, counted from 0, reads word (5i + 1) mod 16, so 1, 6, 11, 0; the next two
  // rounds use (3i + 5) mod 16 and 7i mod 16.
  GG(A, B, C, D, X[1], 5, 0xf61e2562);   GG(D, A, B, C, X[6], 9, 0xc040b340);
  GG(C, D, A, B, X[11], 14, 0x265e5a51); GG(B, C, D, A, X[0], 20, 0xe9b6c7aa);
  GG(A, B, C, D, X[5], 5, 0xd62f105d);   GG(D, A, B, C, X[10], 9, 0x02441453);
  GG(C, D, A, B, X[15], 14, 0xd8a1e681); GG(B, C, D, A, X[4], 20, 0xe7d3fbc8);
  GG(A, B, C, D, X[9], 5, 0x21e1cde6);   GG(D, A, B, C, X[14], 9, 0xc33707d6);
  GG(C, D, A, B, X[3], 14, 0xf4d50d87);  GG(B, C, D, A, X[8], 20, 0x455a14ed);
  GG(A, B, C, D, X[13], 5, 0xa9e3e905);  GG(D, A, B, C, X[2], 9, 0xfcefa3f8);
  GG(C, D, A, B, X[7], 14, 0x676f02d9);  GG(B, C, D, A, X[12], 20, 0x8d2a4c8a);

  HH(A, B, C, D, X[5], 4, 0xfffa3942);   HH(D, A, B, C, X[8], 11, 0x8771f681);
  HH(C, D, A, B, X[11], 16, 0x6d9d6122); HH(B, C, D, A, X[14], 23, 0xfde5380c);
  HH(A, B, C, D, X[1], 4, 0xa4beea44);   HH(D, A, B, C, X[4], 11, 0x4bdecfa9);
  HH(C, D, A, B, X[7], 16, 0xf6bb4b60);  HH(B, C, D, A, X[10], 23, 0xbebfbc70);
  HH(A, B, C, D, X[13], 4, 0x289b7ec6);  HH(D, A, B, C, X[0], 11, 0xeaa127fa);
  HH(C, D, A, B, X[3], 16, 0xd4ef3085);  HH(B, C, D, A, X[6], 23, 0x04881d05);
  HH(A, B, C, D, X[9], 4, 0xd9d4d039);   HH(D, A, B, C, X[12], 11, 0xe6db99e5);
  HH(C, D, A, B, X[15], 16, 0x1fa27cf8); HH(B, C, D, A, X[2], 23, 0xc4ac5665);

  II(A, B, C, D, X[0], 6, 0xf4292244);   II(D, A, B, C, X[7], 10, 0x432aff97);
  II(C, D, A, B, X[14], 15, 0xab9423a7); II(B, C, D, A, X[5], 21, 0xfc93a039);
  II(A, B, C, D, X[12], 6, 0x655b59c3);  II(D, A, B, C, X[3], 10, 0x8f0ccc92);
  II(C, D, A, B, X[10], 15, 0xffeff47d); II(B, C, D, A, X[1], 21, 0x85845dd1);
  II(A, B, C, D, X[8], 6, 0x6fa87e4f);   II(D, A, B, C, X[15], 10, 0xfe2ce6e0);
  II(C, D, A, B, X[6], 15, 0xa3014314);  II(B, C, D, A, X[13], 21, 0x4e0811a1);
  II(A, B, C, D, X[4], 6, 0xf7537e82);   II(D, A, B, C, X[11], 10, 0xbd3af235);
  II(C, D, A, B, X[2], 15, 0x2ad7d2bb);  II(B, C, D, A, X[9], 21, 0xeb86d391);

  // The incoming state is added back here, which is why the rounds worked on copies; the sums wrap
  // modulo 2^32.
  A_ += A;
  B_ += B;
  C_ += C;
  D_ += D;
}

// RFC 1321, 3.1-3.2: append 0x80, zeros up to 56 bytes modulo 64, then the bit count, low word first.
TDigest TMD5::EngineFinish(std::span<const std::uint8_t> Block, std::int32_t Count) {
  const std::int64_t Bits = BitCount();
  auto Used = static_cast<std::size_t>(Count);
  std::memcpy(Finish_.data(), Block.data(), Used);
  // Count is at most 63, because EngineUpdate compresses a block as soon as it is full, so the
  // marker byte fits.
  Finish_[Used++] = 0x80;
  // The length needs the last 8 bytes. With 55 bytes left, Used is 56 and one block is enough;
  // with 56 it is 57, so this block is filled with zeros and the length goes into a second one.
  if (Used > 56) {
    std::memset(Finish_.data() + Used, 0, 64 - Used);
    EngineTransform(Finish_.data());
    Used = 0;
  }
  std::memset(Finish_.data() + Used, 0, 56 - Used);
  // A 3-byte message gives Bits = 24, so byte 56 becomes 0x18 and the other seven are 0.
  StoreLE(Finish_.data() + 56, static_cast<std::uint32_t>(Bits));
  StoreLE(Finish_.data() + 60, static_cast<std::uint32_t>(static_cast<std::uint64_t>(Bits) >> 32));
  EngineTransform(Finish_.data());

  TDigest Digest(16);
  StoreLE(Digest.data(), A_);
  StoreLE(Digest.data() + 4, B_);
  StoreLE(Digest.data() + 8, C_);
  StoreLE(Digest.data() + 12, D_);
  EngineReset();
  // The reset zeroes this field, so it is set afterwards; EngineDigestInto reads it to know how
  // much to copy.
  LastDigestLength_ = 16;
  return Digest;
}

}  // namespace signature
