// Key material for signing the resource library at build time: a throwaway RSA key of the shape
// the setup program expects (an odd 80-bit public exponent, a 1024-bit modulus) made by the
// library's key-pair generator, its key file, and the MD5/RSA/PKCS#1 signature of a file's bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "signature/bigint/Integers.h"
#include "signature/rsa/RSAKeys.h"

namespace tools {

// A key file, a key of the wrong shape, or a signature that does not verify.
class SigningError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TSigningKey {
  std::unique_ptr<signature::TBaseRSAPublicKey> Public;
  std::unique_ptr<signature::TRawRSAPrivateKey> Private;
};

inline constexpr int kModulusBits = 1024;
inline constexpr int kExponentBits = 80;
// The public-key blob: MPI(e) MPI(n) of the shape above.
inline constexpr std::size_t kKeyBlobSize = 2 + kExponentBits / 8 + 2 + kModulusBits / 8;
inline constexpr std::size_t kSignatureSize = kModulusBits / 8;

// A new key from the RSA key-pair generator at 1024 bits: two 512-bit primes with their two top
// bits set and an 80-bit prime public exponent, all from the system's secure random source.
TSigningKey MakeSigningKey();

// Key file: the public encoding MPI(e) MPI(n), then the private one MPI(d) MPI(p) MPI(q) MPI(u).
std::vector<std::uint8_t> EncodeKeyFile(const TSigningKey& Key);
// Reads a key file; raises SigningError when it is malformed or p * q differs from n.
TSigningKey DecodeKeyFile(std::span<const std::uint8_t> Bytes);
// Raises SigningError unless Key has the shape of the setup program's key.
void CheckKeyShape(const TSigningKey& Key);

// The MD5/RSA/PKCS#1 signature of Data, as long as the modulus. MD5 must be registered.
std::vector<std::uint8_t> SignBytes(const TSigningKey& Key, std::span<const std::uint8_t> Data);

}  // namespace tools
