// AES with a 256-bit key (FIPS 197) as a cipher of the cipher engine: the first 32 key bytes are
// used, a shorter key raises; decryption runs the equivalent inverse cipher.
#pragma once

#include "signature/cipher/AesCore.h"
#include "signature/cipher/Cipher.h"

namespace signature {

class TAES : public TCipher {
 public:
  explicit TAES(bool ImplBuffering) : TCipher(ImplBuffering) {}
  static std::string GetAlgorithm() { return "AES"; }
  std::string AlgorithmName() const override { return GetAlgorithm(); }

  std::int32_t EngineBlockSize() const override { return 16; }
  void EngineInitEncrypt(const TKey& Key) override;
  void EngineInitDecrypt(const TKey& Key) override;
  // Whole 16-byte blocks, encrypted or decrypted by the cipher's state; raises "inLen < 0".
  std::int32_t EngineUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                            std::int32_t OutOffset) override;

 private:
  aes::RoundKeys Schedule_{};
};

// The AES adapter's start-up: registers TAES under "AES".
void RegisterAESCipher();

}  // namespace signature
