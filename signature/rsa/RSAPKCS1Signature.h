// RSA signatures with the EMSA-PKCS1-v1_5 encoding (RFC 8017, 8.2 and 9.2) over a message digest:
// TAny_RSA_PKCS1Signature for any registered digest, TMD5_RSA_PKCS1Signature for MD5, registered as
// "MD5/RSA/PKCS#1".
#pragma once

#include <memory>
#include <span>
#include <string>

#include "signature/bigint/Integers.h"
#include "signature/registry/MessageDigest.h"
#include "signature/registry/Signature.h"

namespace signature {

class TAny_RSA_PKCS1Signature : public TSignature {
 public:
  // An engine whose digest is the one registered under DigestName with our provider; raises
  // "<Algorithm>: Unable to instantiate the MessageDigest" when there is none. Algorithm is the
  // concrete class's name, which its virtual AlgorithmName cannot give yet during construction.
  TAny_RSA_PKCS1Signature(const std::string& DigestName, const std::string& Algorithm);
  ~TAny_RSA_PKCS1Signature() override;

  // Takes copies of a TBaseRSAPublicKey's n and e, drops any private fields of an earlier signing,
  // resets the digest. Raises "Not a RSA public key" or "Signer's public key modulus too short.".
  void EngineInitVerify(const TKey& Key) override;
  // Takes copies of a TBaseRSAPrivateKey's n, d, p, q and u and resets the digest.
  void EngineInitSign(const TKey& Key) override;
  void EngineUpdateByte(std::uint8_t B) override;
  void EngineUpdate(std::span<const std::uint8_t> Buf, std::size_t Offset, std::size_t Len) override;
  // The k-byte signature of the data fed (k = the modulus length in bytes); the digest starts over.
  std::vector<std::uint8_t> EngineSign() override;
  // True when Sig, read as an unsigned big-endian integer below n, opens to the encoding of the
  // digest of the data fed; the digest starts over.
  bool EngineVerify(std::span<const std::uint8_t> Sig) override;

  // Finishes the digest and returns the k-byte encoded message as an integer.
  TInteger EncodeDigest();
  // The DER DigestInfo prefix of the digest (RFC 8017, 9.2, note 1).
  virtual std::span<const std::uint8_t> GetDigestInfo() const = 0;

 private:
  void CheckModulusLength(const TInteger& n) const;
  void RequireState(TState Wanted, const char* Message) const;

  std::unique_ptr<TInteger> n_, Exponent_, p_, q_, u_;
  std::unique_ptr<TMessageDigest> Digest_;
};

class TMD5_RSA_PKCS1Signature final : public TAny_RSA_PKCS1Signature {
 public:
  TMD5_RSA_PKCS1Signature() : TAny_RSA_PKCS1Signature("MD5", GetAlgorithm()) {}
  static std::string GetAlgorithm() { return "MD5/RSA/PKCS#1"; }
  std::string AlgorithmName() const override { return GetAlgorithm(); }
  std::span<const std::uint8_t> GetDigestInfo() const override;
};

}  // namespace signature
