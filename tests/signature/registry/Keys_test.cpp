/*
 * Tests that a key copies the chosen range of a buffer, refuses ranges outside it, and that a key
 * pair owns its two keys. Ownership is shown by key classes that record their destruction.
 */
#include "signature/registry/Keys.h"

#include <gtest/gtest.h>

#include "signature/registry/CryptixError.h"

namespace signature {
namespace {

// Key classes that count their destructions, to show who frees what.
template <class Base>
class TCountedKey final : public Base {
 public:
  // The counter and the order string are held by reference, so they must outlive the key.
  TCountedKey(int& Destroyed, std::string& Order, char Tag)
      : Destroyed_(Destroyed), Order_(Order), Tag_(Tag) {}
  ~TCountedKey() override {
    ++Destroyed_;
    Order_ += Tag_;
  }
  std::string ToString() const override { return {}; }

 private:
  int& Destroyed_;
  std::string& Order_;
  char Tag_;
};

TEST(KeyTest, StoresACopyOfTheGivenRange) {
  const std::vector<std::uint8_t> Bytes{1, 2, 3, 4, 5};
  TKey Key("DES", Bytes, 1, 3);
  EXPECT_EQ(Key.GetAlgorithm(), "DES");
  EXPECT_EQ(Key.GetFormat(), "");
  EXPECT_EQ(Key.GetEncoded(), (std::vector<std::uint8_t>{2, 3, 4}));
  // An offset equal to the size is valid for an empty range, and a key without bytes reports no
  // encoding rather than an empty one.
  EXPECT_EQ(TKey("DES", Bytes, 5, 0).GetEncoded(), std::nullopt);
  EXPECT_EQ(TKey().GetEncoded(), std::nullopt);
}

TEST(KeyTest, RangeOutsideTheBufferRaises) {
  const std::vector<std::uint8_t> Bytes(4);
  EXPECT_THROW(TKey("X", Bytes, 0, 5), ECryptix);
  EXPECT_THROW(TKey("X", Bytes, 5, 0), ECryptix);
  // 2 + SIZE_MAX wraps round to 1, so a plain check of the sum against the size would let this
  // through.
  EXPECT_THROW(TKey("X", Bytes, 2, SIZE_MAX), ECryptix);
}

TEST(KeyPairTest, OwnsAndFreesBothKeysPrivateFirst) {
  int Destroyed = 0;
  std::string Order;
  auto Public = std::make_unique<TCountedKey<TPublicKey>>(Destroyed, Order, 'P');
  auto Private = std::make_unique<TCountedKey<TPrivateKey>>(Destroyed, Order, 'S');
  // Plain pointers are taken before the move, which leaves the unique_ptrs null.
  TPublicKey* PublicPtr = Public.get();
  TPrivateKey* PrivatePtr = Private.get();
  {
    TKeyPair Pair(std::move(Public), std::move(Private));
    EXPECT_EQ(Pair.GetPublic(), PublicPtr);
    EXPECT_EQ(Pair.GetPrivate(), PrivatePtr);
    EXPECT_EQ(Pair.GetAlgorithm(), "");
    EXPECT_EQ(Pair.GetEncoded(), std::nullopt);
    EXPECT_EQ(Destroyed, 0);
  }
  EXPECT_EQ(Destroyed, 2);
  EXPECT_EQ(Order, "SP");
}

}  // namespace
}  // namespace signature
