/*
 * Layers a chaining mode over an inner block cipher. The mode object is itself a TCipher and does
 * the buffering and padding, while the inner cipher only transforms complete blocks. SetCipher
 * must come before initialisation, which keys the inner engine, resets the chain and copies the
 * direction inward. Each CBC block then passes through Chain_, which carries the previous
 * ciphertext block.
 */
#include "signature/cipher/CipherMode.h"

#include <algorithm>
#include <cstring>

#include "signature/registry/CryptixError.h"

namespace signature {

void TCipherMode::SetCipher(std::unique_ptr<TCipher> Cipher) {
  if (!Cipher) throw ECryptix("cipher is null");
  Inner_ = std::move(Cipher);
}

TCipher& TCipherMode::Inner() const {
  if (!Inner_) throw ECryptix("cipher is null");
  return *Inner_;
}

void TCipherMode::SetPaddingScheme(std::shared_ptr<TPaddingScheme> Padding) {
  // The base call raises on an initialised mode, before the inner cipher is touched.
  TCipher::SetPaddingScheme(Padding);
  if (Inner_) Inner_->SetPaddingScheme(std::move(Padding));
}

void TCipherMode::SetInnerDirection() {
  // The inner cipher's own initialisation never runs: it takes the mode's direction and its own
  // block sizes, and keeps no partial block.
  TCipher& C = Inner();
  // Inner Update calls raise while this is csUninitialized, and an engine such as TAES picks its
  // direction from it.
  C.State_ = State();
  const bool Enc = State() == csEncrypt;
  C.InBlockSize_ = Enc ? C.EnginePlaintextBlockSize() : C.EngineCiphertextBlockSize();
  C.OutBlockSize_ = Enc ? C.EngineCiphertextBlockSize() : C.EnginePlaintextBlockSize();
  C.PartialBlock_.clear();
  C.Buffered_ = 0;
}

void TCipherMode::InitEncrypt(const TKey* Key) {
  // The base call reaches EngineInitEncrypt and sets the mode's state, which SetInnerDirection
  // then reads, so the order matters.
  TCipher::InitEncrypt(Key);
  SetInnerDirection();
}

void TCipherMode::InitDecrypt(const TKey* Key) {
  TCipher::InitDecrypt(Key);
  SetInnerDirection();
}

void TFeedbackMode::SetCipher(std::unique_ptr<TCipher> Cipher) {
  TCipherMode::SetCipher(std::move(Cipher));
  // BlockSize raises for ciphers whose plaintext and ciphertext blocks differ, since one chain
  // block must match both.
  ModeBlockSize_ = Inner().BlockSize();
  Chain_.assign(static_cast<std::size_t>(ModeBlockSize_), 0);
}

void TCBCMode::SetCipher(std::unique_ptr<TCipher> Cipher) {
  TFeedbackMode::SetCipher(std::move(Cipher));
  Scratch_.assign(static_cast<std::size_t>(ModeBlockSize_), 0);
}

void TCBCMode::EngineInitEncrypt(const TKey& Key) {
  Inner().EngineInitEncrypt(Key);
  std::fill(Chain_.begin(), Chain_.end(), 0);
}

void TCBCMode::EngineInitDecrypt(const TKey& Key) {
  Inner().EngineInitDecrypt(Key);
  std::fill(Chain_.begin(), Chain_.end(), 0);
}

std::int32_t TCBCMode::EngineUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                                    std::int32_t OutOffset) {
  if (Chain_.empty()) throw ECryptix("CBC: IV is not set");
  const std::size_t N = static_cast<std::size_t>(InLen);
  const std::uint8_t* Src = In.data() + InOffset;
  if (State() == csEncrypt) {
    // InLen must not exceed the chain length; the buffering engine passes one block per call.
    for (std::size_t i = 0; i < N; ++i) Chain_[i] ^= Src[i];
    Inner().Update(Chain_, 0, InLen, Scratch_);
    std::memcpy(Chain_.data(), Scratch_.data(), N);
    std::memcpy(Out.data() + OutOffset, Chain_.data(), N);
  } else if (State() == csDecrypt) {
    // Decrypt into the scratch block first: In and Out may be the same buffer.
    Inner().Update(In, InOffset, InLen, Scratch_);
    for (std::size_t i = 0; i < N; ++i) {
      // Saved before Out is written, since that may overwrite Src; it becomes the chain value for
      // the next block.
      const std::uint8_t C = Src[i];
      Out[OutOffset + i] = Scratch_[i] ^ Chain_[i];
      Chain_[i] = C;
    }
  } else {
    throw ECryptix("CBC: Cipher not initialized");
  }
  return InLen;
}

}  // namespace signature
