#include "signature/RSARegistration.h"

#include "signature/AlgorithmRegistry.h"
#include "signature/RSAPKCS1Signature.h"

namespace signature {

void RegisterRSAAlgorithms() { RegisterSignatures({&ClassOf<TMD5_RSA_PKCS1Signature, TSignature>}); }

}  // namespace signature
