// Shared pieces of the cipher tests: hex decoding, raw keys, a registry with the ciphers in it,
// random data with a printed seed, and OpenSSL as the oracle where it is installed (natively).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "signature/cipher/AES.h"
#include "signature/cipher/Cipher.h"
#include "signature/cipher/CipherRegistration.h"
#include "signature/registry/AlgorithmRegistry.h"
#include "signature/registry/CryptixError.h"
#include "signature/registry/Keys.h"
#include "tests/signature/TestData.h"

#ifdef SETUP_HAVE_OPENSSL
#include <openssl/evp.h>
#include <openssl/provider.h>
#endif

namespace signature::test {

inline std::vector<std::uint8_t> FromHex(const std::string& S) {
  std::vector<std::uint8_t> Out;
  for (std::size_t i = 0; i + 1 < S.size(); i += 2) Out.push_back(static_cast<std::uint8_t>(std::stoi(S.substr(i, 2), nullptr, 16)));
  return Out;
}

// The text of the cipher library's error that Action raises, or "(no error)".
inline std::string ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const ECryptix& E) {
    return E.what();
  }
  return "(no error)";
}

inline std::unique_ptr<TKey> RawKey(const std::vector<std::uint8_t>& Bytes, const std::string& Name = "RAW") {
  return std::make_unique<TRawSecretKey>(Name, Bytes, 0, Bytes.size());
}

// Registers the symmetric ciphers once for the whole test program.
inline void RegisterAll() {
  static const bool Done = [] {
    RegisterCryptixCiphers();
    RegisterAESCipher();
    return true;
  }();
  (void)Done;
}

inline std::unique_ptr<TCipher> Make(const std::string& Transformation) {
  RegisterAll();
  auto C = TCipher::GetInstance(Transformation, TCipher::GetProvider());
  EXPECT_NE(C, nullptr) << Transformation;
  return C;
}

// A random generator whose seed is printed, so a failing run can be repeated (SETUP_TEST_SEED).
inline std::mt19937& Rng() {
  static std::mt19937 Gen = [] {
    const char* Env = std::getenv("SETUP_TEST_SEED");
    const unsigned Seed = Env ? static_cast<unsigned>(std::stoul(Env)) : std::random_device{}();
    std::printf("cipher tests: random seed %u (set SETUP_TEST_SEED to repeat)\n", Seed);
    return std::mt19937(Seed);
  }();
  return Gen;
}

inline std::vector<std::uint8_t> RandomBytes(std::size_t N) {
  std::vector<std::uint8_t> Out(N);
  for (auto& B : Out) B = static_cast<std::uint8_t>(Rng()());
  return Out;
}

// Runs Data through Cipher in Update calls of random lengths and one final Crypt. A padded
// decryption removes its padding in the final call only, so that call keeps at least the last byte.
inline std::vector<std::uint8_t> RunSplit(TCipher& Cipher, const std::vector<std::uint8_t>& Data,
                                          bool LastByteToFinal = false) {
  std::vector<std::uint8_t> Out;
  std::size_t Pos = 0;
  const std::size_t End = LastByteToFinal && !Data.empty() ? Data.size() - 1 : Data.size();
  while (Pos < End && Rng()() % 4 != 0) {
    const std::size_t Len = std::min<std::size_t>(End - Pos, Rng()() % 40);
    const TBlock Part = Cipher.Update(Data, static_cast<std::int32_t>(Pos), static_cast<std::int32_t>(Len));
    Out.insert(Out.end(), Part.begin(), Part.end());
    Pos += Len;
  }
  const TBlock Last = Cipher.Crypt(Data, static_cast<std::int32_t>(Pos), static_cast<std::int32_t>(Data.size() - Pos));
  Out.insert(Out.end(), Last.begin(), Last.end());
  return Out;
}

// Known answers of a vector file, one case a line: key, plaintext, ciphertext (hex).
struct KnownAnswer {
  std::vector<std::uint8_t> Key, Plain, Cipher;
};

inline std::vector<KnownAnswer> ReadAnswers(const std::string& File) {
  std::vector<KnownAnswer> Out;
  for (const auto& Line : test::ReadCaseLines(File)) {
    std::istringstream In(Line);
    std::string K, P, C;
    In >> K >> P >> C;
    Out.push_back({FromHex(K), FromHex(P), FromHex(C)});
  }
  return Out;
}

// Encrypts and decrypts every case of a known-answer file with fresh ciphers.
inline void CheckKnownAnswers(const std::string& Transformation, const std::string& File) {
  const auto Answers = ReadAnswers(File);
  ASSERT_FALSE(Answers.empty());
  for (const auto& A : Answers) {
    SCOPED_TRACE(Hex(A.Key) + " " + Hex(A.Plain));
    auto Key = RawKey(A.Key);
    auto E = Make(Transformation);
    E->InitEncrypt(Key.get());
    EXPECT_EQ(Hex(E->Crypt(A.Plain, 0, static_cast<std::int32_t>(A.Plain.size()))), Hex(A.Cipher));
    auto D = Make(Transformation);
    D->InitDecrypt(Key.get());
    EXPECT_EQ(Hex(D->Crypt(A.Cipher, 0, static_cast<std::int32_t>(A.Cipher.size()))), Hex(A.Plain));
  }
}

#ifdef SETUP_HAVE_OPENSSL
// OpenSSL's result for the named cipher (e.g. "DES-CBC", "RC4"), zero IV, with or without PKCS#7.
inline std::vector<std::uint8_t> OpenSSLCrypt(const char* Name, const std::vector<std::uint8_t>& Key,
                                              const std::vector<std::uint8_t>& Data, bool Encrypt, bool Pad) {
  static OSSL_PROVIDER* Legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static OSSL_PROVIDER* Default = OSSL_PROVIDER_load(nullptr, "default");
  (void)Legacy;
  (void)Default;
  EVP_CIPHER* Cipher = EVP_CIPHER_fetch(nullptr, Name, nullptr);
  EXPECT_NE(Cipher, nullptr) << Name;
  if (!Cipher) return {};
  EVP_CIPHER_CTX* Ctx = EVP_CIPHER_CTX_new();
  const std::uint8_t Iv[16] = {};
  EVP_CipherInit_ex2(Ctx, Cipher, nullptr, nullptr, Encrypt ? 1 : 0, nullptr);
  EVP_CIPHER_CTX_set_key_length(Ctx, static_cast<int>(Key.size()));
  EVP_CipherInit_ex2(Ctx, nullptr, Key.data(), Iv, Encrypt ? 1 : 0, nullptr);
  EVP_CIPHER_CTX_set_padding(Ctx, Pad ? 1 : 0);
  std::vector<std::uint8_t> Out(Data.size() + 32);
  int N1 = 0, N2 = 0;
  EVP_CipherUpdate(Ctx, Out.data(), &N1, Data.data(), static_cast<int>(Data.size()));
  EXPECT_EQ(EVP_CipherFinal_ex(Ctx, Out.data() + N1, &N2), 1);
  Out.resize(static_cast<std::size_t>(N1 + N2));
  EVP_CIPHER_CTX_free(Ctx);
  EVP_CIPHER_free(Cipher);
  return Out;
}
#endif

}  // namespace signature::test
