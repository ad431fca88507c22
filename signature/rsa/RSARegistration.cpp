/*
 * Hands each RSA class to the registry of its kind as a ClassOf entry naming its base class, plus
 * the bool that the cipher's constructor takes.
 */
#include "signature/rsa/RSARegistration.h"

#include "signature/registry/AlgorithmRegistry.h"
#include "signature/rsa/RSACipher.h"
#include "signature/rsa/RSAKeyPairGenerator.h"
#include "signature/rsa/RSAPKCS1Signature.h"

namespace signature {

void RegisterRSAAlgorithms() {
  RegisterCiphers({&ClassOf<TRawRSACipher, TCipher, bool>});
  RegisterKeyPairGenerators({&ClassOf<TBaseRSAKeyPairGenerator, TKeyPairGenerator>});
  RegisterSignatures({&ClassOf<TMD5_RSA_PKCS1Signature, TSignature>});
}

}  // namespace signature
