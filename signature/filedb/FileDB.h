// TFileDB: a binary tree of byte records kept in memory, saved to and loaded from a storage that a
// derived class supplies. The stored form is a 4-byte little-endian length followed by one zlib
// stream holding the tree in the component filer's binary encoding.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace signature {

// Raised when a serialised tree cannot be parsed (wrong tag, bad flag string, bytes missing).
class EReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One record of the tree. Data holds the record's bytes followed by one zero byte.
struct TFileDBNode {
  std::vector<std::uint8_t> Data{0};
  std::int32_t Length = 0;
  std::unique_ptr<TFileDBNode> Left;
  std::unique_ptr<TFileDBNode> Right;

  TFileDBNode() = default;
  explicit TFileDBNode(std::span<const std::uint8_t> Record);
  TFileDBNode(const TFileDBNode&) = delete;
  TFileDBNode& operator=(const TFileDBNode&) = delete;
  // Frees the subtrees without recursion, so a degenerate tree of any depth cannot exhaust the stack.
  ~TFileDBNode();

  // The record's bytes, without the trailing zero.
  std::span<const std::uint8_t> Record() const { return {Data.data(), static_cast<std::size_t>(Length)}; }
};

class TFileDB {
 public:
  // Upper bound on the compressed block read from the storage and on the inflated serialisation.
  static constexpr std::int32_t MaxStoredSize = 64 * 1024 * 1024;

  // An empty store keeping two values for the derived storage.
  TFileDB(std::int32_t Value1, std::int32_t Value2) : Value1_(Value1), Value2_(Value2) {}
  TFileDB(const TFileDB&) = delete;
  TFileDB& operator=(const TFileDB&) = delete;
  virtual ~TFileDB();

  // The derived storage writes Buffer at Offset; false when it cannot.
  virtual bool WriteData(std::int32_t Offset, std::span<const std::uint8_t> Buffer) = 0;
  // The derived storage fills Buffer from Offset; false when it cannot.
  virtual bool ReadData(std::int32_t Offset, std::span<std::uint8_t> Buffer) = 0;

  // Serialises and compresses the tree: a block of Gap + Size bytes (the first Gap zero) whose
  // bytes from Gap on are the zlib stream; Size is the compressed length. None on failure.
  virtual std::optional<std::vector<std::uint8_t>> SaveToBuffer(std::int32_t& Size, std::int32_t Gap);
  // Inflates a zlib block and rebuilds the tree; false (tree unchanged) when the block is corrupt
  // or inflates past MaxStoredSize. A Size of 0 or less is success with the tree unchanged.
  virtual bool LoadFromBuffer(std::span<const std::uint8_t> Buffer);
  // Reads the length and the block from the storage and rebuilds the tree.
  virtual bool Load();
  // Writes the length and the block to the storage; false when either write fails.
  virtual bool Save();

  // Rebuilds the tree from an uncompressed serialisation; raises EReadError (tree empty) when it
  // cannot be parsed.
  bool LoadFromStream(std::span<const std::uint8_t> Stream);
  // Frees every node and empties the tree.
  void Clear();

  TFileDBNode* Root() const { return Root_.get(); }
  void SetRoot(std::unique_ptr<TFileDBNode> Node);
  std::int32_t Value1() const { return Value1_; }
  std::int32_t Value2() const { return Value2_; }

 private:
  std::unique_ptr<TFileDBNode> Root_;
  std::int32_t Value1_;
  std::int32_t Value2_;
};

// The uncompressed serialisation of a tree: nodes in pre-order, right subtree before left.
std::vector<std::uint8_t> SerializeFileDBTree(const TFileDBNode* Root);

}  // namespace signature
