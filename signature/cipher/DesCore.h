// The DES block transformation and key schedule (FIPS 46-3), on two 32-bit halves with merged
// S-box/P tables, for the DES and triple-DES ciphers.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace signature::des {

// The 16 round subkeys, two words per round: the 6-bit groups 1, 3, 5, 7 of the 48-bit FIPS subkey
// in the low six bits of the bytes of the first word, groups 2, 4, 6, 8 in those of the second.
using Subkeys = std::array<std::uint32_t, 32>;

// The key schedule of an 8-byte key (PC-1, left rotations, PC-2); the parity bits are ignored.
Subkeys KeySchedule(std::span<const std::uint8_t, 8> Key);

// Transforms one 8-byte block: encryption, or decryption (subkeys in reverse order).
void CryptBlock(const Subkeys& K, bool Decrypt, const std::uint8_t* In, std::uint8_t* Out);

}  // namespace signature::des
