// RSA keys of the cipher library and the MPI field that carries their integers: a 16-bit
// big-endian bit count followed by the big-endian magnitude. A public key encodes as MPI(e) MPI(n),
// a private key as MPI(d) MPI(p) MPI(q) MPI(q^-1 mod p).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "signature/bigint/Integers.h"
#include "signature/registry/Keys.h"

namespace signature {

// Reads one MPI at Cursor and moves Cursor past it. A bit count of 0 gives nullptr (no integer).
// A field that runs past the end of Cursor raises and leaves Cursor unchanged.
std::unique_ptr<TInteger> ReadMPI(std::span<const std::uint8_t>& Cursor);
// Writes |X| as one MPI at Cursor and moves Cursor past it. Raises, writing nothing, when X has more
// than 65,535 bits or Cursor has less room than 2 + X.ByteSize() bytes.
void WriteMPI(std::span<std::uint8_t>& Cursor, const TInteger& X);
// The number of bytes WriteMPI writes for X.
std::size_t MPISize(const TInteger& X);
// X := the unsigned integer whose big-endian bytes are Data; no bytes give zero.
void SetIntegerFromBigEndian(TInteger& X, std::span<const std::uint8_t> Data);
// |X| as exactly Length big-endian bytes, zeros in front; raises when X needs more.
std::vector<std::uint8_t> IntegerToBigEndian(const TInteger& X, std::size_t Length);
// "NULL" for no integer, else the hexadecimal text in groups of four digits.
std::string IntegerText(const TInteger* X);

class TBaseRSAPublicKey : public TPublicKey {
 public:
  // Copies of n and e; no n raises "n == null", then no e "e == null".
  TBaseRSAPublicKey(const TInteger* n, const TInteger* e);
  // A key from two MPIs, e first and n second, read from Blob, whose length bounds the reading.
  static std::unique_ptr<TBaseRSAPublicKey> CreateFromBlob(std::span<const std::uint8_t> Blob);

  void SetKey(const TInteger* n, const TInteger* e);
  const TInteger& GetN() const { return *n_; }
  const TInteger& GetE() const { return *e_; }

  std::string GetAlgorithm() const override { return "RSA"; }
  std::optional<std::vector<std::uint8_t>> GetEncoded() const override;
  std::string ToString() const override;

 private:
  std::unique_ptr<TInteger> n_, e_;
};

class TRawRSAPublicKey : public TBaseRSAPublicKey {
 public:
  TRawRSAPublicKey(const TInteger& n, const TInteger& e) : TBaseRSAPublicKey(&n, &e) {}
  std::string GetFormat() const override { return "RAW"; }
};

class TBaseRSAPrivateKey : public TPrivateKey {
 public:
  // See SetKey.
  TBaseRSAPrivateKey(const TInteger* d, const TInteger& p, const TInteger& q, const TInteger* u);

  // Copies d, p and q and sets n := p * q. A u with (u * q) mod p = 1 is copied; without u, or
  // with a wrong one, u := q^-1 mod p. Raises "d == null" without d and "gcd(q, p) != 1" when q has
  // no inverse modulo p.
  void SetKey(const TInteger* d, const TInteger& p, const TInteger& q, const TInteger* u);
  const TInteger& GetN() const { return *n_; }
  const TInteger& GetD() const { return *d_; }
  const TInteger& GetP() const { return *p_; }
  const TInteger& GetQ() const { return *q_; }
  const TInteger& GetU() const { return *u_; }

  std::string GetAlgorithm() const override { return "RSA"; }
  std::optional<std::vector<std::uint8_t>> GetEncoded() const override;
  std::string ToString() const override;

 private:
  std::unique_ptr<TInteger> n_, d_, p_, q_, u_;
};

class TRawRSAPrivateKey : public TBaseRSAPrivateKey {
 public:
  TRawRSAPrivateKey(const TInteger& d, const TInteger& p, const TInteger& q, const TInteger* u = nullptr)
      : TBaseRSAPrivateKey(&d, p, q, u) {}
  std::string GetFormat() const override { return "RAW"; }
};

}  // namespace signature
