/*
 * Checks the state rules that the public signature operations put in front of an engine, and the
 * lookup of engines by algorithm and provider. A logging engine writes a letter for each call that
 * reaches it, so the log shows both the order of calls and that refused operations never got
 * through. The lookup tests share process-wide registries, which the fixture empties before and
 * after each test.
 */
#include "signature/registry/Signature.h"

#include <gtest/gtest.h>

#include "signature/registry/AlgorithmRegistry.h"
#include "signature/registry/CryptixError.h"
#include "signature/registry/Keys.h"
#include "tests/signature/TestData.h"

namespace signature {
namespace {

// An engine that logs the engine calls it receives; a key with algorithm "bad" is refused.
class TLoggingSignature final : public TSignature {
 public:
  static std::string GetAlgorithm() { return "LOG"; }
  std::string AlgorithmName() const override { return GetAlgorithm(); }
  void EngineInitVerify(const TKey& Key) override { Init(Key, "V"); }
  void EngineInitSign(const TKey& Key) override { Init(Key, "S"); }
  void EngineUpdateByte(std::uint8_t) override { Log += "b"; }
  // Logs the length as well, so the log tells a partial range from a whole buffer: "u2" against
  // "u3".
  void EngineUpdate(std::span<const std::uint8_t>, std::size_t, std::size_t Len) override {
    Log += 'u';
    Log += std::to_string(Len);
  }
  std::vector<std::uint8_t> EngineSign() override {
    Log += "s";
    return {7};
  }
  // Accepts just the one byte that EngineSign returns. The data plays no part, so the verdicts in
  // the tests depend on the signature bytes alone.
  bool EngineVerify(std::span<const std::uint8_t> Sig) override {
    Log += "v";
    return Sig.size() == 1 && Sig[0] == 7;
  }
  std::string Log;

 private:
  void Init(const TKey& Key, const char* Tag) {
    // Raises before logging, so a refused key leaves no letter in the log.
    if (Key.GetAlgorithm() == "bad") throw ECryptix("refused");
    Log += Tag;
  }
};

TEST(SignatureTest, StateRulesOfThePublicOperations) {
  TLoggingSignature Sig;
  const std::vector<std::uint8_t> Data{1, 2, 3};
  const std::vector<std::uint8_t> Good{7};
  // On a new object each operation is refused with its own text, and the engine sees none of the
  // three calls.
  EXPECT_EQ(test::ErrorText([&] { Sig.Update(Data); }), "not initialized for signature or verification");
  EXPECT_EQ(test::ErrorText([&] { Sig.Verify(Good); }), "object not initialized for verification");
  EXPECT_EQ(test::ErrorText([&] { Sig.Sign(); }), "object not initialized for signing");

  TKey Bad("bad", {}, 0, 0), Key("RSA", {}, 0, 0);
  EXPECT_EQ(test::ErrorText([&] { Sig.InitVerify(Bad); }), "refused");
  // The state changes only once the engine has accepted the key. A refused key leaves the object
  // as it was, here uninitialized and further down still in Verify.
  EXPECT_EQ(Sig.State(), TSignature::TState::Uninitialized);

  Sig.InitVerify(Key);
  EXPECT_EQ(Sig.State(), TSignature::TState::Verify);
  EXPECT_TRUE(Sig.Verify(Good));  // no data fed: the engine checks over empty data
  Sig.Update(Data, 1, 2);
  EXPECT_FALSE(Sig.Verify(Data));
  // A verdict, true or false, does not end the verify state, so further data can follow without a
  // new InitVerify.
  EXPECT_EQ(Sig.State(), TSignature::TState::Verify);
  EXPECT_EQ(test::ErrorText([&] { Sig.Sign(); }), "object not initialized for signing");

  EXPECT_EQ(test::ErrorText([&] { Sig.InitSign(Bad); }), "refused");
  EXPECT_EQ(Sig.State(), TSignature::TState::Verify);
  Sig.InitSign(Key);
  Sig.Update(Data);
  EXPECT_EQ(Sig.Sign(), Good);
  EXPECT_EQ(test::ErrorText([&] { Sig.Verify(Good); }), "object not initialized for verification");
  // Reads as: init verify, verify, 2 bytes, failed verify, init sign, 3 bytes, sign. The refused
  // keys and the calls made in the wrong state left nothing here.
  EXPECT_EQ(Sig.Log, "Vvu2vSu3s");
}

// Empties the registries on both sides of each test, because they outlive the test object and
// would carry classes from one test into the next.
class SignatureInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeCryptixRegistries();
    RegisterSignatures({&ClassOf<TLoggingSignature, TSignature>});
  }
  void TearDown() override { FreeCryptixRegistries(); }
};

TEST_F(SignatureInstanceTest, GetInstanceChecksArgumentsThenLooksUpProviderAndName) {
  // With both arguments empty the algorithm is the one reported, so it is checked before the
  // provider.
  EXPECT_EQ(test::ErrorText([] { TSignature::GetInstance("", ""); }), "missing algorithm");
  EXPECT_EQ(test::ErrorText([] { TSignature::GetInstance("", "Tessarine"); }), "missing algorithm");
  EXPECT_EQ(test::ErrorText([] { TSignature::GetInstance("LOG", ""); }), "missing provider");
  // Letter case does not matter for the algorithm or the provider. An unknown name gives a null
  // pointer, while an empty one raises.
  EXPECT_NE(TSignature::GetInstance("log", "TESSARINE"), nullptr);
  EXPECT_EQ(TSignature::GetInstance("LOG", "Other"), nullptr);
  // "DSA" is looked up as "SHA/DSA", which is not registered in this test.
  EXPECT_EQ(TSignature::GetInstance("DSA", "Tessarine"), nullptr);
  EXPECT_EQ(TSignature::GetProvider(), "Tessarine");
}

// Register a class under "SHA/DSA" to see that "DSA" (exactly) is replaced and "dsa" is not.
class TShaDsaSignature final : public TSignature {
 public:
  static std::string GetAlgorithm() { return "SHA/DSA"; }
  std::string AlgorithmName() const override { return GetAlgorithm(); }
  void EngineInitVerify(const TKey&) override {}
  void EngineInitSign(const TKey&) override {}
  void EngineUpdateByte(std::uint8_t) override {}
  void EngineUpdate(std::span<const std::uint8_t>, std::size_t, std::size_t) override {}
  std::vector<std::uint8_t> EngineSign() override { return {}; }
  bool EngineVerify(std::span<const std::uint8_t>) override { return false; }
};

TEST_F(SignatureInstanceTest, DsaStandsForShaDsaOnlyInUpperCase) {
  RegisterSignatures({&ClassOf<TShaDsaSignature, TSignature>});
  auto Dsa = TSignature::GetInstance("DSA", "Tessarine");
  ASSERT_NE(Dsa, nullptr);
  EXPECT_EQ(Dsa->AlgorithmName(), "SHA/DSA");
  // The replacement compares exactly, so "dsa" is looked up as it stands. Ignoring case does not
  // help, since no class is registered under that name.
  EXPECT_EQ(TSignature::GetInstance("dsa", "Tessarine"), nullptr);
}

}  // namespace
}  // namespace signature
