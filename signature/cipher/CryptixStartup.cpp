/*
 * Runs the cipher and padding registrations first, then adds MD5 to the message digests.
 */
#include "signature/cipher/CryptixStartup.h"

#include "signature/cipher/CipherRegistration.h"
#include "signature/registry/AlgorithmRegistry.h"
#include "signature/registry/MD5.h"

namespace signature {

void RegisterCryptixAlgorithms() {
  RegisterCryptixCiphers();
  RegisterMessageDigests({&ClassOf<TMD5, TMessageDigest>});
}

}  // namespace signature
