/*
 * Cuts a stream of byte ranges into fixed-size blocks for a concrete digest and finds digest
 * classes by name. EngineUpdate counts the bytes, fills Buffer_ and calls EngineTransform when it
 * is full; EngineDigest and DigestOf pass the remainder to EngineFinish. A concrete EngineFinish
 * has to reset the object and then set LastDigestLength_, since nothing here does so and
 * EngineDigestInto relies on it.
 */
#include "signature/registry/MessageDigest.h"

#include <algorithm>
#include <cstring>

#include "signature/registry/AlgorithmRegistry.h"
#include "signature/registry/CryptixError.h"

namespace signature {
namespace {
// Times 8 this is 2^62 - 8, so BitCount fits in a signed 64-bit integer.
constexpr std::int64_t kMaxInputBytes = (std::int64_t{1} << 59) - 1;

void CheckRange(std::size_t Size, std::size_t Offset, std::size_t Len) {
  if (Offset > Size || Len > Size - Offset) throw ECryptix("buffer range out of bounds");
}
}  // namespace

std::int32_t TMessageDigestSpi::EngineDigestInto(std::span<std::uint8_t> Buf, std::size_t Offset, std::size_t Len) {
  TDigest D = EngineDigest();
  // The length is known only once EngineDigest has set it, so the digest is finished before the
  // room is checked.
  const auto Need = static_cast<std::size_t>(LastDigestLength_);
  // The room is Len - Offset, as callers have always passed it; the copy must also stay inside Buf.
  if (Len < Offset || Len - Offset < Need || Offset > Buf.size() || Buf.size() - Offset < Need)
    throw ECryptix("insufficient space for buf");
  std::copy_n(D.begin(), Need, Buf.begin() + static_cast<std::ptrdiff_t>(Offset));
  return LastDigestLength_;
}

std::unique_ptr<TMessageDigest> TMessageDigest::GetInstance(std::string_view Algorithm, std::string_view Provider) {
  std::string Key(Provider);
  Key += Algorithm;
  TMessageDigestClass Class = FindMessageDigestClass(Key);
  return Class ? Class->Create() : nullptr;
}

std::string TMessageDigest::GetProvider() { return std::string(kProviderName); }

void TMessageDigest::Update(std::span<const std::uint8_t> Buf, std::size_t Offset, std::size_t Len) {
  EngineUpdate(Buf, Offset, Len);
}

TBlockMessageDigest::TBlockMessageDigest(std::int32_t BlockSize)
    : Buffer_(static_cast<std::size_t>(BlockSize), 0), BlockSize_(BlockSize) {}

void TBlockMessageDigest::EngineUpdateByte(std::uint8_t B) { EngineUpdate(std::span(&B, 1), 0, 1); }

void TBlockMessageDigest::EngineUpdate(std::span<const std::uint8_t> Buf, std::size_t Offset, std::size_t Len) {
  CheckRange(Buf.size(), Offset, Len);
  // The count saturates just past the limit, so no sequence of calls can overflow it.
  const auto Add = static_cast<std::int64_t>(std::min<std::uint64_t>(Len, kMaxInputBytes + 1));
  // Once past the limit the count stays there, so later updates raise too until EngineReset clears
  // it.
  ByteCount_ = std::min(ByteCount_ + Add, kMaxInputBytes + 1);
  if (ByteCount_ > kMaxInputBytes) throw ECryptix(AlgorithmName() + ": Maximum input length exceeded");
  const std::uint8_t* In = Buf.data() + Offset;
  std::size_t Room = static_cast<std::size_t>(BlockSize_ - Buffered_);
  // With 64-byte blocks, 10 bytes buffered and Len 130, this takes 54 and 64 bytes and leaves 12.
  // Using >= means a full block never waits in Buffer_, so EngineFinish has room to pad.
  while (Len >= Room) {
    std::memcpy(Buffer_.data() + Buffered_, In, Room);
    EngineTransform(Buffer_.data());
    In += Room;
    Len -= Room;
    Buffered_ = 0;
    Room = static_cast<std::size_t>(BlockSize_);
  }
  // An empty span may carry a null pointer, which memcpy must not get even for length 0.
  if (Len > 0) std::memcpy(Buffer_.data() + Buffered_, In, Len);
  Buffered_ += static_cast<std::int32_t>(Len);
}

TDigest TBlockMessageDigest::EngineDigest() { return EngineFinish(Buffer_, Buffered_); }

void TBlockMessageDigest::EngineReset() {
  Buffered_ = 0;
  ByteCount_ = 0;
}

TDigest TBlockMessageDigest::DigestOf(std::span<const std::uint8_t> Buf) {
  EngineUpdate(Buf, 0, Buf.size());
  return EngineFinish(Buffer_, Buffered_);
}

}  // namespace signature
