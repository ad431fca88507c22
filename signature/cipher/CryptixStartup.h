// The cipher library's start-up registrations.
#pragma once

namespace signature {

// Registers, in this order, the ciphers DES, DES-EDE3, CBC and RC4, the PKCS#7 padding scheme and
// the MD5 digest. AES (RegisterAESCipher) and the RSA unit (RegisterRSAAlgorithms) follow it at
// start-up; FreeCryptixRegistries undoes all of them at shutdown.
void RegisterCryptixAlgorithms();

}  // namespace signature
