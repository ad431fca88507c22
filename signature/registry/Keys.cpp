/*
 * Copies encoded key bytes into TKey after a bounds check, hands them out as copies, and has
 * TKeyPair own and release its two keys.
 */
#include "signature/registry/Keys.h"

#include "signature/registry/CryptixError.h"

namespace signature {

TKey::TKey(std::string Algorithm, std::span<const std::uint8_t> Buffer, std::size_t Offset, std::size_t Len)
    : Algorithm_(std::move(Algorithm)) {
  // Subtracting avoids wraparound in Offset + Len, and the Offset test before it keeps the
  // subtraction from underflowing; the INT32_MAX limit lets Length_ hold the size.
  if (Offset > Buffer.size() || Len > Buffer.size() - Offset || Len > INT32_MAX)
    throw ECryptix("key bytes out of bounds");
  Encoded_.assign(Buffer.begin() + static_cast<std::ptrdiff_t>(Offset),
                  Buffer.begin() + static_cast<std::ptrdiff_t>(Offset + Len));
  Length_ = static_cast<std::int32_t>(Len);
}

std::optional<std::vector<std::uint8_t>> TKey::GetEncoded() const {
  // A default-constructed key also ends here, as Length_ starts at 0.
  if (Length_ == 0) return std::nullopt;
  return Encoded_;
}

TKeyPair::TKeyPair(std::unique_ptr<TPublicKey> PublicKey, std::unique_ptr<TPrivateKey> PrivateKey)
    : Private_(std::move(PrivateKey)), Public_(std::move(PublicKey)) {}

// The private key goes first, then the public one.
TKeyPair::~TKeyPair() {
  Private_.reset();
  Public_.reset();
}

}  // namespace signature
