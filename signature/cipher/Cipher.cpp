/*
 * Turns block transforms into a cipher that takes input in pieces and pads the end. GetInstance
 * assembles algorithm, optional mode and padding; Init then keys one direction, fixes the block
 * sizes and prepares the partial block. Update and Crypt meet in UpdateInternal, which checks the
 * ranges and either calls the engine directly or goes through PlainUpdate, with FinalEncrypt and
 * FinalDecrypt treating the last block. Between calls Buffered_ counts the valid bytes at the
 * front of PartialBlock_ and stays below InBlockSize_.
 */
#include "signature/cipher/Cipher.h"

#include <algorithm>
#include <cstring>

#include "foundation/StrLib.h"
#include "signature/cipher/CipherMode.h"
#include "signature/registry/AlgorithmRegistry.h"
#include "signature/registry/CryptixError.h"
#include "signature/registry/Keys.h"

namespace signature {

namespace {

// True when [Offset, Offset + Len) lies inside a buffer of Size bytes (Offset, Len >= 0).
bool Fits(std::size_t Size, std::int32_t Offset, std::int32_t Len) {
  // Subtracting instead of adding avoids overflow, and testing Offset first keeps the subtraction
  // from wrapping. Size 16, Offset 10, Len 7 fails because 7 > 6.
  return static_cast<std::size_t>(Offset) <= Size && static_cast<std::size_t>(Len) <= Size - Offset;
}

}  // namespace

TCipher::TCipher(bool ImplBuffering) : ImplBuffering_(ImplBuffering) {}

TCipher::~TCipher() = default;

std::int32_t TCipher::EngineCrypt(TBytesOut, std::int32_t) { return 0; }

std::int32_t TCipher::EngineOutBufferSize(std::int32_t InLen, bool) const {
  // Before the first initialisation there are no block sizes: nothing can be produced (the
  // update itself then raises "cipher uninitialized" instead of dividing by zero).
  if (InBlockSize_ < 1) return 0;
  return InLen / InBlockSize_ * OutBlockSize_;
}

void TCipher::SetPaddingScheme(std::shared_ptr<TPaddingScheme> Padding) {
  // Init is where the scheme learns its block size, so one attached later would work with an unset
  // size.
  if (State_ != csUninitialized) throw ECryptix("Cipher is already initialized");
  Padding_ = std::move(Padding);
}

// Starts a new message: bytes held from an earlier one are dropped. The engine is keyed before its
// block sizes are read, so an algorithm may derive them from the key.
void TCipher::Init(const TKey* Key, TState Direction) {
  if (!Key) throw ECryptix("key is null");
  PartialBlock_.clear();
  if (Direction == csEncrypt) {
    EngineInitEncrypt(*Key);
    State_ = csEncrypt;
    InBlockSize_ = EnginePlaintextBlockSize();
    OutBlockSize_ = EngineCiphertextBlockSize();
  } else {
    EngineInitDecrypt(*Key);
    State_ = csDecrypt;
    InBlockSize_ = EngineCiphertextBlockSize();
    OutBlockSize_ = EnginePlaintextBlockSize();
  }
  // Both sizes serve as divisors or buffer lengths later. Resetting the state makes UpdateInternal
  // refuse data after this failure.
  if (InBlockSize_ < 1 || OutBlockSize_ < 1) {
    State_ = csUninitialized;
    throw ECryptix("input or output block size < 1");
  }
  // An empty PartialBlock_ is what UpdateInternal takes as "do not buffer". It stays empty for
  // one-byte blocks too, since no input can then be incomplete.
  if (!ImplBuffering_ && InBlockSize_ > 1) PartialBlock_.assign(static_cast<std::size_t>(InBlockSize_), 0);
  Buffered_ = 0;
  // The padding always works on plaintext blocks.
  if (Padding_) Padding_->SetBlockSize(Direction == csEncrypt ? InBlockSize_ : OutBlockSize_);
}

void TCipher::InitEncrypt(const TKey* Key) { Init(Key, csEncrypt); }
void TCipher::InitDecrypt(const TKey* Key) { Init(Key, csDecrypt); }

// Looks up padding, then mode, then algorithm, so an unknown padding or mode raises even when the
// algorithm is unknown as well. Missing items come back empty and are skipped.
std::unique_ptr<TCipher> TCipher::GetInstance(std::string_view Transformation, std::string_view Provider) {
  const std::string Algorithm = foundation::GetItem(1, Transformation, '/');
  const std::string Mode = foundation::GetItem(2, Transformation, '/');
  const std::string Padding = foundation::GetItem(3, Transformation, '/');
  TPaddingSchemeClass PaddingClass = nullptr;
  if (!Padding.empty()) {
    PaddingClass = FindPaddingSchemeClass(Padding);
    if (!PaddingClass) throw ECryptix(Padding + " not implement");
  }
  TCipherClass ModeClass = nullptr;
  // "ECB" (exactly so) and an empty mode mean the algorithm alone.
  if (!Mode.empty() && Mode != "ECB") {
    ModeClass = FindCipherClass(std::string(Provider) + Mode);
    if (!ModeClass) throw ECryptix(Mode + " not implement");
  }
  TCipherClass AlgorithmClass = FindCipherClass(std::string(Provider) + Algorithm);
  if (!AlgorithmClass) return nullptr;
  std::unique_ptr<TCipher> Cipher;
  if (ModeClass) {
    Cipher = ModeClass->Create(false);
    // Modes and plain algorithms are found through the same lookup, so a plain cipher named in the
    // mode position gets this far and is refused here.
    auto* AsMode = dynamic_cast<TCipherMode*>(Cipher.get());
    if (!AsMode) throw ECryptix(Mode + " not implement");
    // The inner cipher is created with ImplBuffering true because the mode object already collects
    // whole blocks; the mode itself was created with false.
    AsMode->SetCipher(AlgorithmClass->Create(true));
  } else {
    Cipher = AlgorithmClass->Create(false);
  }
  // Attached after SetCipher so that a mode can pass the scheme on to its inner cipher.
  if (PaddingClass) Cipher->SetPaddingScheme(std::shared_ptr<TPaddingScheme>(PaddingClass->Create(Algorithm)));
  return Cipher;
}

std::string TCipher::GetProvider() { return std::string(kProviderName); }

std::int32_t TCipher::BlockSize() const {
  const std::int32_t Plain = EnginePlaintextBlockSize();
  if (Plain != EngineCiphertextBlockSize())
    throw ECryptix("blockSize called when plaintext and ciphertext block sizes differ");
  return Plain;
}

// Gives an upper bound, not the exact count. With 16-byte blocks and nothing buffered, 20 bytes
// round up to 32 although a plain update writes only 16. A final padded encryption of 32 bytes
// gives 48, as the padding then fills a block of its own.
std::int32_t TCipher::OutBufferSize(std::int32_t InLen, bool IsFinal) const {
  if (InLen < 0) throw ECryptix("inLen<0");
  std::int32_t N = InLen;
  if (!ImplBuffering_ && InBlockSize_ >= 1) {
    // The sum is taken in 64 bits because InLen plus the buffered bytes, rounded up to a block,
    // can exceed the 32-bit range.
    const std::int64_t Total = std::int64_t{InLen} + Buffered_;
    const std::int64_t R = Total % InBlockSize_;
    std::int64_t Whole = Total - R;
    if (R > 0 || (IsFinal && State_ == csEncrypt && Padding_)) Whole += InBlockSize_;
    if (Whole > INT32_MAX) throw ECryptix("inLen too large");
    N = static_cast<std::int32_t>(Whole);
  }
  return EngineOutBufferSize(N, IsFinal);
}

TBlock TCipher::Produce(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, bool Final) {
  // Allocates the upper bound, then trims to what was really written.
  TBlock Out(static_cast<std::size_t>(OutBufferSize(InLen, Final)), 0);
  const std::int32_t Written = UpdateInternal(In, InOffset, InLen, Out, 0, Final);
  Out.resize(static_cast<std::size_t>(Written));
  return Out;
}

TBlock TCipher::Update(TBytesIn In, std::int32_t InOffset, std::int32_t InLen) {
  return Produce(In, InOffset, InLen, false);
}

std::int32_t TCipher::Update(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out) {
  return UpdateInternal(In, InOffset, InLen, Out, 0, false);
}

TBlock TCipher::Crypt(TBytesIn In, std::int32_t InOffset, std::int32_t InLen) {
  return Produce(In, InOffset, InLen, true);
}

// The checks all come before the first change of state, so a call refused by them leaves the
// buffered bytes intact and can be repeated with corrected arguments.
std::int32_t TCipher::UpdateInternal(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                                     std::int32_t OutOffset, bool Final) {
  if (State_ == csUninitialized) throw ECryptix("cipher uninitialized");
  if (InLen < 0) throw ECryptix("inLen<0");
  if (InOffset < 0 || OutOffset < 0) throw ECryptix("inOffset < 0  || outOffset < 0 ");
  // The caller's buffers carry their capacity: the input range must lie inside In, and Out must
  // have room for the most this call can produce.
  const std::int32_t Needed = OutBufferSize(InLen, Final);
  // A null output is accepted when nothing can be produced, as with an empty span for an empty
  // update.
  if (Out.data() == nullptr && Needed > 0) throw ECryptix("outData=null");
  if (!Fits(In.size(), InOffset, InLen)) throw ECryptix("input range outside the buffer");
  if (!Fits(Out.size(), OutOffset, Needed)) throw ECryptix("output buffer too small");

  if (PartialBlock_.empty()) {
    std::int32_t Written = EngineUpdate(In, InOffset, InLen, Out, OutOffset);
    if (Final && ImplBuffering_) Written += EngineCrypt(Out, OutOffset + Written);
    return Written;
  }
  if (Final && State_ == csEncrypt) return FinalEncrypt(In, InOffset, InLen, Out, OutOffset);
  if (Final && State_ == csDecrypt && Padding_) return FinalDecrypt(In, InOffset, InLen, Out, OutOffset);
  return PlainUpdate(In, InOffset, InLen, Out, OutOffset);
}

// Input is one InBlockSize_ block, but the output may have another length, so callers advance by
// the returned count.
std::int32_t TCipher::RunBlock(TBytesIn In, std::int32_t InOffset, TBytesOut Out, std::int32_t OutOffset) {
  return EngineUpdate(In, InOffset, InBlockSize_, Out, OutOffset);
}

// PlainUpdate runs the whole blocks and leaves the remainder in PartialBlock_; padding then
// completes exactly one more block. With PKCS#7 and 16-byte blocks, 20 bytes leave 4, gain 12
// bytes of value 12 and yield 32.
std::int32_t TCipher::FinalEncrypt(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                                   std::int32_t OutOffset) {
  std::int32_t Written = PlainUpdate(In, InOffset, InLen, Out, OutOffset);
  if (!Padding_) {
    if (Buffered_ > 0) {
      // Cleared before raising so that the leftover bytes do not lead the next message.
      Buffered_ = 0;
      throw ECryptix(AlgorithmName() + ": Non-padding cipher in ENCRYPT state with an incomplete final block");
    }
    return Written;
  }
  Padding_->Pad(PartialBlock_, 0, Buffered_);
  Buffered_ = 0;
  return Written + RunBlock(PartialBlock_, 0, Out, OutOffset + Written);
}

std::int32_t TCipher::FinalDecrypt(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                                   std::int32_t OutOffset) {
  if (InLen == 0) {
    // Bytes held from earlier updates cannot end the data: a truncated ciphertext is an error,
    // not an empty success.
    if (Buffered_ > 0) {
      Buffered_ = 0;
      throw ECryptix(AlgorithmName() + ": Cipher in DECRYPT state with an incomplete final block");
    }
    return 0;
  }
  // Holding back the last byte keeps PlainUpdate from writing the final block, padding included,
  // to Out. For 32 bytes and 16-byte blocks it gets 31, writes 16 and buffers 15; any other
  // remainder means the total was not a multiple of the block size.
  std::int32_t Written = PlainUpdate(In, InOffset, InLen - 1, Out, OutOffset);
  if (Buffered_ != InBlockSize_ - 1) {
    Buffered_ = 0;
    throw ECryptix(AlgorithmName() + ": Cipher in DECRYPT state with an incomplete final block");
  }
  PartialBlock_[static_cast<std::size_t>(Buffered_)] = In[static_cast<std::size_t>(InOffset + InLen - 1)];
  // Must precede the OutBufferSize call below, which adds Buffered_ to its input: a leftover 15
  // would size Plain at 32 instead of 16, and Unpad would look for the padding at the wrong end.
  Buffered_ = 0;
  TBlock Plain(static_cast<std::size_t>(OutBufferSize(InBlockSize_, false)), 0);
  // Decrypting into Plain means only unpadded bytes reach Out, and nothing of this block does if
  // Unpad raises.
  RunBlock(PartialBlock_, 0, Plain, 0);
  const std::int32_t Kept = Padding_->Unpad(Plain, 0, static_cast<std::int32_t>(Plain.size()));
  std::memcpy(Out.data() + OutOffset + Written, Plain.data(), static_cast<std::size_t>(Kept));
  return Written + Kept;
}

// Tops up the held block first, then runs whole blocks straight from In and keeps the tail. With 5
// bytes held and 30 arriving, 11 complete a block, 16 form another and 3 stay buffered.
std::int32_t TCipher::PlainUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                                  std::int32_t OutOffset) {
  std::uint8_t* Partial = PartialBlock_.data();
  std::int32_t Written = 0;
  if (Buffered_ > 0) {
    // This sum cannot overflow, because OutBufferSize has already raised in UpdateInternal for
    // totals beyond the 32-bit range.
    if (Buffered_ + InLen < InBlockSize_) {
      std::memcpy(Partial + Buffered_, In.data() + InOffset, static_cast<std::size_t>(InLen));
      Buffered_ += InLen;
      return 0;
    }
    const std::int32_t Fill = InBlockSize_ - Buffered_;
    std::memcpy(Partial + Buffered_, In.data() + InOffset, static_cast<std::size_t>(Fill));
    InOffset += Fill;
    InLen -= Fill;
    Buffered_ = 0;
    Written += RunBlock(PartialBlock_, 0, Out, OutOffset);
  }
  const std::int32_t Rest = InLen % InBlockSize_;
  Buffered_ = Rest;
  InLen -= Rest;
  // Safe to overwrite PartialBlock_ only now, after its earlier contents have been run.
  if (Rest > 0) std::memcpy(Partial, In.data() + InOffset + InLen, static_cast<std::size_t>(Rest));
  for (std::int32_t Done = 0; Done < InLen; Done += InBlockSize_)
    Written += RunBlock(In, InOffset + Done, Out, OutOffset + Written);
  return Written;
}

