/*
 * Fills the algorithm registry with the ciphers and padding, then MD5; RSA has its own
 * registration call.
 */
#include "signature/CryptixStartup.h"

#include "signature/AlgorithmRegistry.h"
#include "signature/CipherRegistration.h"
#include "signature/MD5.h"

namespace signature {

void RegisterCryptixAlgorithms() {
  RegisterCryptixCiphers();
  RegisterMessageDigests({&ClassOf<TMD5, TMessageDigest>});
}

}  // namespace signature
