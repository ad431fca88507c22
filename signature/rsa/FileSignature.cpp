/*
 * Checks a signature over a file's entire contents against a public key blob; both overloads share
 * one template, which answers false alike for a missing engine, a thrown error and a wrong
 * signature.
 */
#include "signature/rsa/FileSignature.h"

#include "signature/registry/AlgorithmRegistry.h"
#include "signature/registry/Signature.h"
#include "signature/rsa/RSAKeys.h"
#include "signature/rsa/WholeFile.h"

namespace signature {

namespace {

template <typename Name>
bool VerifyWholeFile(std::span<const std::uint8_t> KeyBlob, std::span<const std::uint8_t> Signature,
                     const Name& FileName) noexcept {
  try {
    std::unique_ptr<TSignature> Engine = TSignature::GetInstance("MD5/RSA/PKCS#1", kProviderName);
    // Null when no class is registered under the provider name plus this algorithm, so
    // registration must come first.
    if (!Engine) return false;
    std::unique_ptr<TBaseRSAPublicKey> Key = TBaseRSAPublicKey::CreateFromBlob(KeyBlob);
    // Must precede Update, which raises while the engine is uninitialised.
    Engine->InitVerify(*Key);
    const auto Content = ReadWholeFile(FileName);
    // An empty file carries nothing to sign and is refused as it always was.
    if (!Content || Content->empty()) return false;
    Engine->Update(*Content);
    return Engine->Verify(Signature);
  } catch (...) {
    // An exception leaving this noexcept function would call std::terminate, so errors become a
    // plain refusal.
    return false;
  }
}

}  // namespace

bool VerifyFileSignature(std::span<const std::uint8_t> KeyBlob, std::span<const std::uint8_t> Signature,
                         const std::string& FileName) noexcept {
  return VerifyWholeFile(KeyBlob, Signature, FileName);
}

#ifdef _WIN32
bool VerifyFileSignature(std::span<const std::uint8_t> KeyBlob, std::span<const std::uint8_t> Signature,
                         const std::wstring& FileName) noexcept {
  return VerifyWholeFile(KeyBlob, Signature, FileName);
}
#endif

}  // namespace signature