TBlock KeyBytes(const TKey& Key, std::size_t Length, const std::string& Cipher) {
  auto Encoded = Key.GetEncoded();
  // A key without an encoding is reported like a short one; a longer key is cut to its first
  // Length bytes.
  if (!Encoded || Encoded->size() < Length) throw ECryptix(Cipher + ": Invalid user key length");
  Encoded->resize(Length);
  return std::move(*Encoded);
}

void TPaddingScheme::SetBlockSize(std::int32_t Size) {
  // The size is tested here as well because the base IsValidBlockSize accepts any value, while Pad
  // and PadLength divide by it.
  if (Size < 1 || !IsValidBlockSize(Size))
    throw ECryptix(Algorithm_ + ": " + std::to_string(Size) + " is not a valid block size");
  BlockSize_ = Size;
}

// Hands the scheme only the unfinished block. With block size 16, Offset 0 and Len 20, EnginePad
// gets offset 16 and length 4. SetBlockSize must have run before.
std::int32_t TPaddingScheme::Pad(TBytesOut Buf, std::int32_t Offset, std::int32_t Len) {
  if (Offset < 0 || Len < 0) throw ECryptix("Invalid offset or length");
  const std::int32_t R = Len % BlockSize_;
  return EnginePad(Buf, Offset + Len - R, R);
}

