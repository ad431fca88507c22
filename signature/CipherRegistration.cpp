/*
 * Enters DES, triple DES, the CBC mode and RC4 in the algorithm registry as ciphers, and PKCS7 as
 * padding.
 */
#include "signature/CipherRegistration.h"

#include "signature/AlgorithmRegistry.h"
#include "signature/CipherMode.h"
#include "signature/Des.h"
#include "signature/RC4.h"

namespace signature {

void RegisterCryptixCiphers() {
  RegisterCiphers({&ClassOf<TDes, TCipher, bool>, &ClassOf<TDes_EDE3, TCipher, bool>,
                   &ClassOf<TCBCMode, TCipher, bool>, &ClassOf<TRC4, TCipher, bool>});
  // A separate list, because the base class here is TPaddingScheme, not TCipher.
  RegisterPaddingSchemes({&ClassOf<TPKCS7, TPaddingScheme, const std::string&>});
}

}  // namespace signature
