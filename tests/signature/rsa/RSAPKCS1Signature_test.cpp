/*
 * Exercises the MD5-with-RSA signature engine from outside, comparing its output with blocks the
 * tests build themselves. The fixture fills the algorithm registries before each test and empties
 * them afterwards; its helpers then run a fresh engine through init, update and sign or verify.
 * Encoding builds the expected padded block and RawSign applies the private operation to whatever
 * block it is given, so a test can present a signature the engine itself would not make. Further
 * tests cover modulus sizes, engine reuse, error texts, stored vectors and, where OpenSSL is
 * installed, agreement with it in both directions.
 */
#include "signature/rsa/RSAPKCS1Signature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "signature/registry/AlgorithmRegistry.h"
#include "signature/registry/CryptixError.h"
#include "signature/registry/MD5.h"
#include "signature/rsa/RSAAlgorithm.h"
#include "signature/rsa/RSARegistration.h"
#include "tests/signature/TestData.h"
#include "oracles/RSATestKeys.h"

#ifdef SETUP_HAVE_OPENSSL
#include "oracles/OpenSslOracle.h"
#endif

namespace signature {
namespace {

using test::Bytes;
using test::FromBytes;
using TBytes = std::vector<std::uint8_t>;

// These 18 bytes go directly before the 16 digest bytes. The fixed positions used below (separator
// 93, prefix 94, digest 112 in a 128-byte block) depend on that length.
const TBytes kMD5Prefix = {0x30, 0x20, 0x30, 0x0c, 0x06, 0x08, 0x2a, 0x86, 0x48,
                           0x86, 0xf7, 0x0d, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10};

TBytes Md5Of(const TBytes& Msg) { return TMD5().DigestOf(Msg); }

// 00 01 FF.. 00 Prefix Digest, Length bytes long.
TBytes Encoding(std::size_t Length, const TBytes& Prefix, const TBytes& Digest) {
  // Starting with FF everywhere means the filler needs no length calculation: it is whatever the
  // later writes leave untouched. Length must be at least Tail + 3. With 34 bytes of prefix and
  // digest that is 37, which leaves no filler at all.
  TBytes Block(Length, 0xFF);
  Block[0] = 0x00;
  Block[1] = 0x01;
  const std::size_t Tail = Prefix.size() + Digest.size();
  // For Length 128 and Tail 34 the separator lands at 128 - 34 - 1 = 93.
  Block[Length - Tail - 1] = 0x00;
  std::copy(Prefix.begin(), Prefix.end(), Block.end() - static_cast<std::ptrdiff_t>(Tail));
  std::copy(Digest.begin(), Digest.end(), Block.end() - static_cast<std::ptrdiff_t>(Digest.size()));
  return Block;
}

class PKCS1Test : public ::testing::Test {
 protected:
  // Clearing first drops registrations left by earlier code in the same process. MD5 must be
  // registered along with the RSA algorithms, because the engine obtains its digest through the
  // registry and cannot be created without it.
  void SetUp() override {
    FreeCryptixRegistries();
    RegisterMessageDigests({&ClassOf<TMD5, TMessageDigest>});
    RegisterRSAAlgorithms();
  }
  void TearDown() override { FreeCryptixRegistries(); }

