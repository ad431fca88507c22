/*
 * Runs the four registration steps and then verifies a freshly signed file, so a class absent from
 * the registries shows up either by name or as a failed check. The registries are shared by the
 * whole process, hence the emptying at both ends.
 */
#include "signature/cipher/CryptixStartup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "signature/cipher/AES.h"
#include "signature/registry/AlgorithmRegistry.h"
#include "signature/rsa/FileSignature.h"
#include "signature/rsa/RSARegistration.h"
#include "oracles/RSATestKeys.h"

namespace signature {
namespace {

// The start-up of the setup program, in its order; then the file check finds all it needs.
TEST(CryptixStartupTest, StartUpRegistersEveryAlgorithmTheCheckNeeds) {
  FreeCryptixRegistries();
  RegisterCryptixAlgorithms();
  RegisterAESCipher();
  RegisterRSAAlgorithms();
  for (const char* Key :
       {"TessarineDES", "TessarineDES-EDE3", "TessarineCBC", "TessarineRC4", "TessarineAES"})
    EXPECT_NE(FindCipherClass(Key), nullptr) << Key;
  // Padding schemes are found by their bare name; the other keys here carry the provider in front.
  EXPECT_NE(FindPaddingSchemeClass("PKCS#7"), nullptr);
  EXPECT_NE(FindMessageDigestClass("TessarineMD5"), nullptr);
  EXPECT_NE(FindSignatureClass("TessarineMD5/RSA/PKCS#1"), nullptr);

  const tools::TSigningKey& Key = test::SharedKey().Key;
  const std::vector<std::uint8_t> Data(300, 0x42);
  const auto Path =
      std::filesystem::temp_directory_path() / ("startup-" + std::to_string(test::SharedKey().Seed));
  // The stream is a temporary that closes at the end of the statement, so all 300 bytes are on
  // disk before the check opens the file.
  std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Data.data()), 300);
  EXPECT_TRUE(VerifyFileSignature(*Key.Public->GetEncoded(), tools::SignBytes(Key, Data), Path.string()));
  std::filesystem::remove(Path);
  FreeCryptixRegistries();
}

}  // namespace
}  // namespace signature
