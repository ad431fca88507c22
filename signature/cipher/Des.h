// DES (FIPS 46-3) and three-key triple DES in the encrypt-decrypt-encrypt form, as ciphers of the
// cipher engine. DES reads the first 8 key bytes, triple DES the first 24; shorter keys raise.
#pragma once

#include <array>
#include <cstdint>

#include "signature/cipher/Cipher.h"
#include "signature/cipher/DesCore.h"

namespace signature {

// The two fixed keys of the DES derived-key mode (KeyMode 2), kept here and nowhere else.
inline constexpr std::array<std::uint8_t, 8> kDesDerivationKey1 = {0x3A, 0x7C, 0x15, 0xE2, 0x91, 0x4D, 0xB8, 0x06};
inline constexpr std::array<std::uint8_t, 8> kDesDerivationKey2 = {0xC4, 0x29, 0x6E, 0xF1, 0x53, 0x8B, 0x0D, 0xA7};

class TDes : public TCipher {
 public:
  // How the key bytes become the DES key.
  enum TKeyMode : std::int32_t {
    kmPlain = 0,    // the first 8 bytes as given
    kmMasked = 1,   // bytes at even positions AND 0x0F, odd positions unchanged
    kmDerived = 2,  // derived through two DES encryptions under the derivation keys
  };

  explicit TDes(bool ImplBuffering) : TCipher(ImplBuffering) {}
  static std::string GetAlgorithm() { return "DES"; }
  std::string AlgorithmName() const override { return GetAlgorithm(); }

  std::int32_t EngineBlockSize() const override { return 8; }
  void EngineInitEncrypt(const TKey& Key) override { SetKey(Key); }
  void EngineInitDecrypt(const TKey& Key) override { SetKey(Key); }
  // Whole 8-byte blocks, encrypted or decrypted by the cipher's state; raises "inLen < 0".
  std::int32_t EngineUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                            std::int32_t OutOffset) override;

  // The DES key schedule of the key's first 8 bytes, formed according to KeyMode.
  void SetKey(const TKey& Key);
  TKeyMode KeyMode() const { return KeyMode_; }
  void SetKeyMode(TKeyMode Mode) { KeyMode_ = Mode; }

 private:
  des::Subkeys Subkeys_{};
  TKeyMode KeyMode_ = kmPlain;
};

class TDes_EDE3 : public TCipher {
 public:
  explicit TDes_EDE3(bool ImplBuffering) : TCipher(ImplBuffering) {}
  static std::string GetAlgorithm() { return "DES-EDE3"; }
  std::string AlgorithmName() const override { return GetAlgorithm(); }

  std::int32_t EngineBlockSize() const override { return 8; }
  // Encryption E(K3, D(K2, E(K1, x))); decryption D(K1, E(K2, D(K3, y))).
  void EngineInitEncrypt(const TKey& Key) override;
  void EngineInitDecrypt(const TKey& Key) override;
  std::int32_t EngineUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                            std::int32_t OutOffset) override;

 private:
  void Build(const TKey& Key, bool Encrypt);

  std::unique_ptr<TDes> Des_[3];
};

}  // namespace signature
