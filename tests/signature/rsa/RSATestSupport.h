// RSA key pairs for the raw-cipher and generator tests, and OpenSSL's view of them where it is
// installed: the same key as an EVP_PKEY, its check, and its raw (no-padding) operations.
#pragma once

#include <memory>
#include <vector>

#include "signature/rsa/RSAKeyPairGenerator.h"
#include "signature/rsa/RSAKeys.h"
#include "tests/signature/cipher/CipherTestSupport.h"

#ifdef SETUP_HAVE_OPENSSL
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#endif

namespace signature::test {

inline std::unique_ptr<TKeyPair> GeneratePair(std::int32_t Strength) {
  TBaseRSAKeyPairGenerator Generator;
  Generator.Initialize(Strength, nullptr);
  return Generator.GenerateKeyPair();
}

inline const TBaseRSAPublicKey& PublicOf(const TKeyPair& Pair) {
  return dynamic_cast<const TBaseRSAPublicKey&>(*Pair.GetPublic());
}

inline const TBaseRSAPrivateKey& PrivateOf(const TKeyPair& Pair) {
  return dynamic_cast<const TBaseRSAPrivateKey&>(*Pair.GetPrivate());
}

#ifdef SETUP_HAVE_OPENSSL
inline BIGNUM* ToBN(const TInteger& X) {
  const auto Be = IntegerToBigEndian(X, static_cast<std::size_t>(X.ByteSize()));
  return BN_bin2bn(Be.data(), static_cast<int>(Be.size()), nullptr);
}

// The pair as an OpenSSL private key, with the CRT values OpenSSL computes from p, q and d.
inline EVP_PKEY* ToOpenSSL(const TKeyPair& Pair) {
  const auto& Pub = PublicOf(Pair);
  const auto& Priv = PrivateOf(Pair);
  BIGNUM *N = ToBN(Pub.GetN()), *E = ToBN(Pub.GetE()), *D = ToBN(Priv.GetD()), *P = ToBN(Priv.GetP()),
         *Q = ToBN(Priv.GetQ());
  BN_CTX* Ctx = BN_CTX_new();
  BIGNUM *Dp = BN_new(), *Dq = BN_new(), *Qinv = BN_new(), *T = BN_new();
  BN_sub(T, P, BN_value_one());
  BN_mod(Dp, D, T, Ctx);
  BN_sub(T, Q, BN_value_one());
  BN_mod(Dq, D, T, Ctx);
  BN_mod_inverse(Qinv, Q, P, Ctx);
  OSSL_PARAM_BLD* Bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_BN(Bld, OSSL_PKEY_PARAM_RSA_N, N);
  OSSL_PARAM_BLD_push_BN(Bld, OSSL_PKEY_PARAM_RSA_E, E);
  OSSL_PARAM_BLD_push_BN(Bld, OSSL_PKEY_PARAM_RSA_D, D);
  OSSL_PARAM_BLD_push_BN(Bld, OSSL_PKEY_PARAM_RSA_FACTOR1, P);
  OSSL_PARAM_BLD_push_BN(Bld, OSSL_PKEY_PARAM_RSA_FACTOR2, Q);
  OSSL_PARAM_BLD_push_BN(Bld, OSSL_PKEY_PARAM_RSA_EXPONENT1, Dp);
  OSSL_PARAM_BLD_push_BN(Bld, OSSL_PKEY_PARAM_RSA_EXPONENT2, Dq);
  OSSL_PARAM_BLD_push_BN(Bld, OSSL_PKEY_PARAM_RSA_COEFFICIENT1, Qinv);
  OSSL_PARAM* Params = OSSL_PARAM_BLD_to_param(Bld);
  EVP_PKEY_CTX* KeyCtx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  EVP_PKEY* Key = nullptr;
  EVP_PKEY_fromdata_init(KeyCtx);
  EXPECT_EQ(EVP_PKEY_fromdata(KeyCtx, &Key, EVP_PKEY_KEYPAIR, Params), 1);
  EVP_PKEY_CTX_free(KeyCtx);
  OSSL_PARAM_free(Params);
  OSSL_PARAM_BLD_free(Bld);
  for (BIGNUM* B : {N, E, D, P, Q, Dp, Dq, Qinv, T}) BN_free(B);
  BN_CTX_free(Ctx);
  return Key;
}

// Runs `openssl pkey -check -noout` over the key in PEM form; true when the tool accepts it.
inline bool OpenSSLToolAccepts(EVP_PKEY* Key) {
  FILE* Tool = popen("openssl pkey -check -noout >/dev/null 2>&1", "w");
  if (!Tool) return false;
  PEM_write_PrivateKey(Tool, Key, nullptr, nullptr, 0, nullptr, nullptr);
  return pclose(Tool) == 0;
}

// OpenSSL's raw RSA: the public operation on a k-byte block, or the private one.
inline std::vector<std::uint8_t> OpenSSLRaw(EVP_PKEY* Key, const std::vector<std::uint8_t>& Block, bool Public) {
  EVP_PKEY_CTX* Ctx = EVP_PKEY_CTX_new(Key, nullptr);
  EXPECT_EQ(Public ? EVP_PKEY_encrypt_init(Ctx) : EVP_PKEY_decrypt_init(Ctx), 1);
  EVP_PKEY_CTX_set_rsa_padding(Ctx, RSA_NO_PADDING);
  std::vector<std::uint8_t> Out(static_cast<std::size_t>(EVP_PKEY_get_size(Key)));
  std::size_t Len = Out.size();
  const int Rc = Public ? EVP_PKEY_encrypt(Ctx, Out.data(), &Len, Block.data(), Block.size())
                        : EVP_PKEY_decrypt(Ctx, Out.data(), &Len, Block.data(), Block.size());
  EXPECT_EQ(Rc, 1);
  Out.resize(Len);
  EVP_PKEY_CTX_free(Ctx);
  return Out;
}
#endif

}  // namespace signature::test
