/*
 * Enters RSA in three separate registry lists: the raw cipher, the key-pair generator and the MD5
 * signature.
 */
#include "signature/RSARegistration.h"

#include "signature/AlgorithmRegistry.h"
#include "signature/RSACipher.h"
#include "signature/RSAKeyPairGenerator.h"
#include "signature/RSAPKCS1Signature.h"

namespace signature {

void RegisterRSAAlgorithms() {
  RegisterCiphers({&ClassOf<TRawRSACipher, TCipher, bool>});
  RegisterKeyPairGenerators({&ClassOf<TBaseRSAKeyPairGenerator, TKeyPairGenerator>});
  // The MD5 digest on its own is registered by RegisterCryptixAlgorithms, not here.
  RegisterSignatures({&ClassOf<TMD5_RSA_PKCS1Signature, TSignature>});
}

}  // namespace signature
