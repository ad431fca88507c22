// RC4, the stream cipher: one byte of key stream per byte of input; encryption and decryption are
// the same operation, and the stream continues across calls until the next initialisation.
#pragma once

#include <array>
#include <cstdint>

#include "signature/cipher/Cipher.h"

namespace signature {

class TRC4 : public TCipher {
 public:
  explicit TRC4(bool ImplBuffering) : TCipher(ImplBuffering) {}
  static std::string GetAlgorithm() { return "RC4"; }
  std::string AlgorithmName() const override { return GetAlgorithm(); }

  std::int32_t EngineBlockSize() const override { return 1; }
  void EngineInitEncrypt(const TKey& Key) override { SetKey(Key); }
  void EngineInitDecrypt(const TKey& Key) override { SetKey(Key); }
  std::int32_t EngineUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                            std::int32_t OutOffset) override;

  // The RC4 key schedule over all key bytes; a key without bytes raises "<key name>: Null user key".
  void SetKey(const TKey& Key);

 private:
  std::uint8_t X_ = 0;
  std::uint8_t Y_ = 0;
  std::array<std::uint8_t, 256> S_{};
};

}  // namespace signature
