// Keys of the cipher library: a key is an algorithm name plus its encoded bytes. Public keys,
// private keys and key pairs derive from TKey; the RSA keys derive from the public and private
// classes. Also the base classes of key-pair generators and the random-source type they take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace signature {

class TKey {
 public:
  TKey() = default;
  // Stores Algorithm and a copy of Buffer[Offset, Offset + Len); a range outside Buffer raises.
  TKey(std::string Algorithm, std::span<const std::uint8_t> Buffer, std::size_t Offset, std::size_t Len);
  TKey(const TKey&) = delete;
  TKey& operator=(const TKey&) = delete;
  virtual ~TKey() = default;

  virtual std::string GetAlgorithm() const { return Algorithm_; }
  // The name of the encoding; empty unless a key class names one.
  virtual std::string GetFormat() const { return {}; }
  // A copy of the encoded bytes; nothing when there are none.
  virtual std::optional<std::vector<std::uint8_t>> GetEncoded() const;

 protected:
  std::vector<std::uint8_t> Encoded_;
  std::string Algorithm_;
  std::int32_t Length_ = 0;
};

class TSecretKey : public TKey {
 public:
  using TKey::TKey;
};

// The raw DES keys built inside the DES derived-key mode.
class TRawSecretKey : public TSecretKey {
 public:
  using TSecretKey::TSecretKey;
};

class TPublicKey : public TKey {
 public:
  using TKey::TKey;
  virtual std::string ToString() const = 0;
};

class TPrivateKey : public TKey {
 public:
  using TKey::TKey;
  virtual std::string ToString() const = 0;
};

// A public and a private key, both owned; the pair itself has no algorithm name and no encoding.
class TKeyPair : public TKey {
 public:
  TKeyPair(std::unique_ptr<TPublicKey> PublicKey, std::unique_ptr<TPrivateKey> PrivateKey);
  ~TKeyPair() override;

  TPublicKey* GetPublic() const { return Public_.get(); }
  TPrivateKey* GetPrivate() const { return Private_.get(); }

 private:
  std::unique_ptr<TPrivateKey> Private_;
  std::unique_ptr<TPublicKey> Public_;
};

// Types the random-source argument of key-pair generation; it carries nothing.
class TSecureRandom {};

class TKeyPairGeneratorSpi {
 public:
  virtual ~TKeyPairGeneratorSpi() = default;
  // Strength: the key size in bits; Random may be nullptr.
  virtual void Initialize(std::int32_t Strength, TSecureRandom* Random) = 0;
  virtual std::unique_ptr<TKeyPair> GenerateKeyPair() = 0;
};

// Concrete generators also provide a static GetAlgorithm, the name they are registered under.
class TKeyPairGenerator : public TKeyPairGeneratorSpi {};

}  // namespace signature
