/*
 * Adapts the AES block functions to the TCipher engine. Keying builds the round-key schedule for
 * one direction, and EngineUpdate runs it over whole blocks in the direction State() reports, so
 * schedule and state must belong to the same initialisation.
 */
#include "signature/cipher/AES.h"

#include "signature/registry/AlgorithmRegistry.h"
#include "signature/registry/CryptixError.h"

namespace signature {

void TAES::EngineInitEncrypt(const TKey& Key) {
  const TBlock K = KeyBytes(Key, 32, AlgorithmName());
  Schedule_ = aes::ExpandEncryptKey(std::span<const std::uint8_t, 32>(K.data(), 32));
}

void TAES::EngineInitDecrypt(const TKey& Key) {
  const TBlock K = KeyBytes(Key, 32, AlgorithmName());
  Schedule_ = aes::ExpandDecryptKey(std::span<const std::uint8_t, 32>(K.data(), 32));
}

std::int32_t TAES::EngineUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                                std::int32_t OutOffset) {
  if (InLen < 0) throw ECryptix("inLen < 0");
  // Integer division ignores a tail shorter than a block: 40 bytes give 2 blocks and a return
  // value of 32.
  const std::int32_t Blocks = InLen / 16;
  const std::uint8_t* Src = In.data() + InOffset;
  std::uint8_t* Dst = Out.data() + OutOffset;
  if (State() == csEncrypt) {
    for (std::int32_t i = 0; i < Blocks; ++i) aes::EncryptBlock(Schedule_, Src + 16 * i, Dst + 16 * i);
  } else {
    for (std::int32_t i = 0; i < Blocks; ++i) aes::DecryptBlock(Schedule_, Src + 16 * i, Dst + 16 * i);
  }
  return 16 * Blocks;
}

void RegisterAESCipher() { RegisterCiphers({&ClassOf<TAES, TCipher, bool>}); }

}  // namespace signature
