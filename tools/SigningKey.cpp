#include "tools/SigningKey.h"

#include <array>

#include "signature/RSAPKCS1Signature.h"

namespace tools {
namespace {

using signature::TInteger;

constexpr std::array<std::int64_t, 53> kSmallPrimes = {
    3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,  47,  53,  59,  61,  67,
    71,  73,  79,  83,  89,  97,  101, 103, 107, 109, 113, 127, 131, 137, 139, 149, 151, 157,
    163, 167, 173, 179, 181, 191, 193, 197, 199, 211, 223, 227, 229, 233, 239, 241, 251};

// A random integer of exactly Bits bits with the top TopBits bits set and, when Odd, bit 0 set.
TInteger RandomBits(int Bits, int TopBits, bool Odd, const TRandomBytes& Random) {
  const auto Size = static_cast<std::size_t>((Bits + 7) / 8);
  std::vector<std::uint8_t> Bytes(Size);  // big-endian
  Random(Bytes);
  Bytes[0] &= static_cast<std::uint8_t>(0xFF >> (Size * 8 - static_cast<std::size_t>(Bits)));
  for (int Top = Bits - TopBits; Top < Bits; ++Top)
    Bytes[Size - 1 - static_cast<std::size_t>(Top / 8)] |= static_cast<std::uint8_t>(1 << (Top % 8));
  if (Odd) Bytes.back() |= 1;
  TInteger X(0);
  signature::SetIntegerFromBigEndian(X, Bytes);
  return X;
}

}  // namespace

bool IsProbablePrime(const TInteger& X, int Rounds, const TRandomBytes& Random) {
  if (ICmp(X, TInteger(kSmallPrimes.back())) <= 0) {
    for (std::int64_t P : kSmallPrimes)
      if (IEqual(X, P)) return true;
    return IEqual(X, 2);
  }
  if (!X.Odd()) return false;
  for (std::int64_t P : kSmallPrimes)
    if (IMod(X, P) == 0) return false;
  // X - 1 = 2^s * r with r odd.
  TInteger XLess1(X);
  IDec(XLess1);
  TInteger r(XLess1);
  const int s = IMakeOdd(r);
  const int Bytes = X.ByteSize();
  for (int Round = 0; Round < Rounds; ++Round) {
    // A base in [2, X - 2]: random bytes of X's length reduced modulo X - 3, plus 2.
    std::vector<std::uint8_t> Raw(static_cast<std::size_t>(Bytes));
    Random(Raw);
    TInteger a(0);
    signature::SetIntegerFromBigEndian(a, Raw);
    TInteger XLess3(X);
    ISub(XLess3, 3);
    IMod(a, XLess3);
    IAdd(a, 2);
    IPowMod(a, r, X);
    if (IEqual(a, 1) || IEqual(a, XLess1)) continue;
    bool Witness = true;
    for (int j = 1; j < s && Witness; ++j) {
      IMul(a, a);
      IMod(a, X);
      if (IEqual(a, 1)) return false;
      if (IEqual(a, XLess1)) Witness = false;
    }
    if (Witness) return false;
  }
  return true;
}

TInteger RandomPrime(int Bits, const TRandomBytes& Random) {
  for (;;) {
    TInteger Candidate = RandomBits(Bits, 2, true, Random);
    if (IsProbablePrime(Candidate, 40, Random)) return Candidate;
  }
}

TSigningKey MakeSigningKey(int ModulusBits, int ExponentBits, const TRandomBytes& Random) {
  for (;;) {
    TInteger p = RandomPrime(ModulusBits / 2, Random);
    TInteger q = RandomPrime(ModulusBits / 2, Random);
    if (IEqual(p, q)) continue;
    TInteger Phi(p), QLess1(q);
    IDec(Phi);
    IDec(QLess1);
    IMul(Phi, QLess1);
    TInteger e = RandomBits(ExponentBits, 1, true, Random);
    TInteger d(e);
    if (!IInvMod(d, Phi)) continue;  // e shares a factor with (p - 1)(q - 1): draw again
    TInteger n(p);
    IMul(n, q);
    TSigningKey Key;
    Key.Public = std::make_unique<signature::TBaseRSAPublicKey>(&n, &e);
    Key.Private = std::make_unique<signature::TRawRSAPrivateKey>(d, p, q);
    return Key;
  }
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
      Field = signature::ReadMPI(Bytes);
      if (!Field) throw SigningError("key file: an integer is zero");
    }
    if (!Bytes.empty()) throw SigningError("key file: bytes after the last integer");
    const auto& [e, n, d, p, q, u] = Fields;
    TSigningKey Key;
    Key.Public = std::make_unique<signature::TBaseRSAPublicKey>(n.get(), e.get());
    Key.Private = std::make_unique<signature::TRawRSAPrivateKey>(*d, *p, *q, u.get());
    if (!IEqual(Key.Private->GetN(), *n)) throw SigningError("key file: p * q is not n");
    return Key;
  } catch (const SigningError&) {
    throw;
  } catch (const std::exception& E) {
    throw SigningError(std::string("key file: ") + E.what());
  }
}

void CheckKeyShape(const TSigningKey& Key) {
  const TInteger& e = Key.Public->GetE();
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
