/*
 * Drives the cipher engine through its public calls: picking a cipher by its transformation
 * string, keying it, feeding it with Update and finishing with Crypt. Update holds back bytes that
 * don't fill a block, and Crypt processes them and adds or removes the padding, so many tests look
 * at the split between these two calls. Error texts are compared in full, which makes their exact
 * wording and spacing part of the contract. The last test runs random data in random pieces and
 * compares with OpenSSL where it is installed.
 */
#include "signature/cipher/Cipher.h"

#include <functional>

#include "signature/cipher/CipherMode.h"
#include "signature/cipher/Des.h"
#include "signature/registry/CryptixError.h"
#include "tests/signature/cipher/CipherTestSupport.h"

namespace signature {
namespace {

using test::ErrorOf;
using test::FromHex;
using test::Make;
using test::RawKey;
using Bytes = std::vector<std::uint8_t>;

// With the plaintext 0123456789abcdef this key gives the block 85e813540f0ab405, used as a fixed
// answer below.
const Bytes kDesKey = FromHex("133457799bbcdff1");

TEST(CipherGetInstance, TransformationItemsPickAlgorithmModeAndPadding) {
  struct Case {
    const char* Transformation;
    const char* Class;  // AlgorithmName of the result
    bool Padded;
    const char* Inner;  // AlgorithmName of the inner cipher, or ""
  };
  // An empty mode item means the same as ECB, and neither creates a mode object: the plain cipher
  // itself comes back. CBC wraps the cipher, so the result names itself CBC and the algorithm is
  // found inside it. Algorithm and padding names match in either case, as the lower-case row
  // shows.
  const Case Cases[] = {
      {"DES", "DES", false, ""},           {"DES/ECB", "DES", false, ""},
      {"DES/", "DES", false, ""},          {"DES//PKCS#7", "DES", true, ""},
      {"des/ECB/pkcs#7", "DES", true, ""}, {"DES/CBC/PKCS#7", "CBC", true, "DES"},
      {"AES/CBC", "CBC", false, "AES"},    {"DES-EDE3/CBC/PKCS#7", "CBC", true, "DES-EDE3"},
      {"RC4", "RC4", false, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Transformation);
    auto Cipher = Make(C.Transformation);
    ASSERT_NE(Cipher, nullptr);
    EXPECT_EQ(Cipher->AlgorithmName(), C.Class);
    EXPECT_EQ(Cipher->PaddingScheme() != nullptr, C.Padded);
    auto* Mode = dynamic_cast<TCipherMode*>(Cipher.get());
    EXPECT_EQ(Mode ? Mode->InnerCipher()->AlgorithmName() : "", C.Inner);
    if (Mode && C.Padded) {
      // The mode and its inner cipher share one padding object, not two equal ones.
      EXPECT_EQ(Mode->InnerCipher()->PaddingScheme(), Cipher->PaddingScheme());
    }
  }
}

TEST(CipherGetInstance, UnknownItems) {
  // These calls go to GetInstance directly and not through Make, so the registration has to be
  // done here.
  test::RegisterAll();
  const std::string P = TCipher::GetProvider();
  // Unlike the algorithm and padding names, the mode name is case-sensitive.
  EXPECT_EQ(ErrorOf([&] { TCipher::GetInstance("DES/ecb", P); }), "ecb not implement");
  EXPECT_EQ(ErrorOf([&] { TCipher::GetInstance("DES/OFB/ZERO", P); }), "ZERO not implement");
  // An unknown algorithm gives a null pointer, while an unknown mode or padding raises an error.
  // Callers have to handle both.
  EXPECT_EQ(TCipher::GetInstance("BLOWFISH/CBC/PKCS#7", P), nullptr);
  EXPECT_EQ(TCipher::GetInstance("DES", "OtherProvider"), nullptr);
  EXPECT_EQ(ErrorOf([&] { TCipher::GetInstance("DES/CBC", "OtherProvider"); }), "CBC not implement");
}

TEST(CipherEngine, PartialBlocksAreKeptBetweenUpdates) {
  auto C = Make("DES");
  auto Key = RawKey(kDesKey);
  C->InitEncrypt(Key.get());
  const Bytes Plain = FromHex("0123456789abcdef");
  EXPECT_TRUE(C->Update(Plain, 0, 3).empty());
  EXPECT_EQ(C->Buffered(), 3);
  EXPECT_TRUE(C->Update(Plain, 3, 4).empty());
  // 3 + 4 bytes leave 7 in the buffer, and the eighth completes the block, which comes out at
  // once.
  EXPECT_EQ(C->Update(Plain, 7, 1), FromHex("85e813540f0ab405"));
  EXPECT_EQ(C->Buffered(), 0);
}

TEST(CipherEngine, PaddingOfAWholeBlockAddsOneBlockCountedInAdvance) {
  auto C = Make("DES//PKCS#7");
  auto Key = RawKey(kDesKey);
  C->InitEncrypt(Key.get());
  // A full block still needs padding, so 8 bytes become 16 in a final call, while 5 bytes fit one
  // padded block. Without the final flag no padding is counted.
  EXPECT_EQ(C->OutBufferSize(8, true), 16);
  EXPECT_EQ(C->OutBufferSize(8, false), 8);
  EXPECT_EQ(C->OutBufferSize(5, true), 8);
  const Bytes Out = C->Crypt(FromHex("0123456789abcdef"), 0, 8);
  ASSERT_EQ(Out.size(), 16u);
  auto D = Make("DES");
  D->InitDecrypt(Key.get());
  // Decrypting the second block without a padding scheme leaves the pad visible: eight bytes of
  // value 8.
  EXPECT_EQ(D->Crypt(Out, 8, 8), Bytes(8, 8));
}

TEST(CipherEngine, FinalEncryptionWithoutPaddingRefusesAPartialBlock) {
  for (const char* T : {"DES", "DES/CBC"}) {
    auto C = Make(T);
    auto Key = RawKey(kDesKey);
    C->InitEncrypt(Key.get());
    // 11 bytes are one block and 3 left over. The error must also empty the buffer, or the
    // leftover would run into the next message.
    EXPECT_EQ(ErrorOf([&] { C->Crypt(Bytes(11, 1), 0, 11); }),
              std::string(C->AlgorithmName()) + ": Non-padding cipher in ENCRYPT state with an incomplete final block");
    EXPECT_EQ(C->Buffered(), 0);
  }
}

TEST(CipherEngine, FinalDecryption) {
  auto Key = RawKey(kDesKey);
  auto C = Make("DES/CBC/PKCS#7");
  C->InitDecrypt(Key.get());
  // Empty input to a padded decryption gives empty output and no error, although a padded
  // encryption never produces an empty result.
  EXPECT_TRUE(C->Crypt(Bytes(), 0, 0).empty());
  EXPECT_EQ(ErrorOf([&] { C->Crypt(Bytes(12, 0), 0, 12); }),
            "CBC: Cipher in DECRYPT state with an incomplete final block");
  EXPECT_EQ(C->Buffered(), 0);
  // Bytes held back by an update and no more in the final call: the data is cut short.
  C->InitDecrypt(Key.get());
  // 12 bytes release one block and keep 4, which the empty final call then finds incomplete.
  EXPECT_TRUE(C->Update(Bytes(12, 0), 0, 12).size() == 8u);
  EXPECT_EQ(ErrorOf([&] { C->Crypt(Bytes(), 0, 0); }), "CBC: Cipher in DECRYPT state with an incomplete final block");
  EXPECT_EQ(C->Buffered(), 0);
}

TEST(CipherEngine, CorruptPaddingIsRefused) {
  // Each last plaintext block, encrypted without padding, is then decrypted with PKCS#7.
  const Bytes Blocks[] = {
      FromHex("0102030405060709"),  // pad byte above the block size
      FromHex("0102030405060700"),  // pad byte 0
      FromHex("0102030405030203"),  // pad bytes that differ from the count
      FromHex("0808080808080807"),
  };
  auto Key = RawKey(kDesKey);
  for (const auto& Plain : Blocks) {
    auto E = Make("DES");
    E->InitEncrypt(Key.get());
    // Without padding one block encrypts to exactly one block, so the padded decryption below sees
    // these bytes as its pad.
    const Bytes Cipher = E->Crypt(Plain, 0, 8);
    auto D = Make("DES//PKCS#7");
    D->InitDecrypt(Key.get());
    EXPECT_EQ(ErrorOf([&] { D->Crypt(Cipher, 0, 8); }), "DES: Invalid number of padding bytes") << test::Hex(Plain);
  }
  // A well-formed pad of a whole block is removed completely.
  auto E = Make("DES");
  E->InitEncrypt(Key.get());
  const Bytes Cipher = E->Crypt(Bytes(8, 8), 0, 8);
  auto D = Make("DES//PKCS#7");
  D->InitDecrypt(Key.get());
  EXPECT_TRUE(D->Crypt(Cipher, 0, 8).empty());
}

TEST(CipherEngine, CbcRestartsFromAZeroChainAtEveryInitialisation) {
  auto Key = RawKey(kDesKey);
  auto C = Make("DES/CBC/PKCS#7");
  const Bytes Plain = test::RandomBytes(40);
  C->InitEncrypt(Key.get());
  const Bytes First = C->Crypt(Plain, 0, 40);
  // Without a reset, the second run would chain from the last ciphertext block of the first and
  // differ from its first block on.
  C->InitEncrypt(Key.get());
  EXPECT_EQ(C->Crypt(Plain, 0, 40), First);
  // The first block equals ECB, since the chain starts at zero.
  auto E = Make("DES");
  E->InitEncrypt(Key.get());
  EXPECT_EQ(E->Crypt(Plain, 0, 8), Bytes(First.begin(), First.begin() + 8));
}

TEST(CipherEngine, ErrorTexts) {
  auto Key = RawKey(kDesKey);
  const Bytes Data(16, 0);
  Bytes Out(16);
  struct Case {
    const char* Expected;
    std::function<void(TCipher&)> Action;
    bool Initialised;
  };
  // The range rows sit just past the limit: offset 9 plus length 8 is 17 of 16 bytes, an output of
  // 15 is one short, and output offset 1 leaves 15 bytes for 16. The padding scheme may change
  // only before the cipher is keyed.
  const Case Cases[] = {
      {"key is null", [](TCipher& C) { C.InitEncrypt(nullptr); }, false},
      {"key is null", [](TCipher& C) { C.InitDecrypt(nullptr); }, false},
      {"cipher uninitialized", [&](TCipher& C) { C.Update(Data, 0, 8); }, false},
      {"cipher uninitialized", [&](TCipher& C) { C.Crypt(Data, 0, 8); }, false},
      {"Cipher is already initialized", [](TCipher& C) { C.SetPaddingScheme(nullptr); }, true},
      {"inLen<0", [&](TCipher& C) { C.Update(Data, 0, -1); }, true},
      {"inLen<0", [](TCipher& C) { C.OutBufferSize(-1, false); }, true},
      {"inOffset < 0  || outOffset < 0 ", [&](TCipher& C) { C.Update(Data, -1, 8); }, true},
      {"inOffset < 0  || outOffset < 0 ", [&](TCipher& C) { C.UpdateInternal(Data, 0, 8, Out, -8, false); }, true},
      {"outData=null", [&](TCipher& C) { C.Update(Data, 0, 8, TBytesOut()); }, true},
      {"input range outside the buffer", [&](TCipher& C) { C.Update(Data, 9, 8); }, true},
      {"output buffer too small", [&](TCipher& C) { C.Update(Data, 0, 16, TBytesOut(Out).first(15)); }, true},
      {"output buffer too small", [&](TCipher& C) { C.UpdateInternal(Data, 0, 16, Out, 1, false); }, true},
      {"inLen < 0", [&](TCipher& C) { C.EngineUpdate(Data, 0, -8, Out, 0); }, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Expected);
    // Each case gets a fresh cipher, so state left by one error can't affect the next. Out is
    // shared by all of them and has to stay zero throughout.
    auto C = Make("DES");
    if (Case.Initialised) C->InitEncrypt(Key.get());
    EXPECT_EQ(ErrorOf([&] { Case.Action(*C); }), Case.Expected);
    EXPECT_EQ(Out, Bytes(16)) << "nothing written on error";
  }
}

// A cipher without block sizes, to show that initialisation refuses it.
class TNoBlocks : public TCipher {
 public:
  TNoBlocks() : TCipher(false) {}
  std::string AlgorithmName() const override { return "NONE"; }
  void EngineInitEncrypt(const TKey&) override {}
  void EngineInitDecrypt(const TKey&) override {}
  std::int32_t EngineUpdate(TBytesIn, std::int32_t, std::int32_t, TBytesOut, std::int32_t) override { return 0; }
};

TEST(CipherEngine, BlockSizesBelowOneAreRefused) {
  TNoBlocks C;
  auto Key = RawKey(kDesKey);
  EXPECT_EQ(ErrorOf([&] { C.InitEncrypt(Key.get()); }), "input or output block size < 1");
  // A failed initialisation must not leave the cipher half keyed, so the next Update still reports
  // it as uninitialized.
  EXPECT_EQ(C.State(), TCipher::csUninitialized);
  EXPECT_EQ(ErrorOf([&] { C.Update(Bytes(8), 0, 8); }), "cipher uninitialized");
}

TEST(CbcMode, ModeWithoutInnerCipherOrChain) {
  auto Key = RawKey(kDesKey);
  const Bytes In(8);
  Bytes Out(8);
  TCBCMode Bare(false);
  EXPECT_EQ(ErrorOf([&] { Bare.SetCipher(nullptr); }), "cipher is null");
  EXPECT_EQ(ErrorOf([&] { Bare.InitEncrypt(Key.get()); }), "cipher is null");
  EXPECT_EQ(ErrorOf([&] { Bare.EngineUpdate(In, 0, 8, Out, 0); }), "CBC: IV is not set");
  TCBCMode Unkeyed(false);
  // The mode takes its block size from the inner cipher. With that in place, the complaint moves
  // from the IV to the missing key.
  Unkeyed.SetCipher(std::make_unique<TDes>(true));
  EXPECT_EQ(Unkeyed.BlockSize(), 8);
  EXPECT_EQ(ErrorOf([&] { Unkeyed.EngineUpdate(In, 0, 8, Out, 0); }), "CBC: Cipher not initialized");
}

TEST(CbcMode, DecryptsInPlace) {
  auto Key = RawKey(kDesKey);
  const Bytes Plain = test::RandomBytes(64);
  auto E = Make("DES-EDE3/CBC");
  auto Key3 = RawKey(test::RandomBytes(24));
  E->InitEncrypt(Key3.get());
  Bytes Data = E->Crypt(Plain, 0, 64);
  auto D = Make("DES-EDE3/CBC");
  D->InitDecrypt(Key3.get());
  // Input and output are the same buffer here. CBC decryption combines each block with the
  // previous ciphertext block, so the mode has to keep a copy of that block before the plaintext
  // overwrites it.
  EXPECT_EQ(D->UpdateInternal(Data, 0, 64, Data, 0, true), 64);
  EXPECT_EQ(Data, Plain);
}

TEST(CipherEngine, UpdateIntoACallersBufferWritesOnlyWhatItReports) {
  auto Key = RawKey(kDesKey);
  auto C = Make("DES/CBC");
  C->InitEncrypt(Key.get());
  const Bytes Plain = test::RandomBytes(24);
  // The 0xEE filler shows up any write beyond the 16 bytes reported: 20 bytes give two blocks and
  // hold back 4.
  Bytes Out(24, 0xEE);
  EXPECT_EQ(C->Update(Plain, 0, 20, Out), 16);
  EXPECT_EQ(Bytes(Out.begin() + 16, Out.end()), Bytes(8, 0xEE));
  // The held 4 bytes and these 4 complete the third block, written right after the first two.
  EXPECT_EQ(C->Update(Plain, 20, 4, TBytesOut(Out).subspan(16)), 8);
}

TEST(PaddingScheme, BlockSizesAndPadding) {
  TPKCS7 P("DES");
  EXPECT_EQ(ErrorOf([&] { P.SetBlockSize(0); }), "DES: 0 is not a valid block size");
  // The pad byte carries the pad length, which can be as large as the block, so a block size above
  // 255 could not be expressed.
  EXPECT_EQ(ErrorOf([&] { P.SetBlockSize(256); }), "DES: 256 is not a valid block size");
  Bytes Eight(8);
  EXPECT_EQ(ErrorOf([&] { P.Pad(Eight, -1, 0); }), "Invalid offset or length");
  P.SetBlockSize(8);
  struct Case {
    int Len, PadLength;
  };
  // The pad length is 8 - Len % 8, between 1 and 8: 13 bytes need 3, and 0 or 8 bytes need a whole
  // block of 8.
  for (const Case C : {Case{0, 8}, Case{1, 7}, Case{7, 1}, Case{8, 8}, Case{13, 3}}) {
    EXPECT_EQ(P.PadLength(C.Len), C.PadLength) << C.Len;
    Bytes Buf(C.Len + C.PadLength, 0xAA);
    EXPECT_EQ(P.Pad(Buf, 0, C.Len), C.PadLength);
    EXPECT_EQ(Bytes(Buf.end() - C.PadLength, Buf.end()), Bytes(C.PadLength, C.PadLength));
    EXPECT_EQ(P.Unpad(Buf, 0, static_cast<std::int32_t>(Buf.size())), C.Len);
  }
  EXPECT_EQ(P.Unpad(Bytes(), 0, 0), 0);
}

// Every cipher against OpenSSL over random data of random length, fed in random Update splits:
// CBC with the zero chaining block and PKCS#7 for the block ciphers, the plain stream for RC4.
TEST(CipherEngine, RandomSplitsAgreeWithOpenSSLAndRoundTrip) {
  struct Case {
    const char* Transformation;
    const char* OpenSSLName;
    std::size_t KeyLength;
    bool Padded;
  };
  const Case Cases[] = {
      {"DES/CBC/PKCS#7", "DES-CBC", 8, true},
      {"DES-EDE3/CBC/PKCS#7", "DES-EDE3-CBC", 24, true},
      {"AES/CBC/PKCS#7", "AES-256-CBC", 32, true},
      {"AES/CBC", "AES-256-CBC", 32, false},
      {"RC4", "RC4", 16, false},
      {"RC4", "RC4", 5, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Transformation);
    for (int Round = 0; Round < 60; ++Round) {
      const Bytes KeyBytes = test::RandomBytes(C.KeyLength);
      auto Key = RawKey(KeyBytes);
      std::size_t Length = test::Rng()() % 300;
      // A block cipher without padding refuses a partial last block, so the length is rounded
      // down, for example 299 to 288. RC4 is a stream cipher and takes any length.
      if (!C.Padded && std::string(C.Transformation) != "RC4") Length -= Length % 16;
      const Bytes Plain = test::RandomBytes(Length);
      auto E = Make(C.Transformation);
      E->InitEncrypt(Key.get());
      // The reference result comes from a single pass, so equality also shows that the way the
      // data is split has no effect.
      const Bytes Encrypted = test::RunSplit(*E, Plain);
#ifdef SETUP_HAVE_OPENSSL
      ASSERT_EQ(test::Hex(Encrypted), test::Hex(test::OpenSSLCrypt(C.OpenSSLName, KeyBytes, Plain, true, C.Padded)));
#endif
      auto D = Make(C.Transformation);
      D->InitDecrypt(Key.get());
      // With padding, the last byte is kept for the final call. Otherwise the random split could
      // hand everything to Update, and the pad bytes would stay in the output.
      ASSERT_EQ(test::RunSplit(*D, Encrypted, C.Padded), Plain);
    }
  }
}

}  // namespace
}  // namespace signature
