// TRawRSACipher: raw RSA as a block cipher of the cipher engine; encryption maps blocks of k - 1 bytes to
// blocks of k bytes (k: the modulus length in bytes), decryption the reverse. No padding of its own.
#pragma once

#include "signature/bigint/Integers.h"
#include "signature/cipher/Cipher.h"

namespace signature {

class TRawRSACipher : public TCipher {
 public:
  explicit TRawRSACipher(bool ImplBuffering) : TCipher(ImplBuffering) {}
  static std::string GetAlgorithm() { return "RSA"; }
  std::string AlgorithmName() const override { return GetAlgorithm(); }

  // From a key pair or a public key: n and e, plus p, q and u when a private key comes with it.
  void EngineInitEncrypt(const TKey& Key) override;
  // From a key pair's private key or a private key: n, d, p, q and u.
  void EngineInitDecrypt(const TKey& Key) override;
  // k - 1 and k; both raise until a key is taken.
  std::int32_t EnginePlaintextBlockSize() const override;
  std::int32_t EngineCiphertextBlockSize() const override;
  std::int32_t EngineUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                            std::int32_t OutOffset) override;

 private:
  // The integers belong to the key, which must outlive the cipher's use of it.
  const TInteger* n_ = nullptr;
  const TInteger* Exponent_ = nullptr;
  const TInteger* p_ = nullptr;
  const TInteger* q_ = nullptr;
  const TInteger* u_ = nullptr;
  std::int32_t k_ = 0;
};

}  // namespace signature
