/*
 * Tests the record tree store over an in-memory subclass that can fail a chosen read or write.
 * Save turns the tree into a flat serialisation, compresses it with zlib and stores it behind a
 * four-byte length; Load goes the other way. The tests pin the exact bytes of each layer, then
 * feed in damaged input. Failures fall into two groups: storage or decompression errors return
 * false and keep the current tree, while a block that inflates but cannot be parsed raises
 * EReadError and leaves the tree empty.
 */
#include "signature/filedb/FileDB.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace signature {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(std::initializer_list<int> List) {
  Bytes Out;
  for (int V : List) Out.push_back(static_cast<std::uint8_t>(V));
  return Out;
}

Bytes Text(const std::string& S) { return Bytes(S.begin(), S.end()); }

std::unique_ptr<TFileDBNode> Node(const std::string& S) { return std::make_unique<TFileDBNode>(Text(S)); }

// A store over a byte vector whose reads and writes can be made to fail.
class MemoryDB : public TFileDB {
 public:
  MemoryDB() : TFileDB(7, -3) {}
  Bytes Storage;
  // The default of -1 matches neither offset used by Save, 0 for the length and 4 for the block,
  // so nothing fails unless a test asks for it.
  int FailWriteAt = -1;  // offset whose write fails
  int FailReadAt = -1;   // offset whose read fails

  bool WriteData(std::int32_t Offset, std::span<const std::uint8_t> Buffer) override {
    if (Offset == FailWriteAt) return false;
    // Storage only grows here, so a shorter save over a longer one would leave old bytes at the
    // end; tests that compare whole storage start from an empty one.
    if (Storage.size() < Offset + Buffer.size()) Storage.resize(Offset + Buffer.size());
    std::memcpy(Storage.data() + Offset, Buffer.data(), Buffer.size());
    return true;
  }
  bool ReadData(std::int32_t Offset, std::span<std::uint8_t> Buffer) override {
    // A read reaching past the end fails as a whole and leaves the buffer untouched.
    if (Offset == FailReadAt || Offset + Buffer.size() > Storage.size()) return false;
    std::memcpy(Buffer.data(), Storage.data() + Offset, Buffer.size());
    return true;
  }
};

Bytes Deflate(const Bytes& Plain) {
  uLongf Size = compressBound(static_cast<uLong>(Plain.size()));
  Bytes Out(Size);
  // Level 9 matters: the empty tree test compares this output byte for byte with what Save stored,
  // and another level can change the zlib header.
  EXPECT_EQ(compress2(Out.data(), &Size, Plain.data(), static_cast<uLong>(Plain.size()), 9), Z_OK);
  Out.resize(Size);
  return Out;
}

Bytes InflateAll(std::span<const std::uint8_t> Z) {
  // 16 MiB leaves room for the largest serialisation here, the deep tree's 1,000,000 records of 8
  // bytes. uncompress reports an error if the output does not fit.
  Bytes Out(16 << 20);
  uLongf Size = Out.size();
  EXPECT_EQ(uncompress(Out.data(), &Size, Z.data(), static_cast<uLong>(Z.size())), Z_OK);
  Out.resize(Size);
  return Out;
}

// The inflated serialisation of what Save wrote to the storage.
Bytes StoredSerialisation(const MemoryDB& Db) {
  EXPECT_GE(Db.Storage.size(), 4u);
  std::uint32_t L = 0;
  std::memcpy(&L, Db.Storage.data(), 4);
  // The length prefix counts the compressed block alone, without its own four bytes.
  EXPECT_EQ(L + 4u, Db.Storage.size());
  return InflateAll(std::span(Db.Storage).subspan(4));
}

// A small tree with both kinds of child: root a, left b, right c, and d right of c.
std::unique_ptr<TFileDBNode> SampleTree() {
  auto Root = Node("a");
  Root->Left = Node("b");
  Root->Right = Node("c");
  Root->Right->Right = Node("d");
  return Root;
}

