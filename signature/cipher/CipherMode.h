// Cipher modes: a mode is a cipher over an inner block cipher that it owns. CBC chains each block
// with the previous ciphertext block, starting from an all-zero block at every initialisation (no
// initialisation vector can be set).
#pragma once

#include "signature/cipher/Cipher.h"

namespace signature {

class TCipherMode : public TCipher {
 public:
  using TCipher::TCipher;

  // Takes Cipher as the inner cipher; none raises "cipher is null".
  virtual void SetCipher(std::unique_ptr<TCipher> Cipher);
  // The padding object is shared with the inner cipher.
  void SetPaddingScheme(std::shared_ptr<TPaddingScheme> Padding) override;
  // Keys the mode (the inner cipher only through its engine operation) and sets the inner cipher's
  // direction.
  void InitEncrypt(const TKey* Key) override;
  void InitDecrypt(const TKey* Key) override;

  TCipher* InnerCipher() const { return Inner_.get(); }

 protected:
  // The inner cipher; raises "cipher is null" for a mode made without one.
  TCipher& Inner() const;

 private:
  void SetInnerDirection();

  std::unique_ptr<TCipher> Inner_;
};

class TFeedbackMode : public TCipherMode {
 public:
  using TCipherMode::TCipherMode;
  // Also takes the inner cipher's block size and makes a zero chaining block.
  void SetCipher(std::unique_ptr<TCipher> Cipher) override;

 protected:
  TBlock Chain_;  // empty until SetCipher
  std::int32_t ModeBlockSize_ = 0;
};

class TCBCMode : public TFeedbackMode {
 public:
  using TFeedbackMode::TFeedbackMode;
  static std::string GetAlgorithm() { return "CBC"; }
  std::string AlgorithmName() const override { return GetAlgorithm(); }

  void SetCipher(std::unique_ptr<TCipher> Cipher) override;
  std::int32_t EngineBlockSize() const override { return ModeBlockSize_; }
  void EngineInitEncrypt(const TKey& Key) override;
  void EngineInitDecrypt(const TKey& Key) override;
  std::int32_t EngineUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                            std::int32_t OutOffset) override;

 private:
  TBlock Scratch_;
};

}  // namespace signature
