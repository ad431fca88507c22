// AES-256 (FIPS 197, Nk = 8, Nr = 14): table-driven rounds, the encryption key schedule and the
// decryption schedule of the equivalent inverse cipher.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace signature::aes {

// Fifteen round keys of four words each, in the order the rounds use them.
using RoundKeys = std::array<std::uint32_t, 60>;

// The FIPS 197 key expansion of a 32-byte key.
RoundKeys ExpandEncryptKey(std::span<const std::uint8_t, 32> Key);
// The same schedule reversed, with InvMixColumns applied to the round keys of rounds 1 to 13
// (FIPS 197 section 5.3.5).
RoundKeys ExpandDecryptKey(std::span<const std::uint8_t, 32> Key);

void EncryptBlock(const RoundKeys& K, const std::uint8_t* In, std::uint8_t* Out);
void DecryptBlock(const RoundKeys& K, const std::uint8_t* In, std::uint8_t* Out);

}  // namespace signature::aes
