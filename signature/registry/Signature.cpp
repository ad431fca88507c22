/*
 * Guards a signature engine with a state check and creates engines by name. InitSign or InitVerify
 * must come first, Update then feeds data, and Sign or Verify finishes in the matching state. The
 * cryptographic work is left to the Engine methods of the concrete class.
 */
#include "signature/registry/Signature.h"

#include "signature/registry/AlgorithmRegistry.h"
#include "signature/registry/CryptixError.h"

namespace signature {

std::unique_ptr<TSignature> TSignature::GetInstance(std::string_view Algorithm, std::string_view Provider) {
  if (Algorithm.empty()) throw ECryptix("missing algorithm");
  if (Provider.empty()) throw ECryptix("missing provider");
  // This match is exact although the registry ignores case, so "dsa" is looked up as it stands.
  if (Algorithm == "DSA") Algorithm = "SHA/DSA";
  std::string Key(Provider);
  Key += Algorithm;
  TSignatureClass Class = FindSignatureClass(Key);
  return Class ? Class->Create() : nullptr;
}

std::string TSignature::GetProvider() { return std::string(kProviderName); }

void TSignature::InitVerify(const TKey& PublicKey) {
  EngineInitVerify(PublicKey);
  State_ = TState::Verify;
}

void TSignature::InitSign(const TKey& PrivateKey) {
  EngineInitSign(PrivateKey);
  State_ = TState::Sign;
}

void TSignature::Update(std::span<const std::uint8_t> Buf, std::size_t Offset, std::size_t Len) {
  if (State_ == TState::Uninitialized) throw ECryptix("not initialized for signature or verification");
  EngineUpdate(Buf, Offset, Len);
}

bool TSignature::Verify(std::span<const std::uint8_t> Sig) {
  if (State_ != TState::Verify) throw ECryptix("object not initialized for verification");
  // State_ stays at Verify, so further Update and Verify calls pass the state checks without a new
  // InitVerify.
  return EngineVerify(Sig);
}

std::vector<std::uint8_t> TSignature::Sign() {
  if (State_ != TState::Sign) throw ECryptix("object not initialized for signing");
  return EngineSign();
}

}  // namespace signature
