/*
 * Makes, stores, reloads and uses an RSA signing key. A key comes from the generator or from a key
 * file, and both ways end in the same public and private pair. Decoding reads the fields in the
 * order encoding writes them, so the two must change together. The shape check is a separate step
 * that neither decoding nor signing runs.
 */
#include "tools/SigningKey.h"

#include "signature/rsa/RSAKeyPairGenerator.h"
#include "signature/rsa/RSAPKCS1Signature.h"

namespace tools {

using signature::TInteger;

TSigningKey MakeSigningKey() {
  signature::TBaseRSAKeyPairGenerator Generator;
  Generator.Initialize(kModulusBits, nullptr);
  const std::unique_ptr<signature::TKeyPair> Pair = Generator.GenerateKeyPair();
  const auto& Public = dynamic_cast<const signature::TBaseRSAPublicKey&>(*Pair->GetPublic());
  const auto& Private = dynamic_cast<const signature::TBaseRSAPrivateKey&>(*Pair->GetPrivate());
  TSigningKey Key;
  Key.Public = std::make_unique<signature::TBaseRSAPublicKey>(&Public.GetN(), &Public.GetE());
  Key.Private = std::make_unique<signature::TRawRSAPrivateKey>(Private.GetD(), Private.GetP(), Private.GetQ());
  return Key;
}

std::vector<std::uint8_t> EncodeKeyFile(const TSigningKey& Key) {
  std::vector<std::uint8_t> Out = *Key.Public->GetEncoded();
  const std::vector<std::uint8_t> Private = *Key.Private->GetEncoded();
  Out.insert(Out.end(), Private.begin(), Private.end());
  return Out;
}

TSigningKey DecodeKeyFile(std::span<const std::uint8_t> Bytes) {
  try {
    std::unique_ptr<TInteger> Fields[6];
    for (auto& Field : Fields) {
      // ReadMPI moves Bytes past the integer it reads, so the check after the loop sees what is
      // left.
      Field = signature::ReadMPI(Bytes);
      if (!Field) throw SigningError("key file: an integer is zero");
    }
    if (!Bytes.empty()) throw SigningError("key file: bytes after the last integer");
    const auto& [e, n, d, p, q, u] = Fields;
    TSigningKey Key;
    Key.Public = std::make_unique<signature::TBaseRSAPublicKey>(n.get(), e.get());
    Key.Private = std::make_unique<signature::TRawRSAPrivateKey>(*d, *p, *q, u.get());
    // The private key is built without n, so its modulus comes from p and q; halves of two
    // different keys fail here.
    if (!IEqual(Key.Private->GetN(), *n)) throw SigningError("key file: p * q is not n");
    return Key;
  } catch (const SigningError&) {
    // Rethrown as it is, since the handler below would put "key file: " before the message again.
    throw;
  } catch (const std::exception& E) {
    throw SigningError(std::string("key file: ") + E.what());
  }
}

void CheckKeyShape(const TSigningKey& Key) {
  const TInteger& e = Key.Public->GetE();
  // Exact lengths match kKeyBlobSize: 2 + 10 + 2 + 128 = 142 bytes.
  if (Key.Public->GetN().BitSize() != kModulusBits || e.BitSize() != kExponentBits || !e.Odd())
    throw SigningError("the key needs a 1024-bit modulus and an odd 80-bit public exponent");
}

std::vector<std::uint8_t> SignBytes(const TSigningKey& Key, std::span<const std::uint8_t> Data) {
  signature::TMD5_RSA_PKCS1Signature Engine;
  Engine.InitSign(*Key.Private);
  Engine.Update(Data);
  return Engine.Sign();
}

}  // namespace tools
