// The cipher engine of the cipher library: TCipher turns an algorithm that transforms whole blocks
// into an object that encrypts or decrypts input of any length in successive calls, keeps the
// partial block between calls, and pads and unpads the final block through an optional padding
// scheme. TCipher::GetInstance builds a cipher from a transformation text "algorithm/mode/padding".
// Every buffer is a span with its capacity; every offset and length into one is checked.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace signature {

class TKey;
class TPaddingScheme;
class TCipherMode;

using TBlock = std::vector<std::uint8_t>;
using TBytesIn = std::span<const std::uint8_t>;
using TBytesOut = std::span<std::uint8_t>;

class TCipher {
 public:
  enum TState : std::uint8_t { csUninitialized = 0, csEncrypt = 1, csDecrypt = 2 };

  // ImplBuffering: the algorithm accepts input of any length and supplies its own final output, so
  // the engine keeps no partial block (the inner cipher of a mode).
  explicit TCipher(bool ImplBuffering);
  TCipher(const TCipher&) = delete;
  TCipher& operator=(const TCipher&) = delete;
  virtual ~TCipher();

  // Engine operations supplied by the algorithms.
  virtual void EngineInitEncrypt(const TKey& Key) = 0;
  virtual void EngineInitDecrypt(const TKey& Key) = 0;
  // Transforms InLen bytes of In at InOffset into Out at OutOffset; returns the bytes written.
  // A buffering engine passes exactly one block at a time. Callers have checked both ranges.
  virtual std::int32_t EngineUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                                    std::int32_t OutOffset) = 0;
  // Final output of an ImplBuffering algorithm; none by default.
  virtual std::int32_t EngineCrypt(TBytesOut Out, std::int32_t OutOffset);
  virtual std::int32_t EnginePlaintextBlockSize() const { return EngineBlockSize(); }
  virtual std::int32_t EngineBlockSize() const { return 0; }
  virtual std::int32_t EngineCiphertextBlockSize() const { return EngineBlockSize(); }
  // Output of InLen input bytes (a whole number of input blocks when the engine buffers).
  virtual std::int32_t EngineOutBufferSize(std::int32_t InLen, bool IsFinal) const;
  // Attaches a padding scheme (none detaches); raises once the cipher is initialised.
  virtual void SetPaddingScheme(std::shared_ptr<TPaddingScheme> Padding);
  // The algorithm name of the instance's class (the class-level name is the static GetAlgorithm).
  virtual std::string AlgorithmName() const = 0;
  // Keys the cipher for one direction; a null key raises "key is null".
  virtual void InitEncrypt(const TKey* Key);
  virtual void InitDecrypt(const TKey* Key);

  // A new, uninitialised cipher for "algorithm/mode/padding", or nullptr for an unknown algorithm;
  // an unknown padding or mode raises "<item> not implement".
  static std::unique_ptr<TCipher> GetInstance(std::string_view Transformation, std::string_view Provider);
  static std::string GetProvider();

  // The block size when plaintext and ciphertext blocks agree; raises otherwise.
  std::int32_t BlockSize() const;
  // The output that InLen more bytes can produce (a final encryption with padding counts one more
  // block).
  std::int32_t OutBufferSize(std::int32_t InLen, bool IsFinal) const;
  // Update returning exactly the bytes produced.
  TBlock Update(TBytesIn In, std::int32_t InOffset, std::int32_t InLen);
  // Update writing from the start of Out; Out must hold OutBufferSize (InLen, false) bytes.
  std::int32_t Update(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out);
  // The final operation, returning exactly the bytes produced. A padded decryption removes the
  // padding here only: updates decrypt every whole block, so the final call must carry at least
  // the last input byte.
  TBlock Crypt(TBytesIn In, std::int32_t InOffset, std::int32_t InLen);
  // The engine behind Update and Crypt; returns the bytes written at Out + OutOffset.
  std::int32_t UpdateInternal(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                              std::int32_t OutOffset, bool Final);

  TState State() const { return State_; }
  std::int32_t InBlockSize() const { return InBlockSize_; }
  std::int32_t OutBlockSize() const { return OutBlockSize_; }
  std::int32_t Buffered() const { return Buffered_; }
  const TPaddingScheme* PaddingScheme() const { return Padding_.get(); }

 protected:
  bool ImplBuffering() const { return ImplBuffering_; }

 private:
  friend class TCipherMode;  // a mode sets its inner cipher's direction and block sizes

  void Init(const TKey* Key, TState Direction);
  std::int32_t RunBlock(TBytesIn In, std::int32_t InOffset, TBytesOut Out, std::int32_t OutOffset);
  std::int32_t FinalEncrypt(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                            std::int32_t OutOffset);
  std::int32_t FinalDecrypt(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                            std::int32_t OutOffset);
  std::int32_t PlainUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                           std::int32_t OutOffset);
  TBlock Produce(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, bool Final);

  std::int32_t InBlockSize_ = 0;
  std::int32_t OutBlockSize_ = 0;
  TBlock PartialBlock_;  // InBlockSize bytes when the engine buffers, else empty
  std::int32_t Buffered_ = 0;
  std::shared_ptr<TPaddingScheme> Padding_;  // shared by a mode with its inner cipher
  bool ImplBuffering_;
  TState State_ = csUninitialized;
};

