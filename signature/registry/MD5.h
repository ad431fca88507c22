// TMD5: the MD5 message digest of RFC 1321 on the block digest base (64-byte blocks, 16-byte digest).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "signature/registry/MessageDigest.h"

namespace signature {

class TMD5 final : public TBlockMessageDigest {
 public:
  TMD5();

  static std::string GetAlgorithm() { return "MD5"; }
  std::string AlgorithmName() const override { return GetAlgorithm(); }
  std::int32_t EngineGetDigestLength() const override { return 16; }
  void EngineReset() override;

 protected:
  TDigest EngineFinish(std::span<const std::uint8_t> Block, std::int32_t Count) override;
  void EngineTransform(const std::uint8_t* Block) override;

 private:
  std::uint32_t A_ = 0, B_ = 0, C_ = 0, D_ = 0;
  std::array<std::uint8_t, 64> Finish_{};
};

}  // namespace signature