TEST(FileDB, EmptyTreeStoresTheBlockOfNoBytes) {
  MemoryDB Db;
  ASSERT_TRUE(Db.Save());
  EXPECT_EQ(StoredSerialisation(Db), Bytes{});
  EXPECT_EQ(Bytes(Db.Storage.begin() + 4, Db.Storage.end()), Deflate({}));
  // A node is put in place first, so the null root afterwards shows that loading an empty block
  // replaces the tree rather than skipping it.
  Db.SetRoot(Node("x"));
  ASSERT_TRUE(Db.Load());
  EXPECT_EQ(Db.Root(), nullptr);
}

struct LengthCase {
  std::size_t Length;
  Bytes Head;
};

TEST(FileDB, RecordLengthUsesTheShortestIntegerForm) {
  // The tag byte selects the width of the little-endian length after it: 02 for one signed byte,
  // 03 for two, 04 for four. The cases sit on both sides of each limit. 128 no longer fits a
  // signed byte and becomes 03 80 00; 40000 is 0x9C40, above 32767, and becomes 04 40 9C 00 00.
  const LengthCase Cases[] = {
      {0, B({0x02, 0x00})},        {1, B({0x02, 0x01})},
      {127, B({0x02, 0x7F})},      {128, B({0x03, 0x80, 0x00})},
      {32767, B({0x03, 0xFF, 0x7F})}, {32768, B({0x04, 0x00, 0x80, 0x00, 0x00})},
      {40000, B({0x04, 0x40, 0x9C, 0x00, 0x00})},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Length);
    Bytes Record(C.Length, 0xA5);
    MemoryDB Db;
    Db.SetRoot(std::make_unique<TFileDBNode>(Record));
    ASSERT_TRUE(Db.Save());
    Bytes Expected = C.Head;
    Expected.insert(Expected.end(), Record.begin(), Record.end());
    // Two flag strings close each record, right child first and then left. Each is tag 06, length
    // 1 and a value byte, here 0 for no child.
    Expected.insert(Expected.end(), {0x06, 0x01, 0x00, 0x06, 0x01, 0x00});
    EXPECT_EQ(StoredSerialisation(Db), Expected);

    MemoryDB Back;
    Back.Storage = Db.Storage;
    ASSERT_TRUE(Back.Load());
    ASSERT_NE(Back.Root(), nullptr);
    EXPECT_EQ(Back.Root()->Length, static_cast<std::int32_t>(C.Length));
    ASSERT_EQ(Back.Root()->Data.size(), C.Length + 1);
    EXPECT_EQ(Back.Root()->Data.back(), 0) << "record data ends with an uncounted zero byte";
    EXPECT_TRUE(std::equal(Record.begin(), Record.end(), Back.Root()->Data.begin()));
  }
}

TEST(FileDB, RightSubtreeIsWrittenBeforeLeftAndRestoredOnItsSide) {
  MemoryDB Db;
  Db.SetRoot(SampleTree());
  ASSERT_TRUE(Db.Save());
  // Nodes come out in the order a, c, d, b: a record is followed by its whole right subtree and
  // then by its left one. A reader needs the flags to know which side the next record belongs to.
  const Bytes Expected = B({0x02, 0x01, 'a', 6, 1, 1, 6, 1, 1,    // a: right and left
                            0x02, 0x01, 'c', 6, 1, 1, 6, 1, 0,    // c: right only
                            0x02, 0x01, 'd', 6, 1, 0, 6, 1, 0,    // d: leaf
                            0x02, 0x01, 'b', 6, 1, 0, 6, 1, 0});  // b: leaf
  EXPECT_EQ(StoredSerialisation(Db), Expected);

  MemoryDB Back;
  Back.Storage = Db.Storage;
  ASSERT_TRUE(Back.Load());
  const TFileDBNode* R = Back.Root();
  ASSERT_TRUE(R && R->Left && R->Right && R->Right->Right);
  EXPECT_EQ(R->Left->Data, Text(std::string("b") + '\0'));
  EXPECT_EQ(R->Right->Data, Text(std::string("c") + '\0'));
  EXPECT_EQ(R->Right->Right->Data, Text(std::string("d") + '\0'));
  EXPECT_EQ(R->Right->Left, nullptr);
  EXPECT_EQ(R->Left->Left, nullptr);

  // Saving the loaded tree reproduces the stored form byte for byte.
  Back.Storage.clear();
  // Storage was cleared above, so these bytes can only come from the new save.
  ASSERT_TRUE(Back.Save());
  EXPECT_EQ(Back.Storage, Db.Storage);
}

