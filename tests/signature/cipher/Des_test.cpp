/*
 * Checks the DES and triple DES ciphers against published vectors and against each other. Ciphers
 * are made by name through the shared test helpers, or built directly where a key mode has to be
 * chosen; each is given a key by InitEncrypt before Crypt runs. The remaining cases cover ignored
 * parity bits, refused short keys, keys formed by the masked and derived modes, and triple DES
 * collapsing to single DES.
 */
#include "signature/cipher/Des.h"

#include "signature/registry/CryptixError.h"
#include "tests/signature/cipher/CipherTestSupport.h"

namespace signature {
namespace {

using test::FromHex;
using test::Make;
using test::RawKey;
using Bytes = std::vector<std::uint8_t>;

TEST(Des, KnownAnswers) { test::CheckKnownAnswers("DES", "des-fips46.txt"); }

TEST(Des_EDE3, KnownAnswers) { test::CheckKnownAnswers("DES-EDE3", "tdes-sp800-20.txt"); }

TEST(Des, ParityBitsDoNotMatter) {
  const Bytes Plain = test::RandomBytes(8);
  Bytes KeyBytes = test::RandomBytes(8);
  auto E = Make("DES");
  auto Key = RawKey(KeyBytes);
  E->InitEncrypt(Key.get());
  const Bytes Reference = E->Crypt(Plain, 0, 8);
  for (int Flip = 0; Flip < 8; ++Flip) {
    // Flips add up, as no bit is put back: the last pass uses a key differing from the reference
    // in the low bit of all eight bytes.
    KeyBytes[Flip] ^= 1;
    auto Other = RawKey(KeyBytes);
    E->InitEncrypt(Other.get());
    EXPECT_EQ(E->Crypt(Plain, 0, 8), Reference) << Flip;
  }
}

TEST(Des, ShortKeysAreRefused) {
  for (const char* T : {"DES", "DES-EDE3", "DES/CBC"}) {
    auto C = Make(T);
    // One byte short of what each cipher needs: 23 of 24, or 7 of 8.
    auto Key = RawKey(Bytes(std::string(T) == "DES-EDE3" ? 23 : 7, 1));
    // The message carries the bare cipher name, so "DES/CBC" is reported as "DES".
    const std::string Name = std::string(T) == "DES-EDE3" ? "DES-EDE3" : "DES";
    try {
      C->InitEncrypt(Key.get());
      ADD_FAILURE() << T;
    } catch (const ECryptix& E) {
      EXPECT_EQ(std::string(E.what()), Name + ": Invalid user key length");
    }
    EXPECT_EQ(C->State(), TCipher::csUninitialized);
  }
}

// The masked-key and derived-key modes give plain DES under the key they form.
TEST(Des, KeyModesFormTheirKeys) {
  const Bytes KeyBytes = FromHex("f1e2d3c4b5a69788");
  const Bytes Plain = FromHex("0011223344556677");
  auto Encrypt = [&](const Bytes& K, TDes::TKeyMode Mode) {
    TDes C(false);
    C.SetKeyMode(Mode);
    auto Key = RawKey(K);
    C.InitEncrypt(Key.get());
    return C.Crypt(Plain, 0, 8);
  };
  Bytes Masked = KeyBytes;
  // Bytes at even indexes lose their high nibble and the others stay whole: f1 e2 d3 becomes 01 e2
  // 03.
  for (int i = 0; i < 8; i += 2) Masked[i] &= 0x0F;
  EXPECT_EQ(Encrypt(KeyBytes, TDes::kmMasked), Encrypt(Masked, TDes::kmPlain));

  Bytes K = KeyBytes;
  for (auto& B : K) B &= 0xFE;
  const Bytes D1(kDesDerivationKey1.begin(), kDesDerivationKey1.end());
  const Bytes D2(kDesDerivationKey2.begin(), kDesDerivationKey2.end());
  TDes Helper(false);
  auto Key1 = RawKey(D1);
  Helper.InitEncrypt(Key1.get());
  const Bytes E = Helper.Crypt(K, 0, 8);
  // Feeds the parity-stripped key back into its encryption, then keeps bits 1 to 3 of even bytes
  // and bits 1 to 7 of odd ones. Encrypting this under the second constant gives the derived key.
  for (int i = 0; i < 8; ++i) K[i] = static_cast<std::uint8_t>((E[i] ^ K[i]) & (i % 2 == 0 ? 0x0E : 0xFE));
  auto Key2 = RawKey(D2);
  Helper.InitEncrypt(Key2.get());
  const Bytes Derived = Helper.Crypt(K, 0, 8);
  EXPECT_EQ(Encrypt(KeyBytes, TDes::kmDerived), Encrypt(Derived, TDes::kmPlain));
  EXPECT_NE(Encrypt(KeyBytes, TDes::kmDerived), Encrypt(KeyBytes, TDes::kmPlain));
#ifdef SETUP_HAVE_OPENSSL
  EXPECT_EQ(Encrypt(KeyBytes, TDes::kmDerived), test::OpenSSLCrypt("DES-ECB", Derived, Plain, true, false));
#endif
}

TEST(Des_EDE3, EqualKeysGiveSingleDes) {
  const Bytes K = test::RandomBytes(8);
  Bytes K3 = K;
  // With three equal keys the middle decryption undoes the first encryption, which leaves one DES
  // pass.
  K3.insert(K3.end(), K.begin(), K.end());
  K3.insert(K3.end(), K.begin(), K.end());
  const Bytes Plain = test::RandomBytes(64);
  auto Single = Make("DES/CBC");
  auto Triple = Make("DES-EDE3/CBC");
  auto Key = RawKey(K), Key3 = RawKey(K3);
  Single->InitEncrypt(Key.get());
  Triple->InitEncrypt(Key3.get());
  EXPECT_EQ(Single->Crypt(Plain, 0, 64), Triple->Crypt(Plain, 0, 64));
}

}  // namespace
}  // namespace signature
