// libFuzzer target: hostile public-key blobs and signatures. A blob either gives a key or raises
// the library's own errors; a non-zero key's encoding reads back to the same encoding; verification of
// any signature bytes under any accepted key ends in a verdict or a library error, never a crash.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "signature/registry/AlgorithmRegistry.h"
#include "signature/registry/CryptixError.h"
#include "signature/registry/MD5.h"
#include "signature/rsa/RSAKeys.h"
#include "signature/rsa/RSAPKCS1Signature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  // Keep the exponentiations short: a few hundred bytes of key and signature at most.
  if (Size > 600) return 0;
  static const bool Registered = [] {
    signature::RegisterMessageDigests({&signature::ClassOf<signature::TMD5, signature::TMessageDigest>});
    return true;
  }();
  (void)Registered;
  std::span<const std::uint8_t> Cursor(Data, Size);
  std::unique_ptr<signature::TBaseRSAPublicKey> Key;
  try {
    Key = signature::TBaseRSAPublicKey::CreateFromBlob(Cursor);
  } catch (const std::exception&) {
    return 0;
  }
  const auto Encoded = *Key->GetEncoded();
  // A field whose count is not 0 but whose bytes are all zero gives the integer 0, which is
  // written back with the count 0 and so reads back as no integer: only non-zero keys round-trip.
  if (!Key->GetN().IsZero() && !Key->GetE().IsZero() &&
      *signature::TBaseRSAPublicKey::CreateFromBlob(Encoded)->GetEncoded() != Encoded)
    std::abort();
  // The signature: whatever follows the two fields the blob's counts claim.
  std::span<const std::uint8_t> Rest(Data, Size);
  signature::ReadMPI(Rest);
  signature::ReadMPI(Rest);
  try {
    signature::TMD5_RSA_PKCS1Signature Engine;
    Engine.InitVerify(*Key);
    Engine.Update(Encoded);
    Engine.Verify(Rest);
  } catch (const signature::ECryptix&) {
  }
  return 0;
}
