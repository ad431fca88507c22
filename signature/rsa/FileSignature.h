// The whole-file signature check: does a file carry a valid "MD5/RSA/PKCS#1" signature made with
// the private half of a given RSA public key?
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace signature {

// True only when the whole file FileName verifies against Signature (the signature value,
// big-endian, as long as the modulus) under the public key in KeyBlob (MPI(e) MPI(n), read within
// the blob's length). The name is opened as given. Every failure gives false: no engine registered,
// a blob that gives no key, a missing, empty, unreadable or locked file, a wrong signature. Never
// raises, shows or logs anything.
bool VerifyFileSignature(std::span<const std::uint8_t> KeyBlob, std::span<const std::uint8_t> Signature,
                         const std::string& FileName) noexcept;
#ifdef _WIN32
// The same for a wide name, for a file whose path lies outside the ANSI code page.
bool VerifyFileSignature(std::span<const std::uint8_t> KeyBlob, std::span<const std::uint8_t> Signature,
                         const std::wstring& FileName) noexcept;
#endif

}  // namespace signature
