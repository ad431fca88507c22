/*
 * Signs and verifies by encoding a message digest into a block as long as the modulus and applying
 * RSA to it. An init method copies the key's integers and resets the digest, the update methods
 * feed it, and EngineSign or EngineVerify finishes it through EncodeDigest. Both sides build the
 * same encoding: signing raises it to the private exponent, while verifying opens the signature
 * and compares the result with it. State_ is only read here, to refuse calls that do not fit the
 * last initialisation.
 */
#include "signature/rsa/RSAPKCS1Signature.h"

#include <algorithm>
#include <array>
#include <vector>

#include "signature/registry/CryptixError.h"
#include "signature/rsa/RSAAlgorithm.h"
#include "signature/rsa/RSAKeys.h"

namespace signature {
namespace {

// DigestInfo prefix for MD5, RFC 8017, 9.2, note 1.
constexpr std::array<std::uint8_t, 18> kMD5DigestInfo = {0x30, 0x20, 0x30, 0x0c, 0x06, 0x08,
                                                         0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d,
                                                         0x02, 0x05, 0x05, 0x00, 0x04, 0x10};

// Rounds up: 1024 bits give 128 bytes, 1025 bits give 129.
std::size_t ModulusBytes(const TInteger& n) { return (static_cast<std::size_t>(n.BitSize()) + 7) / 8; }

}  // namespace

TAny_RSA_PKCS1Signature::TAny_RSA_PKCS1Signature(const std::string& DigestName,
                                                 const std::string& Algorithm) {
  try {
    Digest_ = TMessageDigest::GetInstance(DigestName, GetProvider());
  } catch (const std::exception&) {
    // A failed lookup that throws and one that returns null end in the same error below.
    Digest_.reset();
  }
  if (!Digest_) throw ECryptix(Algorithm + ": Unable to instantiate the MessageDigest");
}

TAny_RSA_PKCS1Signature::~TAny_RSA_PKCS1Signature() = default;

void TAny_RSA_PKCS1Signature::CheckModulusLength(const TInteger& n) const {
  // The 3 counts the bytes 00, 01 and the 00 separator. For MD5 the minimum is 3 + 18 + 16 = 37
  // bytes. GetDigestInfo is virtual and pure here, so this check cannot move into the constructor.
  const std::size_t Fixed = 3 + GetDigestInfo().size() + static_cast<std::size_t>(Digest_->GetDigestLength());
  if (ModulusBytes(n) < Fixed) throw ECryptix("Signer's public key modulus too short.");
}

void TAny_RSA_PKCS1Signature::RequireState(TState Wanted, const char* Message) const {
  if (State_ != Wanted) throw ECryptix(AlgorithmName() + Message);
}

void TAny_RSA_PKCS1Signature::EngineInitVerify(const TKey& Key) {
  const auto* Public = dynamic_cast<const TBaseRSAPublicKey*>(&Key);
  if (Public == nullptr) throw ECryptix("Not a RSA public key");
  // Runs before any field changes, so a key that is too short leaves the earlier integers in
  // place.
  CheckModulusLength(Public->GetN());
  n_ = std::make_unique<TInteger>(Public->GetN());
  Exponent_ = std::make_unique<TInteger>(Public->GetE());
  // A verification works with the public exponent alone: private fields of an earlier signing
  // would turn the check into a Chinese-remainder exponentiation with the wrong exponent.
  p_.reset();
  q_.reset();
  u_.reset();
  Digest_->Reset();
}

void TAny_RSA_PKCS1Signature::EngineInitSign(const TKey& Key) {
  const auto* Private = dynamic_cast<const TBaseRSAPrivateKey*>(&Key);
  if (Private == nullptr) throw ECryptix("Not a RSA private key");
  CheckModulusLength(Private->GetN());
  n_ = std::make_unique<TInteger>(Private->GetN());
  Exponent_ = std::make_unique<TInteger>(Private->GetD());
  // With p_, q_ and u_ present, EngineSign takes the Chinese-remainder form; they must come from
  // the same key as n_ and Exponent_.
  p_ = std::make_unique<TInteger>(Private->GetP());
  q_ = std::make_unique<TInteger>(Private->GetQ());
  u_ = std::make_unique<TInteger>(Private->GetU());
  Digest_->Reset();
}

void TAny_RSA_PKCS1Signature::EngineUpdateByte(std::uint8_t B) {
  // Signing and verifying both take data, so any initialised state will do.
  if (State_ == TState::Uninitialized) throw ECryptix(AlgorithmName() + ": Not initialized");
  Digest_->UpdateByte(B);
}

void TAny_RSA_PKCS1Signature::EngineUpdate(std::span<const std::uint8_t> Buf, std::size_t Offset,
                                           std::size_t Len) {
  if (State_ == TState::Uninitialized) throw ECryptix(AlgorithmName() + ": Not initialized");
  Digest_->Update(Buf, Offset, Len);
}

// EMSA-PKCS1-v1_5 (RFC 8017, 9.2): 00 01 FF..FF 00 DigestInfo Digest, k bytes. The filler may be
// empty: the shortest modulus taken is 3 + tLen + hLen bytes, not the 8 filler bytes RFC 8017 asks.
TInteger TAny_RSA_PKCS1Signature::EncodeDigest() {
  // Finishing the digest consumes the data fed, so this method can run only once per message.
  const TDigest D = Digest_->Digest();
  const std::size_t k = ModulusBytes(*n_);
  const std::span<const std::uint8_t> T = GetDigestInfo();
  if (k < 3 + T.size() + D.size()) throw ECryptix("Signer's public key modulus too short.");
  // For MD5 and k = 128 the filler is 128 - 3 - 18 - 16 = 91 bytes; the prefix then starts at
  // index 94 and the digest at 112.
  const std::size_t ps = k - 3 - T.size() - D.size();
  // The zero fill supplies the first byte and the separator at 2 + ps, neither of which is written
  // later. The leading zero also keeps the encoded integer below the modulus.
  std::vector<std::uint8_t> Block(k, 0);
  Block[1] = 0x01;
  std::fill_n(Block.begin() + 2, ps, 0xFF);
  std::copy(T.begin(), T.end(), Block.begin() + static_cast<std::ptrdiff_t>(3 + ps));
  std::copy(D.begin(), D.end(), Block.begin() + static_cast<std::ptrdiff_t>(k - D.size()));
  TInteger Encoded(0);
  SetIntegerFromBigEndian(Encoded, Block);
  return Encoded;
}

std::vector<std::uint8_t> TAny_RSA_PKCS1Signature::EngineSign() {
  RequireState(TState::Sign, ": Not initialized for signing");
  const TInteger Encoded = EncodeDigest();
  std::unique_ptr<TInteger> S = TRSAAlgorithm::RSA(Encoded, *n_, *Exponent_, p_.get(), q_.get(), u_.get());
  // Pads with leading zeros, so the signature has the modulus length even when S is a shorter
  // number.
  return IntegerToBigEndian(*S, ModulusBytes(*n_));
}

bool TAny_RSA_PKCS1Signature::EngineVerify(std::span<const std::uint8_t> Sig) {
  RequireState(TState::Verify, ": Not initialized for verification");
  // Comes before the range check, so the digest starts over even when the signature is rejected
  // there.
  const TInteger Encoded = EncodeDigest();
  TInteger S(0);
  SetIntegerFromBigEndian(S, Sig);
  // A signature value is below the modulus (RFC 8017, 8.2.2, step 2.b); S + n would open to the
  // same message.
  if (ICmp(S, *n_) >= 0) return false;
  std::unique_ptr<TInteger> m = TRSAAlgorithm::RSA(S, *n_, *Exponent_, p_.get(), q_.get(), u_.get());
  // Compares the entire encoded block, so filler, prefix and digest must all match.
  return IEqual(*m, Encoded);
}

// The span views a constant with static storage, so it stays valid after the engine is destroyed.
std::span<const std::uint8_t> TMD5_RSA_PKCS1Signature::GetDigestInfo() const { return kMD5DigestInfo; }

}  // namespace signature