  // A new engine for each call keeps digest state and keys from leaking between checks. False
  // means the signature was refused; a key the engine rejects surfaces as an exception from
  // InitVerify instead.
  static bool Verify(const TKey& Public, const TBytes& Msg, const TBytes& Sig) {
    TMD5_RSA_PKCS1Signature Engine;
    Engine.InitVerify(Public);
    Engine.Update(Msg);
    return Engine.Verify(Sig);
  }
  static TBytes Sign(const TKey& Private, const TBytes& Msg) {
    TMD5_RSA_PKCS1Signature Engine;
    Engine.InitSign(Private);
    Engine.Update(Msg);
    return Engine.Sign();
  }
  // Block^d mod n with the test key: a signature over any block, well formed or not.
  TBytes RawSign(const TBytes& Block) const {
    const TBaseRSAPrivateKey& Pri = *Key->Private;
    // The result is padded to 128 bytes, so this helper fits only the 1024-bit shared key; the
    // small-modulus test has its own version. The leading 00 of a block keeps its integer below
    // the modulus.
    return IntegerToBigEndian(*TRSAAlgorithm::RSA(FromBytes(Block), Pri.GetN(), Pri.GetD()), 128);
  }
  // Printed with failures so that a run with a generated key can be repeated.
  const unsigned Seed = test::SharedKey().Seed;
  // Points into the shared key, which the fixture does not own.
  const tools::TSigningKey* const Key = &test::SharedKey().Key;
};

TEST_F(PKCS1Test, SignatureIsTheRawOperationOnTheEncodingAndVerifies) {
  const TBytes Msg = Bytes("CustomRes.dll");
  const TBytes Sig = Sign(*Key->Private, Msg);
  ASSERT_EQ(Sig.size(), 128u);
  // This padding has no random part, so the engine's signature must match the independently built
  // one byte for byte.
  EXPECT_EQ(Sig, RawSign(Encoding(128, kMD5Prefix, Md5Of(Msg)))) << "seed " << Seed;
  EXPECT_TRUE(Verify(*Key->Public, Msg, Sig)) << "seed " << Seed;
  // Looks at the block from the verifying side, after Update and before any Verify, where a wrong
  // encoding shows directly and not just as a failed comparison.
  const TInteger Encoded = [&] {
    TMD5_RSA_PKCS1Signature Engine;
    Engine.InitVerify(*Key->Public);
    Engine.Update(Msg);
    return Engine.EncodeDigest();
  }();
  // An integer cannot hold the leading 00, so the fixed width of 128 restores it.
  const TBytes Product = IntegerToBigEndian(Encoded, 128);
  EXPECT_EQ(Product, Encoding(128, kMD5Prefix, Md5Of(Msg)));
  // The product's own block, field by field: 00 01, 128 - 3 - 18 - 16 = 91 bytes of FF filler,
  // the zero separator, the DigestInfo prefix and the digest.
  ASSERT_EQ(Product.size(), 128u);
  EXPECT_EQ(Product[0], 0x00);
  EXPECT_EQ(Product[1], 0x01);
  // The filler occupies indexes 2 to 92, hence the end iterator at 93.
  EXPECT_EQ(std::count(Product.begin() + 2, Product.begin() + 93, 0xFF), 91);
  EXPECT_EQ(Product[93], 0x00);
  EXPECT_EQ(TBytes(Product.begin() + 94, Product.begin() + 112), kMD5Prefix);
  EXPECT_EQ(TBytes(Product.begin() + 112, Product.end()), Md5Of(Msg));
}

// Forged or damaged signatures, each made with the raw private operation over a block that is
// not the encoding of the message's digest. All must be refused.
TEST_F(PKCS1Test, RejectsForgedAndDamagedSignatures) {
  const TBytes Msg = Bytes("the signed library");
  const TBytes D = Md5Of(Msg);
  const TBytes Good = Encoding(128, kMD5Prefix, D);
  TBytes Md2Prefix = kMD5Prefix;
  Md2Prefix[13] = 0x02;  // 1.2.840.113549.2.2, MD2
  // Two bytes shorter than kMD5Prefix, so Encoding makes up the difference with filler: 128 - 3 -
  // 16 - 16 = 93 bytes of FF. The block keeps its full length and differs from the accepted one in
  // prefix and filler only.
  const TBytes NoNullPrefix = {0x30, 0x1e, 0x30, 0x0a, 0x06, 0x08, 0x2a, 0x86,
                               0x48, 0x86, 0xf7, 0x0d, 0x02, 0x05, 0x04, 0x10};
  struct Case {
    const char* Name;
    TBytes Block;
  };
  std::vector<Case> Cases;
  TBytes Type2 = Good;
  Type2[1] = 0x02;
  Cases.push_back({"block type 02", Type2});
  TBytes Type0 = Good;
  Type0[1] = 0x00;
  Cases.push_back({"block type 00", Type0});
  TBytes ZeroInFiller = Good;
  // Index 40 lies inside the filler (2 to 92). A check that merely searched for the first zero
  // would take it for the separator.
  ZeroInFiller[40] = 0x00;
  Cases.push_back({"zero inside the filler", ZeroInFiller});
  // The byte after the filler must be the zero separator (at 128 - 18 - 16 - 1 = 93); with FF there
  // the filler runs one byte longer and no separator follows.
  struct Separator {
    const char* Name;
    std::uint8_t Value;
  };
  for (const Separator& S : {Separator{"separator 01", 0x01}, Separator{"separator 80", 0x80},
                             Separator{"separator FF", 0xFF}}) {
    TBytes Block = Good;
    Block[93] = S.Value;
    Cases.push_back({S.Name, Block});
  }
  // The 127-byte encoding has 90 filler bytes and its digest ends at index 126. The appended 00
  // fills index 127, so the total length is right while the digest no longer sits at the end.
  TBytes Trailing = Encoding(127, kMD5Prefix, D);
  Trailing.push_back(0x00);
  Trailing[0] = 0x00;
  Cases.push_back({"byte after the digest", Trailing});
  Cases.push_back({"MD2 prefix", Encoding(128, Md2Prefix, D)});
  Cases.push_back({"prefix without its NULL", Encoding(128, NoNullPrefix, D)});
  Cases.push_back({"digest of another message", Encoding(128, kMD5Prefix, Md5Of(Bytes("other")))});
  // Here the spare byte goes in front: the block reads 00 00 01, then 90 bytes of FF, with the
  // digest correctly at the end. As an integer it equals the 127-byte encoding.
  TBytes Short = Encoding(127, kMD5Prefix, D);
  Short.insert(Short.begin(), 0x00);
  Cases.push_back({"filler one byte short", Short});

  // The control case: it shows that RawSign yields acceptable signatures, so the refusals below
  // are due to the altered blocks.
  EXPECT_TRUE(Verify(*Key->Public, Msg, RawSign(Good))) << "seed " << Seed;
  for (const Case& C : Cases) {
    EXPECT_FALSE(Verify(*Key->Public, Msg, RawSign(C.Block))) << C.Name << ", seed " << Seed;
  }
}

TEST_F(PKCS1Test, RejectsSignaturePlusModulus) {
  const TBytes Msg = Bytes("the signed library");
  const TBytes Sig = Sign(*Key->Private, Msg);
  TInteger Forged = FromBytes(Sig);
  // Adding n leaves the value unchanged modulo n, so the public operation alone would recover the
  // same correct block. Only a range check on the signature can tell the two apart.
  IAdd(Forged, Key->Public->GetN());
  EXPECT_TRUE(Verify(*Key->Public, Msg, Sig));
  EXPECT_FALSE(Verify(*Key->Public, Msg, test::ToBytes(Forged))) << "seed " << Seed;
  // The modulus itself is congruent to 0 and must be refused as out of range too.
  EXPECT_FALSE(Verify(*Key->Public, Msg, test::ToBytes(Key->Public->GetN())));
}

TEST_F(PKCS1Test, LeadingZeroBytesOfTheSignatureMakeNoDifference) {
  const TBytes Msg = Bytes("abc");
  TBytes Sig = Sign(*Key->Private, Msg);
  // Four zeros in front make 132 bytes, longer than the modulus but with the same integer value.
  TBytes Padded(4, 0);
  Padded.insert(Padded.end(), Sig.begin(), Sig.end());
  EXPECT_TRUE(Verify(*Key->Public, Msg, Padded));
  while (!Sig.empty() && Sig[0] == 0) Sig.erase(Sig.begin());
  EXPECT_TRUE(Verify(*Key->Public, Msg, Sig));
  // An empty signature has to give false; an exception here would fail the test.
  EXPECT_FALSE(Verify(*Key->Public, Msg, {}));
}

TEST_F(PKCS1Test, ShortestModulusTakesNoFillerAndOneByteLessIsRefused) {
  // One generator serves the cases in turn, so adding or reordering cases changes the keys that
  // later ones get.
  std::mt19937 Rng(Seed);
  struct Case {
    int PBits, QBits;
    bool Accepted;
  };
  // The encoding needs 3 + 18 + 16 = 37 bytes. 288 bits make 36 bytes and are refused; 289 bits
  // round up to 37 and pass without filler, as do 296 bits; 320 bits give 40 bytes and 3 of
  // filler.
  for (Case C : {Case{144, 144, false}, Case{144, 145, true}, Case{148, 148, true}, Case{160, 160, true}}) {
    const tools::TSigningKey Small = test::KeyFromPrimeSizes(C.PBits, C.QBits, Rng);
    TMD5_RSA_PKCS1Signature Engine;
    const std::string Error = test::ErrorText([&] { Engine.InitVerify(*Small.Public); });
    if (!C.Accepted) {
      EXPECT_EQ(Error, "Signer's public key modulus too short.") << C.PBits + C.QBits << " bits";
      // A refused key must not leave the engine half initialised, and signing has to apply the
      // same limit.
      EXPECT_EQ(Engine.State(), TSignature::TState::Uninitialized);
      EXPECT_THROW(Sign(*Small.Private, Bytes("x")), ECryptix);
      continue;
    }
    EXPECT_EQ(Error, "(no exception)");
    const TBytes Sig = Sign(*Small.Private, Bytes("x"));
    // The length follows the modulus, rounded up to whole bytes: (289 + 7) / 8 = 37.
    EXPECT_EQ(Sig.size(), static_cast<std::size_t>((Small.Public->GetN().BitSize() + 7) / 8));
    EXPECT_TRUE(Verify(*Small.Public, Bytes("x"), Sig)) << "seed " << Seed;
    EXPECT_FALSE(Verify(*Small.Public, Bytes("y"), Sig)) << "seed " << Seed;
  }
}

// On a 40-byte modulus the filler is 3 bytes long; a block whose filler is one byte short (and so
// one byte shorter as a whole) is refused, as are the block types other than 01.
TEST_F(PKCS1Test, RejectsAShortFillerOnASmallModulus) {
  std::mt19937 Rng(Seed);
  const tools::TSigningKey Small = test::KeyFromPrimeSizes(160, 160, Rng);
  const TBaseRSAPrivateKey& Pri = *Small.Private;
  const std::size_t k = static_cast<std::size_t>(Pri.GetN().ByteSize());
  ASSERT_EQ(k, 40u);
  // Same operation as RawSign, but with this key and a width of k bytes.
  auto RawSignSmall = [&](const TBytes& Block) {
    return IntegerToBigEndian(*TRSAAlgorithm::RSA(FromBytes(Block), Pri.GetN(), Pri.GetD()), k);
  };
  const TBytes Msg = Bytes("x"), D = Md5Of(Msg);
  EXPECT_TRUE(Verify(*Small.Public, Msg, RawSignSmall(Encoding(k, kMD5Prefix, D)))) << "seed " << Seed;
  // 39 bytes leave 39 - 37 = 2 of filler; the 00 in front brings the block back to 40.
  TBytes Short = Encoding(k - 1, kMD5Prefix, D);
  Short.insert(Short.begin(), 0x00);
  EXPECT_FALSE(Verify(*Small.Public, Msg, RawSignSmall(Short))) << "seed " << Seed;
  // 37 bytes leave no filler, so three zeros in front are needed to reach 40.
  TBytes NoFiller = Encoding(k - 3, kMD5Prefix, D);
  NoFiller.insert(NoFiller.begin(), 3, 0x00);
  EXPECT_FALSE(Verify(*Small.Public, Msg, RawSignSmall(NoFiller))) << "seed " << Seed;
}

TEST_F(PKCS1Test, EngineStartsOverAfterEachMessageAndReinitialisationForgetsTheSigner) {
  std::mt19937 Rng(99);
  const tools::TSigningKey Other = test::KeyFromPrimeSizes(256, 256, Rng, 80);
  TMD5_RSA_PKCS1Signature Engine;
  Engine.InitSign(*Key->Private);
  Engine.Update(Bytes("one"));
  const TBytes SigOne = Engine.Sign();
  // No second InitSign: Sign must have reset the digest and kept the key. Otherwise SigTwo would
  // cover "onetwo" and fail the check below.
  Engine.Update(Bytes("two"));
  const TBytes SigTwo = Engine.Sign();
  EXPECT_TRUE(Verify(*Key->Public, Bytes("two"), SigTwo));
  // After signing with one key, a verification under another key must use that key's public
  // exponent only, not the primes left from the signing.
  const TBytes OtherSig = Sign(*Other.Private, Bytes("one"));
  Engine.InitVerify(*Other.Public);
  Engine.Update(Bytes("one"));
  EXPECT_TRUE(Engine.Verify(OtherSig));
  // Repeats the message without a new InitVerify, since Verify has to reset the digest as Sign
  // does.
  Engine.Update(Bytes("one"));
  EXPECT_TRUE(Engine.Verify(OtherSig));
  // Going back to the first key shows that InitVerify replaces the previous public key.
  Engine.InitVerify(*Key->Public);
  Engine.Update(Bytes("one"));
  EXPECT_TRUE(Engine.Verify(SigOne));
}

TEST_F(PKCS1Test, StateAndKeyErrors) {
  TMD5_RSA_PKCS1Signature Engine;
  const TBytes Data = Bytes("x");
  // The Engine-prefixed calls go past the public wrapper and meet the engine's own state checks.
  // Verify, further down, stops at the wrapper's check, which has a different text.
  EXPECT_EQ(test::ErrorText([&] { Engine.EngineVerify(Data); }),
            "MD5/RSA/PKCS#1: Not initialized for verification");
  EXPECT_EQ(test::ErrorText([&] { Engine.EngineUpdate(Data, 0, 1); }), "MD5/RSA/PKCS#1: Not initialized");
  EXPECT_EQ(test::ErrorText([&] { Engine.EngineUpdateByte(1); }), "MD5/RSA/PKCS#1: Not initialized");
  EXPECT_EQ(test::ErrorText([&] { Engine.EngineSign(); }), "MD5/RSA/PKCS#1: Not initialized for signing");
  EXPECT_EQ(test::ErrorText([&] { Engine.Verify(Data); }), "object not initialized for verification");

  // A pair without keys has to give the ordinary wrong-key error, as does a key of the wrong half.
  TKeyPair Pair(nullptr, nullptr);
  EXPECT_EQ(test::ErrorText([&] { Engine.InitVerify(Pair); }), "Not a RSA public key");
  EXPECT_EQ(test::ErrorText([&] { Engine.InitVerify(*Key->Private); }), "Not a RSA public key");
  EXPECT_EQ(test::ErrorText([&] { Engine.InitSign(*Key->Public); }), "Not a RSA private key");
  EXPECT_EQ(Engine.State(), TSignature::TState::Uninitialized);
  Engine.InitVerify(*Key->Public);
  // Being ready to verify does not permit signing.
  EXPECT_EQ(test::ErrorText([&] { Engine.EngineSign(); }), "MD5/RSA/PKCS#1: Not initialized for signing");
}

TEST_F(PKCS1Test, RegistryHandsOutTheEngineOnceAndNeedsMD5) {
  // SetUp has already registered these, so this repeats the call and expects lookup to keep
  // working. The lower-case name checks that lookup ignores case.
  RegisterRSAAlgorithms();
  auto Engine = TSignature::GetInstance("md5/rsa/pkcs#1", "Tessarine");
  ASSERT_NE(Engine, nullptr);
  EXPECT_EQ(Engine->AlgorithmName(), "MD5/RSA/PKCS#1");
  // Removes MD5 as well, and only the RSA algorithms come back. Registration still succeeds; the
  // missing digest is reported when an engine is requested.
  FreeCryptixRegistries();
  RegisterRSAAlgorithms();
  EXPECT_EQ(test::ErrorText([] { TSignature::GetInstance("MD5/RSA/PKCS#1", "Tessarine"); }),
            "MD5/RSA/PKCS#1: Unable to instantiate the MessageDigest");
}

// Signatures OpenSSL made under a key whose private half is gone: both builds verify them.
TEST_F(PKCS1Test, VerifiesOpenSslVectorsAndRefusesTheirDamagedForms) {
  const auto Lines = test::ReadCaseLines("signature/pkcs1-md5-openssl.txt");
  // Two key lines, n then e, and at least one signature case.
  ASSERT_GE(Lines.size(), 3u);
  auto Field = [&](std::size_t Line, const char* Name) {
    std::istringstream In(Lines[Line]);
    std::string Tag, Hex;
    In >> Tag >> Hex;
    if (Tag != Name) throw std::runtime_error("expected " + std::string(Name) + ": " + Lines[Line]);
    // Hex of odd length gets a leading zero so that it splits into whole bytes: "abc" becomes
    // "0abc".
    return FromBytes(test::CaseBytes(Hex.size() % 2 ? "0" + Hex : Hex));
  };
  const TInteger n = Field(0, "n"), e = Field(1, "e");
  const TBaseRSAPublicKey Public(&n, &e);
  ASSERT_EQ(n.BitSize(), 1024);
  ASSERT_EQ(e.BitSize(), 80);
  for (std::size_t I = 2; I < Lines.size(); ++I) {
    std::istringstream In(Lines[I]);
    int Verdict = -1;
    std::string Msg, Sig, Name;
    In >> Verdict >> Msg >> Sig;
    std::getline(In, Name);
    // A verdict of 1 means the signature must verify; any other value means it must be refused.
    EXPECT_EQ(Verify(Public, test::CaseBytes(Msg), test::CaseBytes(Sig)), Verdict == 1) << Name;
  }
}

#ifdef SETUP_HAVE_OPENSSL
// Keys made by OpenSSL: byte-identical signatures, each side verifies the other's, including
// signatures that begin with a zero byte, and each side refuses a damaged one.
TEST_F(PKCS1Test, InteroperatesWithOpenSsl) {
  std::mt19937 Rng(Seed);
  TBytes E(10);
  test::SeededRandom(Rng)(E);
  // Setting the top bit makes the ten bytes an exponent of exactly 80 bits. The low bit makes it
  // odd, which RSA requires because the exponent must be invertible modulo an even number.
  E[0] |= 0x80;
  E[9] |= 1;
  test::TPkey Pkey = test::MakeRsaKey(1024, E);
  const TInteger n = FromBytes(test::RsaParam(Pkey.get(), "n")),
                 e = FromBytes(test::RsaParam(Pkey.get(), "e"));
  const TBaseRSAPublicKey Public(&n, &e);
  // Built from d and the two primes; the modulus is not passed in.
  const TRawRSAPrivateKey Private(FromBytes(test::RsaParam(Pkey.get(), "d")),
                                  FromBytes(test::RsaParam(Pkey.get(), "rsa-factor1")),
                                  FromBytes(test::RsaParam(Pkey.get(), "rsa-factor2")));
  bool SawLeadingZero = false;
  // Runs at least 16 messages, then stops at the first signature with a leading zero. About one in
  // 256 has one, so reaching 4096 without any is very unlikely.
  for (int I = 0; I < 4096 && !(SawLeadingZero && I >= 16); ++I) {
    // Lengths cycle from 0 to 199, so the first message is empty.
    TBytes Msg(static_cast<std::size_t>(I % 200));
    test::SeededRandom(Rng)(Msg);
    const TBytes Theirs = test::SignMd5(Pkey.get(), Msg);
    const TBytes Ours = Sign(Private, Msg);
    ASSERT_EQ(Ours, Theirs) << "message " << I << ", seed " << Seed;
    ASSERT_TRUE(Verify(Public, Msg, Theirs)) << "message " << I << ", seed " << Seed;
    ASSERT_TRUE(test::VerifyMd5(Pkey.get(), Msg, Ours)) << "message " << I << ", seed " << Seed;
    if (Ours[0] == 0) {
      SawLeadingZero = true;
      TBytes Stripped(Ours.begin() + 1, Ours.end());
      EXPECT_TRUE(Verify(Public, Msg, Stripped)) << "seed " << Seed;
    }
    TBytes Damaged = Ours;
    // The flipped bit moves on one byte per message and wraps at the signature's length.
    Damaged[static_cast<std::size_t>(I) % Damaged.size()] ^= 0x01;
    EXPECT_FALSE(Verify(Public, Msg, Damaged)) << "message " << I << ", seed " << Seed;
    EXPECT_FALSE(test::VerifyMd5(Pkey.get(), Msg, Damaged));
  }
  // Fails the test if the stripped-signature branch above never ran.
  EXPECT_TRUE(SawLeadingZero) << "no signature began with a zero byte, seed " << Seed;
}
#endif

}  // namespace
}  // namespace signature
