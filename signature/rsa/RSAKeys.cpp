/*
 * Converts integers to and from big-endian bytes and builds the RSA keys on top of that. The key
 * classes keep their own copies of the integers, set in SetKey, which also computes Length_ as the
 * exact size GetEncoded will produce. Encoding and decoding both walk a span that each ReadMPI or
 * WriteMPI call shortens from the front, so the order of calls is the order of the fields.
 */
#include "signature/rsa/RSAKeys.h"

#include <algorithm>

#include "signature/registry/CryptixError.h"

namespace signature {
namespace {

constexpr std::uint32_t kMaxMPIBits = 65535;

// Sums the sizes first, so Out has exactly the room that the WriteMPI calls use up.
std::vector<std::uint8_t> EncodeMPIs(std::initializer_list<const TInteger*> Values) {
  std::size_t Size = 0;
  for (const TInteger* X : Values) Size += MPISize(*X);
  std::vector<std::uint8_t> Out(Size);
  std::span<std::uint8_t> Cursor(Out);
  for (const TInteger* X : Values) WriteMPI(Cursor, *X);
  return Out;
}

}  // namespace

std::unique_ptr<TInteger> ReadMPI(std::span<const std::uint8_t>& Cursor) {
  if (Cursor.size() < 2) throw ECryptix("ReadMPI: bit count beyond the end of the data");
  const std::size_t Bits = std::size_t{Cursor[0]} << 8 | Cursor[1];
  // Rounds up to whole bytes: the count bytes 00 11 mean 17 bits, hence 3 bytes of magnitude.
  const std::size_t Bytes = (Bits + 7) / 8;
  // The size check above keeps this subtraction from wrapping below zero.
  if (Cursor.size() - 2 < Bytes) throw ECryptix("ReadMPI: magnitude beyond the end of the data");
  std::span<const std::uint8_t> Magnitude = Cursor.subspan(2, Bytes);
  // Cursor moves only after both checks, and also for a bit count of 0, so the next field can be
  // read after an absent integer.
  Cursor = Cursor.subspan(2 + Bytes);
  if (Bytes == 0) return nullptr;
  auto X = std::make_unique<TInteger>(0);
  SetIntegerFromBigEndian(*X, Magnitude);
  return X;
}

std::size_t MPISize(const TInteger& X) { return 2 + static_cast<std::size_t>(X.ByteSize()); }

void WriteMPI(std::span<std::uint8_t>& Cursor, const TInteger& X) {
  const auto Bits = static_cast<std::uint32_t>(X.BitSize());
  // The count field has 16 bits; a larger count would be cut off by the two casts below.
  if (Bits > kMaxMPIBits) throw ECryptix("WriteMPI: integer of more than 65535 bits");
  const std::size_t Size = MPISize(X);
  if (Cursor.size() < Size) throw ECryptix("WriteMPI: no room for the field");
  Cursor[0] = static_cast<std::uint8_t>(Bits >> 8);
  Cursor[1] = static_cast<std::uint8_t>(Bits);
  const std::vector<std::uint8_t> Magnitude = IntegerToBigEndian(X, Size - 2);
  std::copy(Magnitude.begin(), Magnitude.end(), Cursor.begin() + 2);
  Cursor = Cursor.subspan(Size);
}

void SetIntegerFromBigEndian(TInteger& X, std::span<const std::uint8_t> Data) {
  // SetDigits is given the least significant byte first, hence the reversed copy.
  std::vector<std::uint8_t> LittleEndian(Data.rbegin(), Data.rend());
  X.SetDigits(LittleEndian.data(), static_cast<std::uint32_t>(LittleEndian.size()));
}

std::vector<std::uint8_t> IntegerToBigEndian(const TInteger& X, std::size_t Length) {
  const auto Bytes = static_cast<std::size_t>(X.ByteSize());
  if (Bytes > Length) throw ECryptix("integer longer than its field");
  std::vector<std::uint8_t> Out(Length, 0);
  // Byte 0 is the least significant and goes last: 0x0102 in a field of 4 becomes 00 00 01 02.
  for (std::size_t I = 0; I < Bytes; ++I) Out[Length - 1 - I] = X.Byte(static_cast<std::uint32_t>(I));
  return Out;
}

std::string IntegerText(const TInteger* X) { return X == nullptr ? "NULL" : IStr(*X, 16, 4); }

TBaseRSAPublicKey::TBaseRSAPublicKey(const TInteger* n, const TInteger* e) { SetKey(n, e); }

std::unique_ptr<TBaseRSAPublicKey> TBaseRSAPublicKey::CreateFromBlob(std::span<const std::uint8_t> Blob) {
  std::unique_ptr<TInteger> e = ReadMPI(Blob);
  std::unique_ptr<TInteger> n = ReadMPI(Blob);
  // An MPI with a bit count of 0 arrives here as null and is refused by SetKey. Bytes after the
  // second MPI are ignored.
  return std::make_unique<TBaseRSAPublicKey>(n.get(), e.get());
}

void TBaseRSAPublicKey::SetKey(const TInteger* n, const TInteger* e) {
  // Both checks come before the first assignment, so a missing integer leaves an existing key as
  // it was.
  if (n == nullptr) throw ECryptix("n == null");
  if (e == nullptr) throw ECryptix("e == null");
  n_ = std::make_unique<TInteger>(*n);
  e_ = std::make_unique<TInteger>(*e);
  Length_ = static_cast<std::int32_t>(MPISize(*e_) + MPISize(*n_));
}

std::optional<std::vector<std::uint8_t>> TBaseRSAPublicKey::GetEncoded() const {
  return EncodeMPIs({e_.get(), n_.get()});
}

std::string TBaseRSAPublicKey::ToString() const {
  return "RSAPublicKey:\r\nn:" + IntegerText(n_.get()) + "\r\ne:" + IntegerText(e_.get());
}

TBaseRSAPrivateKey::TBaseRSAPrivateKey(const TInteger* d, const TInteger& p, const TInteger& q,
                                       const TInteger* u) {
  SetKey(d, p, q, u);
}

void TBaseRSAPrivateKey::SetKey(const TInteger* d, const TInteger& p, const TInteger& q, const TInteger* u) {
  if (d == nullptr) throw ECryptix("d == null");
  // The product and the inverse are built in locals, so a raise below leaves the fields untouched.
  auto n = std::make_unique<TInteger>(p);
  IMul(*n, q);
  std::unique_ptr<TInteger> Inverse;
  if (u != nullptr) {
    TInteger Check(*u);
    IMul(Check, q);
    IMod(Check, p);
    // With p = 11 and q = 3, u = 4 passes, as 4 * 3 = 12 and 12 mod 11 = 1. A u of 5 gives 15 mod
    // 11 = 4 and is replaced by the computed 4.
    if (IEqual(Check, 1)) Inverse = std::make_unique<TInteger>(*u);
  }
  if (!Inverse) {
    Inverse = std::make_unique<TInteger>(q);
    if (!IInvMod(*Inverse, p)) throw ECryptix("gcd(q, p) != 1");
  }
  n_ = std::move(n);
  d_ = std::make_unique<TInteger>(*d);
  p_ = std::make_unique<TInteger>(p);
  q_ = std::make_unique<TInteger>(q);
  u_ = std::move(Inverse);
  Length_ = static_cast<std::int32_t>(MPISize(*d_) + MPISize(*p_) + MPISize(*q_) + MPISize(*u_));
}

std::optional<std::vector<std::uint8_t>> TBaseRSAPrivateKey::GetEncoded() const {
  return EncodeMPIs({d_.get(), p_.get(), q_.get(), u_.get()});
}

std::string TBaseRSAPrivateKey::ToString() const {
  return "RSAPrivateKey:\r\nd:" + IntegerText(d_.get()) + "\r\np:" + IntegerText(p_.get()) +
         "\r\nq:" + IntegerText(q_.get()) + "\r\nq^-1 mod p:" + IntegerText(u_.get());
}

}  // namespace signature
