// Message-digest family of the cipher library: the service layer TMessageDigestSpi, the public
// TMessageDigest with GetInstance, and TBlockMessageDigest, which stages input in fixed-size blocks
// and counts the bytes fed in 64 bits. Every digest returned is a new block owned by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace signature {

using TDigest = std::vector<std::uint8_t>;

class TMessageDigestSpi {
 public:
  virtual ~TMessageDigestSpi() = default;

  // Digest length in bytes; 0 unless a class overrides it.
  virtual std::int32_t EngineGetDigestLength() const { return 0; }
  virtual void EngineUpdateByte(std::uint8_t B) = 0;
  // Feeds Buf[Offset, Offset + Len); the range must lie inside Buf.
  virtual void EngineUpdate(std::span<const std::uint8_t> Buf, std::size_t Offset, std::size_t Len) = 0;
  // Finishes and returns the digest; the object is back in its initial state.
  virtual TDigest EngineDigest() = 0;
  // Finishes into Buf at Offset and returns the bytes written. Raises "insufficient space for buf"
  // when Len - Offset is below the digest length or the digest would not fit inside Buf; the digest
  // is lost either way and the object stays reset.
  std::int32_t EngineDigestInto(std::span<std::uint8_t> Buf, std::size_t Offset, std::size_t Len);
  virtual void EngineReset() = 0;
  // The algorithm name of the instance's class (the class-level name is the static GetAlgorithm).
  virtual std::string AlgorithmName() const = 0;

 protected:
  std::int32_t LastDigestLength_ = 0;  // bytes of the most recent digest, 0 after a reset
};

class TMessageDigest : public TMessageDigestSpi {
 public:
  // A new instance of the class registered under Provider + Algorithm, or nullptr.
  static std::unique_ptr<TMessageDigest> GetInstance(std::string_view Algorithm, std::string_view Provider);
  static std::string GetProvider();

  // Feeds and finishes; input fed earlier is part of the result.
  virtual TDigest DigestOf(std::span<const std::uint8_t> Buf) = 0;

  // Feeds Buf[Offset, Offset + Len). A span always names a buffer, empty or not, so there is no
  // absent buffer to refuse; a range outside Buf raises.
  void Update(std::span<const std::uint8_t> Buf, std::size_t Offset, std::size_t Len);
  void Update(std::span<const std::uint8_t> Buf) { Update(Buf, 0, Buf.size()); }
  void UpdateByte(std::uint8_t B) { EngineUpdateByte(B); }
  TDigest Digest() { return EngineDigest(); }
  void Reset() { EngineReset(); }
  std::int32_t GetDigestLength() const { return EngineGetDigestLength(); }
};

class TBlockMessageDigest : public TMessageDigest {
 public:
  void EngineUpdateByte(std::uint8_t B) override;
  // Raises "<name>: Maximum input length exceeded" once more than 2^59 - 1 bytes were fed.
  void EngineUpdate(std::span<const std::uint8_t> Buf, std::size_t Offset, std::size_t Len) override;
  TDigest EngineDigest() override;
  void EngineReset() override;
  TDigest DigestOf(std::span<const std::uint8_t> Buf) override;

  // Bytes fed since the last reset, times 8.
  std::int64_t BitCount() const { return ByteCount_ * 8; }
  // The block size in bytes, fixed by the concrete class when it constructs its base (a virtual
  // call cannot reach the concrete class while the block buffer is being made).
  std::int32_t EngineGetBlockSize() const { return BlockSize_; }

 protected:
  explicit TBlockMessageDigest(std::int32_t BlockSize);

  // Pads the final partial block (the first Count bytes of Block) and returns the digest.
  virtual TDigest EngineFinish(std::span<const std::uint8_t> Block, std::int32_t Count) = 0;
  // Compresses one full block of BlockSize bytes.
  virtual void EngineTransform(const std::uint8_t* Block) = 0;

  std::int32_t Buffered() const { return Buffered_; }

 private:
  std::vector<std::uint8_t> Buffer_;
  std::int32_t Buffered_ = 0;
  std::int64_t ByteCount_ = 0;
  const std::int32_t BlockSize_;
};

}  // namespace signature