TEST(FileDB, SaveToBufferLeavesAZeroGapBeforeTheBlock) {
  MemoryDB Db;
  Db.SetRoot(SampleTree());
  ASSERT_TRUE(Db.Save());
  std::int32_t Size = -1;
  auto Block = Db.SaveToBuffer(Size, 5);
  ASSERT_TRUE(Block);
  // Size reports the compressed block without the gap, while the returned buffer holds both: Size
  // + 5 bytes.
  EXPECT_EQ(Size + 4u, Db.Storage.size());
  ASSERT_EQ(Block->size(), Size + 5u);
  EXPECT_EQ(Bytes(Block->begin(), Block->begin() + 5), Bytes(5, 0));
  EXPECT_EQ(Bytes(Block->begin() + 5, Block->end()), Bytes(Db.Storage.begin() + 4, Db.Storage.end()));
  // A negative gap is refused with an empty result, and Size is set to 0 rather than keeping its
  // earlier value.
  EXPECT_FALSE(Db.SaveToBuffer(Size, -1));
  EXPECT_EQ(Size, 0);
}

TEST(FileDB, NonPositiveStoredLengthKeepsTheTree) {
  // A length of zero or less counts as nothing stored: Load succeeds and leaves the tree alone.
  // This differs from a stored block of no bytes, which empties it.
  for (std::int32_t L : {0, -1, INT32_MIN}) {
    MemoryDB Db;
    Db.Storage.resize(4);
    std::memcpy(Db.Storage.data(), &L, 4);
    Db.SetRoot(Node("kept"));
    EXPECT_TRUE(Db.Load()) << L;
    ASSERT_NE(Db.Root(), nullptr);
    EXPECT_EQ(Db.Root()->Length, 4);
  }
}

TEST(FileDB, FailedStorageOperationsAreReported) {
  MemoryDB Source;
  Source.SetRoot(SampleTree());
  // Offset 0 is the write of the length and offset 4 that of the block, so both steps of Save are
  // made to fail in turn.
  for (int FailAt : {0, 4}) {
    MemoryDB Db;
    Db.SetRoot(SampleTree());
    Db.FailWriteAt = FailAt;
    EXPECT_FALSE(Db.Save()) << "write at " << FailAt;
  }
  ASSERT_TRUE(Source.Save());
  for (int FailAt : {0, 4}) {
    MemoryDB Db;
    Db.Storage = Source.Storage;
    Db.FailReadAt = FailAt;
    Db.SetRoot(Node("kept"));
    EXPECT_FALSE(Db.Load()) << "read at " << FailAt;
    ASSERT_NE(Db.Root(), nullptr);
    // Length 4 is that of "kept", which shows the old node is still the root.
    EXPECT_EQ(Db.Root()->Length, 4);
  }
}