// The first Length encoded bytes of Key, for the cipher named Cipher; a key with fewer raises
// "<Cipher>: Invalid user key length".
TBlock KeyBytes(const TKey& Key, std::size_t Length, const std::string& Cipher);

// A padding scheme works on plaintext blocks of the size the cipher sets.
class TPaddingScheme {
 public:
  // Algorithm: the cipher's name, which begins the scheme's error texts.
  explicit TPaddingScheme(std::string Algorithm) : Algorithm_(std::move(Algorithm)) {}
  virtual ~TPaddingScheme() = default;

  virtual bool IsValidBlockSize(std::int32_t) const { return true; }
  // Raises "<name>: <size> is not a valid block size" for a size below 1 or one the scheme refuses.
  virtual void SetBlockSize(std::int32_t Size);
  // Writes the padding behind Len bytes at Buf + Offset; returns the padding bytes written.
  virtual std::int32_t EnginePad(TBytesOut Buf, std::int32_t Offset, std::int32_t Len) = 0;
  // The length that remains of the Len bytes at Buf + Offset once the padding is removed.
  virtual std::int32_t EngineUnpad(TBytesIn Buf, std::int32_t Offset, std::int32_t Len) = 0;

  // Pads the last partial block of the Len bytes at Buf + Offset.
  std::int32_t Pad(TBytesOut Buf, std::int32_t Offset, std::int32_t Len);
  // Block size minus (Len mod block size): 1 to the block size.
  std::int32_t PadLength(std::int32_t Len) const;
  // 0 for Len 0, else EngineUnpad.
  std::int32_t Unpad(TBytesIn Buf, std::int32_t Offset, std::int32_t Len);

  std::int32_t GetBlockSize() const { return BlockSize_; }
  const std::string& Algorithm() const { return Algorithm_; }

 private:
  std::string Algorithm_;
  std::int32_t BlockSize_ = 0;
};

// PKCS#7: n bytes of value n, block sizes 1 to 255.
class TPKCS7 : public TPaddingScheme {
 public:
  using TPaddingScheme::TPaddingScheme;
  static std::string GetAlgorithm() { return "PKCS#7"; }
  bool IsValidBlockSize(std::int32_t Size) const override { return Size >= 1 && Size <= 255; }
  std::int32_t EnginePad(TBytesOut Buf, std::int32_t Offset, std::int32_t Len) override;
  // Rejects a pad byte of 0, one above the block size or the length, and pad bytes that differ.
  std::int32_t EngineUnpad(TBytesIn Buf, std::int32_t Offset, std::int32_t Len) override;
};

}  // namespace signature
