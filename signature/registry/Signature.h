// Signature engines of the cipher library. TSignatureSpi declares the engine operations a
// concrete algorithm implements; TSignature adds GetInstance and the public operations with their
// state rules (uninitialised, sign, verify).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace signature {

class TKey;

class TSignatureSpi {
 public:
  virtual ~TSignatureSpi() = default;
  virtual void EngineInitVerify(const TKey& PublicKey) = 0;
  virtual void EngineInitSign(const TKey& PrivateKey) = 0;
  virtual void EngineUpdateByte(std::uint8_t B) = 0;
  // Feeds Buf[Offset, Offset + Len); the range must lie inside Buf.
  virtual void EngineUpdate(std::span<const std::uint8_t> Buf, std::size_t Offset, std::size_t Len) = 0;
  // The signature of the data fed.
  virtual std::vector<std::uint8_t> EngineSign() = 0;
  // True when Sig is a valid signature of the data fed.
  virtual bool EngineVerify(std::span<const std::uint8_t> Sig) = 0;
};

class TSignature : public TSignatureSpi {
 public:
  enum class TState : std::uint8_t { Uninitialized = 0, Sign = 1, Verify = 2 };

  // A new engine registered under Provider + Algorithm, or nullptr. Raises "missing algorithm" for
  // an empty Algorithm, then "missing provider" for an empty Provider. "DSA" (exactly) stands for
  // "SHA/DSA".
  static std::unique_ptr<TSignature> GetInstance(std::string_view Algorithm, std::string_view Provider);
  static std::string GetProvider();

  // The algorithm name of the instance's class (the class-level name is the static GetAlgorithm).
  virtual std::string AlgorithmName() const = 0;

  // Enter the verify state with PublicKey; when the engine refuses the key the state is unchanged.
  void InitVerify(const TKey& PublicKey);
  // Enter the sign state with PrivateKey; when the engine refuses the key the state is unchanged.
  void InitSign(const TKey& PrivateKey);
  // Feed bytes in the sign or verify state; raises "not initialized for signature or verification".
  void Update(std::span<const std::uint8_t> Buf, std::size_t Offset, std::size_t Len);
  void Update(std::span<const std::uint8_t> Buf) { Update(Buf, 0, Buf.size()); }
  // The verdict on Sig; raises "object not initialized for verification" outside the verify state.
  bool Verify(std::span<const std::uint8_t> Sig);
  // The signature of the data fed; raises "object not initialized for signing" outside the sign state.
  std::vector<std::uint8_t> Sign();

  TState State() const { return State_; }

 protected:
  TState State_ = TState::Uninitialized;
};

}  // namespace signature