TEST(FileDB, CorruptOrOversizedBlockFailsAndKeepsTheTree) {
  MemoryDB Source;
  Source.SetRoot(SampleTree());
  ASSERT_TRUE(Source.Save());
  Bytes Flipped(Source.Storage.begin() + 4, Source.Storage.end());
  // Changes four bits of a byte in the middle of the block, which zlib must notice while inflating
  // or by its checksum.
  Flipped[Flipped.size() / 2] ^= 0x55;
  // Cuts into the four-byte checksum that ends a zlib stream, so the data is all there but the
  // stream never completes.
  Bytes Truncated(Source.Storage.begin() + 4, Source.Storage.end() - 3);
  // Inflates past the bound: a bomb of zeros just over the limit.
  const Bytes Bomb = Deflate(Bytes(TFileDB::MaxStoredSize + 1, 0));
  for (const Bytes* Block : std::initializer_list<const Bytes*>{&Flipped, &Truncated, &Bomb}) {
    MemoryDB Db;
    Db.SetRoot(Node("kept"));
    EXPECT_FALSE(Db.LoadFromBuffer(*Block));
    ASSERT_NE(Db.Root(), nullptr);
    EXPECT_EQ(Db.Root()->Length, 4);
  }
  // A stored length past the bound is not allocated.
  MemoryDB Huge;
  const std::int32_t L = TFileDB::MaxStoredSize + 1;
  Huge.Storage.resize(4);
  std::memcpy(Huge.Storage.data(), &L, 4);
  EXPECT_FALSE(Huge.Load());
}

TEST(FileDB, UnparsableSerialisationRaisesAndEmptiesTheTree) {
  // Each case is the serialisation of a one-node tree with a single thing wrong, or cut off early.
  // In the sixth, FF under tag 02 reads as -1; in the seventh, the length is 0x7FFFFFFF with no
  // bytes behind it.
  const Bytes Cases[] = {
      B({0x02, 0x01, 'a', 6, 2, 1, 0, 6, 1, 0}),  // flag string of two characters
      B({0x05, 0x01, 'a', 6, 1, 0, 6, 1, 0}),     // unknown integer tag
      B({0x02, 0x05, 'a'}),                       // record bytes missing
      B({0x02, 0x01, 'a', 6, 1, 0}),              // left flag missing
      B({0x02, 0x01, 'a', 6, 1, 1, 6, 1, 0}),     // right child announced, not present
      B({0x02, 0xFF, 6, 1, 0, 6, 1, 0}),          // negative record length
      B({0x04, 0xFF, 0xFF, 0xFF, 0x7F}),          // record length far past the bytes
      B({0x02, 0x01, 'a', 7, 1, 0, 6, 1, 0}),     // flag is not a string
  };
  for (const auto& Serialised : Cases) {
    MemoryDB Db;
    Db.SetRoot(Node("gone"));
    EXPECT_THROW(Db.LoadFromStream(Serialised), EReadError);
    EXPECT_EQ(Db.Root(), nullptr);
    // The node is set again because the first failure has already emptied the tree; otherwise the
    // null check below would prove nothing about LoadFromBuffer.
    Db.SetRoot(Node("gone"));
    EXPECT_THROW(Db.LoadFromBuffer(Deflate(Serialised)), EReadError);
    EXPECT_EQ(Db.Root(), nullptr);
  }
}

TEST(FileDB, DegenerateDeepTreeLoadsSavesAndFreesWithoutRecursion) {
  // With a call per level, a chain this long could exhaust the stack, so loading, saving and
  // freeing all have to work iteratively.
  constexpr int Depth = 1'000'000;
  Bytes Plain;
  for (int i = 0; i < Depth; ++i) {
    const bool More = i + 1 < Depth;
    // An eight-byte record: no data, no right child, and a left child on all but the last. The
    // tree is thus a single chain down the left side.
    Plain.insert(Plain.end(), {0x02, 0x00, 6, 1, 0, 6, 1, static_cast<std::uint8_t>(More ? 1 : 0)});
  }
  MemoryDB Db;
  ASSERT_TRUE(Db.LoadFromBuffer(Deflate(Plain)));
  int Count = 0;
  for (const TFileDBNode* N = Db.Root(); N; N = N->Left.get()) ++Count;
  EXPECT_EQ(Count, Depth);
  ASSERT_TRUE(Db.Save());
  EXPECT_EQ(StoredSerialisation(Db).size(), Plain.size());
  Db.Clear();
  EXPECT_EQ(Db.Root(), nullptr);
}

TEST(FileDB, ConstructorKeepsItsValues) {
  MemoryDB Db;
  EXPECT_EQ(Db.Value1(), 7);
  EXPECT_EQ(Db.Value2(), -3);
}

}  // namespace
}  // namespace signature
