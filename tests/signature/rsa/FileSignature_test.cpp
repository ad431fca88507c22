/*
 * Checks that a file verifies against its RSA signature only while its bytes, the key blob, the
 * signature and the registered algorithms are all in order. The fixture writes 5000 seeded random
 * bytes to its own folder and signs the same bytes in memory; each test then disturbs one part and
 * expects false, not an exception. Where a test repairs the damage, a last successful check shows
 * that the failures came from the disturbance alone.
 */
#include "signature/rsa/FileSignature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "signature/registry/AlgorithmRegistry.h"
#include "signature/registry/MD5.h"
#include "signature/rsa/RSARegistration.h"
#include "oracles/RSATestKeys.h"

#ifdef SETUP_HAVE_CUSTOMRES
#include "signature/CustomResKey.h"
#endif
#ifdef _WIN32
#include <windows.h>
#endif

namespace signature {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<std::uint8_t>;

// Replaces the whole content of the file. The temporary stream closes before the function returns,
// so a check that follows sees the new bytes.
void WriteBytes(const fs::path& P, const TBytes& Bytes) {
  std::ofstream(P, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

class FileSignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeCryptixRegistries();
    RegisterMessageDigests({&ClassOf<TMD5, TMessageDigest>});
    RegisterRSAAlgorithms();
    // The folder name comes from a fresh random number, not from the seed, so runs that share a
    // seed do not share a folder.
    Dir_ = fs::temp_directory_path() / ("filesig-" + std::to_string(std::random_device{}()));
    fs::create_directories(Dir_);
    File_ = (Dir_ / "CustomRes.dll").string();
    Content_.resize(5000);
    std::mt19937 Rng(Seed);
    test::SeededRandom(Rng)(Content_);
    WriteBytes(File_, Content_);
    Blob_ = *Key->Public->GetEncoded();
    Sig_ = tools::SignBytes(*Key, Content_);
  }
  void TearDown() override {
    FreeCryptixRegistries();
    fs::remove_all(Dir_);
  }
  bool Check() const { return VerifyFileSignature(Blob_, Sig_, File_); }

  // Printed when a check fails, because the file content is generated from it.
  const unsigned Seed = test::SharedKey().Seed;
  const tools::TSigningKey* const Key = &test::SharedKey().Key;
  TBytes Content_;
  fs::path Dir_;
  std::string File_;
  TBytes Blob_, Sig_;
};

TEST_F(FileSignatureTest, SignedFileVerifiesAndAnyChangeToItFails) {
  EXPECT_TRUE(Check()) << "seed " << Seed;
  struct Case {
    const char* Name;
    TBytes Bytes;
  };
  TBytes Changed = Content_, Appended = Content_, Removed = Content_;
  // Flips one bit in the middle and keeps the length, so only the content differs; the next two
  // cases change only the length.
  Changed[2500] ^= 0x20;
  Appended.push_back(0);
  Removed.pop_back();
  for (const Case& C : {Case{"one byte changed", Changed}, Case{"one byte appended", Appended},
                        Case{"last byte removed", Removed}, Case{"empty", {}}}) {
    WriteBytes(File_, C.Bytes);
    EXPECT_FALSE(Check()) << C.Name << ", seed " << Seed;
  }
}

TEST_F(FileSignatureTest, MissingFileFolderAndWrongKeyMaterialFail) {
  fs::remove(File_);
  EXPECT_FALSE(Check());
  // Puts a folder where the file was: the path exists but cannot be read as a file.
  fs::create_directories(File_);
  EXPECT_FALSE(Check());
  fs::remove(File_);
  WriteBytes(File_, Content_);

  TBytes NoExponent = Blob_;
  // The blob starts with the exponent's two-byte bit count. Setting it to 0 leaves the blob
  // without an exponent.
  NoExponent[0] = NoExponent[1] = 0;
  EXPECT_FALSE(VerifyFileSignature(NoExponent, Sig_, File_));
  // The blob has 142 bytes, so a cut at 100 ends inside the modulus.
  EXPECT_FALSE(VerifyFileSignature(std::span(Blob_).first(100), Sig_, File_));
  EXPECT_FALSE(VerifyFileSignature({}, Sig_, File_));
  EXPECT_FALSE(VerifyFileSignature(Blob_, {}, File_));
  TBytes WrongSig = Sig_;
  // The last byte of the 128-byte signature.
  WrongSig[127] ^= 1;
  EXPECT_FALSE(VerifyFileSignature(Blob_, WrongSig, File_));
  // Content, blob and signature are intact again, so the refusals above left nothing behind that
  // spoils a good check.
  EXPECT_TRUE(Check());
}

TEST_F(FileSignatureTest, NothingRegisteredFails) {
  FreeCryptixRegistries();
  EXPECT_FALSE(Check());
  RegisterRSAAlgorithms();  // the engine without its digest
  EXPECT_FALSE(Check());
}

TEST_F(FileSignatureTest, BareNameIsLookedUpInTheCurrentDirectory) {
  // The current directory belongs to the whole process, so it is put back at the end. TearDown
  // also has to delete the folder, which Windows refuses while it is the current one.
  const fs::path Before = fs::current_path();
  fs::current_path(Dir_);
  EXPECT_TRUE(VerifyFileSignature(Blob_, Sig_, "CustomRes.dll"));
  fs::create_directories("elsewhere");
  fs::current_path("elsewhere");
  // The file now lies one level up, and a bare name is not searched for there.
  EXPECT_FALSE(VerifyFileSignature(Blob_, Sig_, "CustomRes.dll"));
  fs::current_path(Before);
}

#ifdef _WIN32
TEST_F(FileSignatureTest, FileHeldOpenForWritingFails) {
  // The writer shares reading and writing, so its own handle does not keep a reader out; the check
  // still has to fail while it is open.
  HANDLE Writer = CreateFileA(File_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(Writer, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Check());
  CloseHandle(Writer);
  EXPECT_TRUE(Check());
}
#endif

#ifdef SETUP_HAVE_CUSTOMRES
// The library the build ships, with the key material the build embeds.
TEST_F(FileSignatureTest, ShippedLibraryVerifiesWithTheEmbeddedKey) {
  // The exponent takes 2 + 10 bytes and the modulus 2 + 128, which makes 142. A signature is as
  // long as the 1024-bit modulus.
  EXPECT_EQ(sizeof(kCustomResKeyBlob), 142u);
  EXPECT_EQ(sizeof(kCustomResSignature), 128u);
  EXPECT_TRUE(VerifyFileSignature(kCustomResKeyBlob, kCustomResSignature, SETUP_CUSTOMRES_DLL));
  std::ifstream In(SETUP_CUSTOMRES_DLL, std::ios::binary);
  TBytes Dll{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  // Stops here if the library could not be read, since the next step indexes into its bytes.
  ASSERT_FALSE(Dll.empty());
  Dll[Dll.size() / 2] ^= 1;
  WriteBytes(File_, Dll);
  EXPECT_FALSE(VerifyFileSignature(kCustomResKeyBlob, kCustomResSignature, File_));
}
#endif

}  // namespace
}  // namespace signature
