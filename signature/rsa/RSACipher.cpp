/*
 * Turns whole blocks of bytes into integers, raises each to the key's exponent and writes the
 * result back at a fixed width. One of the two init methods must run first: it borrows pointers to
 * the key's integers and sets k_, from which the block sizes follow. EngineUpdate then takes the
 * direction from the base class's state and passes each block through TRSAAlgorithm::RSA.
 */
#include "signature/rsa/RSACipher.h"

#include "signature/registry/CryptixError.h"
#include "signature/rsa/RSAAlgorithm.h"
#include "signature/rsa/RSAKeys.h"

namespace signature {

void TRawRSACipher::EngineInitEncrypt(const TKey& Key) {
  const TBaseRSAPublicKey* Public = nullptr;
  const TBaseRSAPrivateKey* Private = nullptr;
  if (const auto* Pair = dynamic_cast<const TKeyPair*>(&Key)) {
    Public = dynamic_cast<const TBaseRSAPublicKey*>(Pair->GetPublic());
    Private = dynamic_cast<const TBaseRSAPrivateKey*>(Pair->GetPrivate());
  } else if ((Public = dynamic_cast<const TBaseRSAPublicKey*>(&Key)) == nullptr &&
             (Private = dynamic_cast<const TBaseRSAPrivateKey*>(&Key)) == nullptr) {
    throw ECryptix(AlgorithmName() + ": Not an RSA key");
  }
  // Encryption needs the public exponent: a private key alone, or a pair without an RSA public
  // key, has none.
  if (!Public) throw ECryptix(AlgorithmName() + ": key is null");
  n_ = &Public->GetN();
  Exponent_ = &Public->GetE();
  // p_, q_ and u_ are set or cleared together, so a key without primes never leaves those of an
  // earlier key behind.
  p_ = Private ? &Private->GetP() : nullptr;
  q_ = Private ? &Private->GetQ() : nullptr;
  u_ = Private ? &Private->GetU() : nullptr;
  k_ = n_->ByteSize();
}

void TRawRSACipher::EngineInitDecrypt(const TKey& Key) {
  // A null Candidate ends in the same error as a wrong key type, since dynamic_cast of a null
  // pointer gives null.
  const TKey* Candidate = &Key;
  if (const auto* Pair = dynamic_cast<const TKeyPair*>(&Key)) Candidate = Pair->GetPrivate();
  const auto* Private = dynamic_cast<const TBaseRSAPrivateKey*>(Candidate);
  if (!Private) throw ECryptix(AlgorithmName() + ": Not an RSA Private key");
  n_ = &Private->GetN();
  Exponent_ = &Private->GetD();
  p_ = &Private->GetP();
  q_ = &Private->GetQ();
  u_ = &Private->GetU();
  k_ = n_->ByteSize();
}

std::int32_t TRawRSACipher::EnginePlaintextBlockSize() const {
  if (k_ == 0) throw ECryptix(AlgorithmName() + ": Block size is not valid until key is set");
  return k_ - 1;
}

std::int32_t TRawRSACipher::EngineCiphertextBlockSize() const {
  if (k_ == 0) throw ECryptix(AlgorithmName() + ": Block size is not valid until key is set");
  return k_;
}

std::int32_t TRawRSACipher::EngineUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                                         std::int32_t OutOffset) {
  if (InLen < 0) throw ECryptix("inLen < 0");
  const bool Encrypt = State() == csEncrypt;
  const std::int32_t InBlock = Encrypt ? k_ - 1 : k_;
  const std::int32_t OutBlock = Encrypt ? k_ : k_ - 1;
  // Guards the division below: k_ = 0 gives -1 or 0 here, and k_ = 1 gives 0 when encrypting.
  if (InBlock < 1) return 0;
  // Bytes after the last whole block are ignored. With k_ = 128, encrypting 300 bytes handles 300
  // / 127 = 2 blocks, returns 256 and leaves 46 bytes unread.
  const std::int32_t Blocks = InLen / InBlock;
  TInteger X;
  for (std::int32_t b = 0; b < Blocks; ++b) {
    SetIntegerFromBigEndian(X, In.subspan(static_cast<std::size_t>(InOffset + b * InBlock),
                                          static_cast<std::size_t>(InBlock)));
    // Only decryption can fail here: k - 1 bytes always stay below a modulus of k bytes.
    if (ICmp(X, *n_) >= 0) throw ECryptix(AlgorithmName() + ": Input block value is out of range (>= modulus)");
    const auto Y = TRSAAlgorithm::RSA(X, *n_, *Exponent_, p_, q_, u_);
    // A result below n can still fill k bytes, one more than a plaintext block holds.
    if (Y->ByteSize() > OutBlock) throw ECryptix("Decryption failed, wrong key?");
    const auto Bytes = IntegerToBigEndian(*Y, static_cast<std::size_t>(OutBlock));
    std::copy(Bytes.begin(), Bytes.end(), Out.begin() + OutOffset + b * OutBlock);
  }
  return Blocks * OutBlock;
}

}  // namespace signature
