#include "signature/filedb/FileDB.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace signature {

namespace {

// Value tags of the component filer's binary encoding.
constexpr std::uint8_t kInt8 = 0x02;
constexpr std::uint8_t kInt16 = 0x03;
constexpr std::uint8_t kInt32 = 0x04;
constexpr std::uint8_t kString = 0x06;

constexpr char kInvalidValue[] = "Invalid property value";
constexpr char kReadError[] = "Stream read error";

void PutLE(std::vector<std::uint8_t>& Out, std::uint32_t Value, int Bytes) {
  for (int i = 0; i < Bytes; ++i) Out.push_back(static_cast<std::uint8_t>(Value >> (8 * i)));
}

// The filer's integer: the shortest of the 1-, 2- and 4-byte signed forms.
void WriteInteger(std::vector<std::uint8_t>& Out, std::int32_t Value) {
  if (Value >= -128 && Value <= 127) {
    Out.push_back(kInt8);
    PutLE(Out, static_cast<std::uint32_t>(Value), 1);
  } else if (Value >= -32768 && Value <= 32767) {
    Out.push_back(kInt16);
    PutLE(Out, static_cast<std::uint32_t>(Value), 2);
  } else {
    Out.push_back(kInt32);
    PutLE(Out, static_cast<std::uint32_t>(Value), 4);
  }
}

// The filer's one-character string: tag, length 1, the character.
void WriteFlag(std::vector<std::uint8_t>& Out, bool Set) {
  Out.push_back(kString);
  Out.push_back(1);
  Out.push_back(Set ? 1 : 0);
}

// Reads the filer's encoding from a byte range; every read is checked against what remains.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> Bytes) : Bytes_(Bytes) {}

  std::span<const std::uint8_t> Take(std::size_t Count) {
    if (Count > Bytes_.size() - Pos_) throw EReadError(kReadError);
    auto Part = Bytes_.subspan(Pos_, Count);
    Pos_ += Count;
    return Part;
  }

  std::int32_t ReadInteger() {
    const std::uint8_t Tag = Take(1)[0];
    int Size = Tag == kInt8 ? 1 : Tag == kInt16 ? 2 : Tag == kInt32 ? 4 : 0;
    if (Size == 0) throw EReadError(kInvalidValue);
    auto Raw = Take(static_cast<std::size_t>(Size));
    std::uint32_t Value = 0;
    for (int i = 0; i < Size; ++i) Value |= static_cast<std::uint32_t>(Raw[i]) << (8 * i);
    // Sign-extend the shorter forms.
    if (Size < 4) {
      const std::uint32_t SignBit = 1u << (8 * Size - 1);
      Value = (Value ^ SignBit) - SignBit;
    }
    return static_cast<std::int32_t>(Value);
  }

  bool ReadFlag() {
    auto Head = Take(2);
    if (Head[0] != kString || Head[1] != 1) throw EReadError(kInvalidValue);
    return Take(1)[0] == 1;
  }

 private:
  std::span<const std::uint8_t> Bytes_;
  std::size_t Pos_ = 0;
};

// Inflates one zlib stream, growing the output from a first guess; none when the stream is corrupt,
// truncated or inflates past the limit.
std::optional<std::vector<std::uint8_t>> Inflate(std::span<const std::uint8_t> In, std::size_t Limit) {
  z_stream Z{};
  if (inflateInit(&Z) != Z_OK) return std::nullopt;
  std::vector<std::uint8_t> Out(std::min(std::max<std::size_t>(In.size(), 64), Limit));
  Z.next_in = const_cast<Bytef*>(In.data());
  Z.avail_in = static_cast<uInt>(In.size());
  int Rc = Z_OK;
  while (Rc == Z_OK) {
    if (Z.total_out == Out.size()) {
      if (Out.size() >= Limit) break;
      Out.resize(std::min(Out.size() * 2, Limit));
    }
    Z.next_out = Out.data() + Z.total_out;
    Z.avail_out = static_cast<uInt>(Out.size() - Z.total_out);
    Rc = inflate(&Z, Z_NO_FLUSH);
  }
  const std::size_t Produced = Z.total_out;
  inflateEnd(&Z);
  if (Rc != Z_STREAM_END) return std::nullopt;
  Out.resize(Produced);
  return Out;
}

}  // namespace

TFileDBNode::TFileDBNode(std::span<const std::uint8_t> Record)
    : Data(Record.size() + 1, 0), Length(static_cast<std::int32_t>(Record.size())) {
  if (!Record.empty()) std::memcpy(Data.data(), Record.data(), Record.size());
}

TFileDBNode::~TFileDBNode() {
  std::vector<std::unique_ptr<TFileDBNode>> Pending;
  if (Left) Pending.push_back(std::move(Left));
  if (Right) Pending.push_back(std::move(Right));
  while (!Pending.empty()) {
    std::unique_ptr<TFileDBNode> Node = std::move(Pending.back());
    Pending.pop_back();
    if (Node->Left) Pending.push_back(std::move(Node->Left));
    if (Node->Right) Pending.push_back(std::move(Node->Right));
  }
}

