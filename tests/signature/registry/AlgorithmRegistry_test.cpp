/*
 * Tests the registries that map a provider and algorithm name to a class, and the text comparison
 * and provider name that go with them. Classes are registered as ClassOf pointers, found again by
 * one combined key, and instantiated through GetInstance, which returns null when nothing matches.
 * The registries outlive a single test, so the fixture empties them around each one.
 */
#include "signature/registry/AlgorithmRegistry.h"

#include <gtest/gtest.h>

#include "signature/registry/MD5.h"
#include "signature/registry/MessageDigest.h"

namespace signature {
namespace {

// A digest class that only tells which class an instance came from.
template <int Tag>
class TTaggedDigest final : public TMessageDigest {
 public:
  // The two names differ only in case, so both classes compete for the same registry key.
  static std::string GetAlgorithm() { return Tag == 1 ? "Tagged" : "TAGGED"; }
  std::string AlgorithmName() const override { return GetAlgorithm(); }
  void EngineUpdateByte(std::uint8_t) override {}
  void EngineUpdate(std::span<const std::uint8_t>, std::size_t, std::size_t) override {}
  // One byte holding the tag, by which a test can tell the class of an instance.
  TDigest EngineDigest() override { return TDigest(1, Tag); }
  void EngineReset() override {}
  TDigest DigestOf(std::span<const std::uint8_t>) override { return EngineDigest(); }
};

class AlgorithmRegistryTest : public ::testing::Test {
 protected:
  // Clearing before as well as after keeps a test independent of registrations made elsewhere in
  // the program.
  void SetUp() override { FreeCryptixRegistries(); }
  void TearDown() override { FreeCryptixRegistries(); }
};

TEST_F(AlgorithmRegistryTest, LookupBeforeAnyRegistrationFindsNothing) {
  EXPECT_EQ(FindMessageDigestClass("TessarineMD5"), nullptr);
  EXPECT_EQ(FindCipherClass("TessarineDES"), nullptr);
  EXPECT_EQ(FindPaddingSchemeClass("PKCS#7"), nullptr);
  EXPECT_EQ(FindSignatureClass("TessarineMD5/RSA/PKCS#1"), nullptr);
  EXPECT_EQ(TMessageDigest::GetInstance("MD5", "Tessarine"), nullptr);
}

TEST_F(AlgorithmRegistryTest, DigestKeyIsProviderFollowedByNameInAnyCase) {
  RegisterMessageDigests({&ClassOf<TMD5, TMessageDigest>});
  struct Case {
    const char* Algorithm;
    const char* Provider;
    bool Found;
  };
  // The key is the provider and name joined without a separator, so an empty name with provider
  // "TessarineMD5" is found too. Case is ignored but blanks count: "MD5 " finds nothing.
  const Case Cases[] = {
      {"MD5", "Tessarine", true},   {"md5", "tessarine", true},  {"Md5", "TESSARINE", true},
      {"MD5", "Other", false},      {"MD5", "", false},          {"", "TessarineMD5", true},
      {"MD5 ", "Tessarine", false}, {"SHA", "Tessarine", false}, {"", "", false},
  };
  for (const Case& C : Cases) {
    auto Digest = TMessageDigest::GetInstance(C.Algorithm, C.Provider);
    EXPECT_EQ(Digest != nullptr, C.Found) << '"' << C.Algorithm << "\" \"" << C.Provider << '"';
    if (Digest) {
      EXPECT_EQ(Digest->AlgorithmName(), "MD5");
    }
  }
  EXPECT_NE(FindMessageDigestClass("tessarinemd5"), nullptr);
}

TEST_F(AlgorithmRegistryTest, FirstClassUnderAKeyWinsRegardlessOfCase) {
  RegisterMessageDigests(
      {&ClassOf<TTaggedDigest<1>, TMessageDigest>, &ClassOf<TTaggedDigest<2>, TMessageDigest>});
  // Registering the second class again in a later call must not displace the first either.
  RegisterMessageDigests({&ClassOf<TTaggedDigest<2>, TMessageDigest>});
  TMessageDigestClass First = &ClassOf<TTaggedDigest<1>, TMessageDigest>;
  EXPECT_EQ(FindMessageDigestClass("TessarineTagged"), First);
  EXPECT_EQ(TMessageDigest::GetInstance("tagged", "Tessarine")->Digest(), TDigest(1, 1));
}

TEST_F(AlgorithmRegistryTest, FamiliesAreSeparateAndFreeingEmptiesThemAll) {
  RegisterMessageDigests({&ClassOf<TMD5, TMessageDigest>});
  // The same key is looked up in other families, where the digest must not show up.
  EXPECT_EQ(FindSignatureClass("TessarineMD5"), nullptr);
  EXPECT_EQ(FindCipherClass("TessarineMD5"), nullptr);
  FreeCryptixRegistries();
  EXPECT_EQ(FindMessageDigestClass("TessarineMD5"), nullptr);
  // Freed registries must accept new entries, not just report themselves empty.
  RegisterMessageDigests({&ClassOf<TMD5, TMessageDigest>});
  EXPECT_NE(FindMessageDigestClass("TessarineMD5"), nullptr);
}

TEST(SameTextTest, FoldsAsciiLettersOnly) {
  EXPECT_TRUE(SameText("MD5/RSA/PKCS#1", "md5/rsa/pkcs#1"));
  EXPECT_TRUE(SameText("", ""));
  EXPECT_FALSE(SameText("MD5", "MD5 "));
  EXPECT_FALSE(SameText("[", "{"));  // 0x5B and 0x7B differ by the case bit but are no letters
  // These bytes also differ only by 0x20, but lie outside ASCII and so are not folded.
  EXPECT_FALSE(SameText("\xC4", "\xE4"));
}

TEST(ProviderTest, IsTessarine) { EXPECT_EQ(TMessageDigest::GetProvider(), "Tessarine"); }

}  // namespace
}  // namespace signature
