// The operating system's secure random source, for key material: CryptGenRandom on Windows,
// getrandom elsewhere.
#pragma once

#include <cstdint>
#include <span>

namespace signature {

// Fills Buffer with random bytes from the operating system; raises ECryptix when the source fails.
void SecureRandomBytes(std::span<std::uint8_t> Buffer);

}  // namespace signature