TFileDB::~TFileDB() { Clear(); }

void TFileDB::Clear() { Root_.reset(); }

void TFileDB::SetRoot(std::unique_ptr<TFileDBNode> Node) { Root_ = std::move(Node); }

std::vector<std::uint8_t> SerializeFileDBTree(const TFileDBNode* Root) {
  std::vector<std::uint8_t> Out;
  std::vector<const TFileDBNode*> Pending;
  if (Root) Pending.push_back(Root);
  while (!Pending.empty()) {
    const TFileDBNode* Node = Pending.back();
    Pending.pop_back();
    WriteInteger(Out, Node->Length);
    Out.insert(Out.end(), Node->Data.begin(), Node->Data.begin() + Node->Length);
    WriteFlag(Out, Node->Right != nullptr);
    WriteFlag(Out, Node->Left != nullptr);
    // The right subtree is written first, so it goes on the stack last.
    if (Node->Left) Pending.push_back(Node->Left.get());
    if (Node->Right) Pending.push_back(Node->Right.get());
  }
  return Out;
}

std::optional<std::vector<std::uint8_t>> TFileDB::SaveToBuffer(std::int32_t& Size, std::int32_t Gap) {
  Size = 0;
  if (Gap < 0) return std::nullopt;
  const std::vector<std::uint8_t> Plain = SerializeFileDBTree(Root_.get());
  uLongf Bound = compressBound(static_cast<uLong>(Plain.size()));
  if (Bound > static_cast<uLongf>(INT32_MAX - Gap)) return std::nullopt;
  // Value-initialised, so the gap and any slack are zero bytes, never left uninitialised.
  std::vector<std::uint8_t> Block(static_cast<std::size_t>(Gap) + Bound);
  if (compress2(Block.data() + Gap, &Bound, Plain.data(), static_cast<uLong>(Plain.size()), 9) != Z_OK)
    return std::nullopt;
  Block.resize(static_cast<std::size_t>(Gap) + Bound);
  Size = static_cast<std::int32_t>(Bound);
  return Block;
}

bool TFileDB::Save() {
  std::int32_t Size = 0;
  auto Block = SaveToBuffer(Size, 0);
  if (!Block || Size == 0) return false;
  const std::uint32_t U = static_cast<std::uint32_t>(Size);
  const std::uint8_t Head[4] = {static_cast<std::uint8_t>(U), static_cast<std::uint8_t>(U >> 8),
                                static_cast<std::uint8_t>(U >> 16), static_cast<std::uint8_t>(U >> 24)};
  // A failed write of either piece is reported: the stored form would be unreadable.
  if (!WriteData(0, Head)) return false;
  return WriteData(4, *Block);
}

bool TFileDB::Load() {
  std::uint8_t Head[4] = {};
  if (!ReadData(0, Head)) return false;
  const std::int32_t L = static_cast<std::int32_t>(static_cast<std::uint32_t>(Head[0]) | (Head[1] << 8) |
                                                   (Head[2] << 16) | (static_cast<std::uint32_t>(Head[3]) << 24));
  if (L <= 0) return true;
  // A length past the bound is treated like a read that cannot be done.
  if (L > MaxStoredSize) return false;
  std::vector<std::uint8_t> Block(static_cast<std::size_t>(L));
  if (!ReadData(4, Block)) return false;
  return LoadFromBuffer(Block);
}

bool TFileDB::LoadFromBuffer(std::span<const std::uint8_t> Buffer) {
  if (Buffer.empty()) return true;
  auto Plain = Inflate(Buffer, static_cast<std::size_t>(MaxStoredSize));
  if (!Plain) return false;
  return LoadFromStream(*Plain);
}

bool TFileDB::LoadFromStream(std::span<const std::uint8_t> Stream) {
  Clear();
  if (Stream.empty()) return true;
  Reader In(Stream);
  std::unique_ptr<TFileDBNode> Tree;
  // Slots still to be filled, the one on top next; a node's right slot is filled before its left.
  std::vector<std::unique_ptr<TFileDBNode>*> Slots{&Tree};
  while (!Slots.empty()) {
    std::unique_ptr<TFileDBNode>* Slot = Slots.back();
    Slots.pop_back();
    const std::int32_t Length = In.ReadInteger();
    if (Length < 0) throw EReadError(kInvalidValue);
    *Slot = std::make_unique<TFileDBNode>(In.Take(static_cast<std::size_t>(Length)));
    TFileDBNode& Node = **Slot;
    const bool HasRight = In.ReadFlag();
    const bool HasLeft = In.ReadFlag();
    if (HasLeft) Slots.push_back(&Node.Left);
    if (HasRight) Slots.push_back(&Node.Right);
  }
  Root_ = std::move(Tree);
  return true;
}

}  // namespace signature
