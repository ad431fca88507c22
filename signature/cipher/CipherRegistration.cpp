/*
 * Passes the registry pointers to ClassOf instantiations, ciphers in one call and the padding
 * scheme in a second; the trailing template argument matches each cipher constructor's bool.
 */
#include "signature/cipher/CipherRegistration.h"

#include "signature/cipher/CipherMode.h"
#include "signature/cipher/Des.h"
#include "signature/cipher/RC4.h"
#include "signature/registry/AlgorithmRegistry.h"

namespace signature {

void RegisterCryptixCiphers() {
  RegisterCiphers({&ClassOf<TDes, TCipher, bool>, &ClassOf<TDes_EDE3, TCipher, bool>,
                   &ClassOf<TCBCMode, TCipher, bool>, &ClassOf<TRC4, TCipher, bool>});
  RegisterPaddingSchemes({&ClassOf<TPKCS7, TPaddingScheme, const std::string&>});
}

}  // namespace signature