// A full block, not 0, results when Len is already a multiple, so unpadding finds a count byte
// even then.
std::int32_t TPaddingScheme::PadLength(std::int32_t Len) const { return BlockSize_ - Len % BlockSize_; }

std::int32_t TPaddingScheme::Unpad(TBytesIn Buf, std::int32_t Offset, std::int32_t Len) {
  return Len == 0 ? 0 : EngineUnpad(Buf, Offset, Len);
}

std::int32_t TPKCS7::EnginePad(TBytesOut Buf, std::int32_t Offset, std::int32_t Len) {
  const std::int32_t N = PadLength(Len);
  if (!Fits(Buf.size(), Offset + Len, N)) throw ECryptix("Invalid offset or length");
  // N fits in one byte because this scheme limits block sizes to 255.
  std::memset(Buf.data() + Offset + Len, N, static_cast<std::size_t>(N));
  return N;
}

std::int32_t TPKCS7::EngineUnpad(TBytesIn Buf, std::int32_t Offset, std::int32_t Len) {
  if (Offset + Len - 1 < 0) return 0;
  if (Offset < 0 || Len < 0 || !Fits(Buf.size(), Offset, Len)) throw ECryptix("Invalid offset or length");
  const std::uint8_t* End = Buf.data() + Offset + Len;
  // The last byte states the pad length. With Offset 0, a 16-byte block ending in twelve bytes of
  // 12 leaves 4.
  const std::int32_t B = End[-1];
  // A pad of 0, one longer than a block or than the data, or pad bytes that differ from the count
  // mean corrupt data or a wrong key: all are refused alike.
  bool Valid = B >= 1 && B <= GetBlockSize() && B <= Len;
  // Runs only once B is known to be within Len; otherwise End - B could point before the data.
  if (Valid) Valid = std::all_of(End - B, End, [B](std::uint8_t X) { return X == B; });
  if (!Valid) throw ECryptix(Algorithm() + ": Invalid number of padding bytes");
  return Offset + Len - B;
}

}  // namespace signature
