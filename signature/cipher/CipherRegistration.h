// Registration of the cipher library's symmetric algorithms, in the order of its start-up: the
// ciphers DES, DES-EDE3, CBC and RC4, then the PKCS#7 padding scheme.
#pragma once

namespace signature {

void RegisterCryptixCiphers();

}  // namespace signature
