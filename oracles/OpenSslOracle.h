// OpenSSL as the oracle of the RSA tests (native builds only): keys made at test time, MD5
// RSASSA-PKCS1-v1_5 signatures, and the raw private and public RSA operations.
#pragma once

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace signature::test {

using TBytes = std::vector<std::uint8_t>;

struct TPkeyFree {
  void operator()(EVP_PKEY* K) const { EVP_PKEY_free(K); }
};
struct TCtxFree {
  void operator()(EVP_PKEY_CTX* C) const { EVP_PKEY_CTX_free(C); }
};
struct TMdCtxFree {
  void operator()(EVP_MD_CTX* C) const { EVP_MD_CTX_free(C); }
};
struct TBnFree {
  void operator()(BIGNUM* B) const { BN_free(B); }
};
using TPkey = std::unique_ptr<EVP_PKEY, TPkeyFree>;
using TCtx = std::unique_ptr<EVP_PKEY_CTX, TCtxFree>;
using TBn = std::unique_ptr<BIGNUM, TBnFree>;

inline void Check(int Ok, const char* What) {
  if (Ok <= 0) throw std::runtime_error(std::string("OpenSSL: ") + What);
}

inline TBn BnFromBytes(const TBytes& B) {
  return TBn(BN_bin2bn(B.data(), static_cast<int>(B.size()), nullptr));
}

inline TBytes BnBytes(const BIGNUM* B) {
  TBytes Out(static_cast<std::size_t>(BN_num_bytes(B)));
  BN_bn2bin(B, Out.data());
  return Out;
}

// An RSA key of Bits bits with the public exponent E (big-endian bytes).
inline TPkey MakeRsaKey(int Bits, const TBytes& E) {
  TCtx Ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  Check(Ctx != nullptr, "context");
  Check(EVP_PKEY_keygen_init(Ctx.get()), "keygen init");
  Check(EVP_PKEY_CTX_set_rsa_keygen_bits(Ctx.get(), Bits), "bits");
  TBn Exponent = BnFromBytes(E);
  Check(EVP_PKEY_CTX_set1_rsa_keygen_pubexp(Ctx.get(), Exponent.get()), "exponent");
  EVP_PKEY* Key = nullptr;
  Check(EVP_PKEY_keygen(Ctx.get(), &Key), "keygen");
  return TPkey(Key);
}

// A named component of an RSA key ("n", "e", "d", "rsa-factor1", "rsa-factor2",
// "rsa-coefficient1" = q^-1 mod p) as big-endian bytes.
inline TBytes RsaParam(const EVP_PKEY* Key, const char* Name) {
  BIGNUM* B = nullptr;
  Check(EVP_PKEY_get_bn_param(Key, Name, &B), Name);
  TBn Owned(B);
  return BnBytes(B);
}

inline TBytes SignMd5(EVP_PKEY* Key, const TBytes& Msg) {
  std::unique_ptr<EVP_MD_CTX, TMdCtxFree> Ctx(EVP_MD_CTX_new());
  Check(EVP_DigestSignInit(Ctx.get(), nullptr, EVP_md5(), nullptr, Key), "sign init");
  std::size_t Len = 0;
  Check(EVP_DigestSign(Ctx.get(), nullptr, &Len, Msg.data(), Msg.size()), "sign size");
  TBytes Sig(Len);
  Check(EVP_DigestSign(Ctx.get(), Sig.data(), &Len, Msg.data(), Msg.size()), "sign");
  Sig.resize(Len);
  return Sig;
}

inline bool VerifyMd5(EVP_PKEY* Key, const TBytes& Msg, const TBytes& Sig) {
  std::unique_ptr<EVP_MD_CTX, TMdCtxFree> Ctx(EVP_MD_CTX_new());
  Check(EVP_DigestVerifyInit(Ctx.get(), nullptr, EVP_md5(), nullptr, Key), "verify init");
  return EVP_DigestVerify(Ctx.get(), Sig.data(), Sig.size(), Msg.data(), Msg.size()) == 1;
}

// Block^d mod n for a block of exactly the modulus length, below n.
inline TBytes RawPrivate(EVP_PKEY* Key, const TBytes& Block) {
  TCtx Ctx(EVP_PKEY_CTX_new(Key, nullptr));
  Check(EVP_PKEY_sign_init(Ctx.get()), "raw sign init");
  Check(EVP_PKEY_CTX_set_rsa_padding(Ctx.get(), RSA_NO_PADDING), "no padding");
  std::size_t Len = 0;
  Check(EVP_PKEY_sign(Ctx.get(), nullptr, &Len, Block.data(), Block.size()), "raw sign size");
  TBytes Out(Len);
  Check(EVP_PKEY_sign(Ctx.get(), Out.data(), &Len, Block.data(), Block.size()), "raw sign");
  Out.resize(Len);
  return Out;
}

// Sig^e mod n, the public operation, as modulus-length bytes.
inline TBytes RawPublic(EVP_PKEY* Key, const TBytes& Sig) {
  TCtx Ctx(EVP_PKEY_CTX_new(Key, nullptr));
  Check(EVP_PKEY_verify_recover_init(Ctx.get()), "recover init");
  Check(EVP_PKEY_CTX_set_rsa_padding(Ctx.get(), RSA_NO_PADDING), "no padding");
  std::size_t Len = 0;
  Check(EVP_PKEY_verify_recover(Ctx.get(), nullptr, &Len, Sig.data(), Sig.size()), "recover size");
  TBytes Out(Len);
  Check(EVP_PKEY_verify_recover(Ctx.get(), Out.data(), &Len, Sig.data(), Sig.size()), "recover");
  Out.resize(Len);
  return Out;
}

}  // namespace signature::test
