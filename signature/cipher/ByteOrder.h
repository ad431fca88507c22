// Big-endian 32-bit loads and stores for the block ciphers, which read their blocks as words.
#pragma once

#include <cstdint>

namespace signature {

inline std::uint32_t LoadBE32(const std::uint8_t* P) {
  return (std::uint32_t{P[0]} << 24) | (std::uint32_t{P[1]} << 16) | (std::uint32_t{P[2]} << 8) | P[3];
}

inline void StoreBE32(std::uint32_t V, std::uint8_t* P) {
  P[0] = static_cast<std::uint8_t>(V >> 24);
  P[1] = static_cast<std::uint8_t>(V >> 16);
  P[2] = static_cast<std::uint8_t>(V >> 8);
  P[3] = static_cast<std::uint8_t>(V);
}

}  // namespace signature
