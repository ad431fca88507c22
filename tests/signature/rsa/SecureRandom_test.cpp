#include "signature/rsa/SecureRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace signature {
namespace {

TEST(SecureRandom, FillsWholeBuffersWithFreshBytes) {
  for (std::size_t Size : {0u, 1u, 16u, 300u, 3u << 20}) {
    std::vector<std::uint8_t> A(Size), B(Size);
    SecureRandomBytes(A);
    SecureRandomBytes(B);
    if (Size < 16) continue;
    EXPECT_NE(A, B) << Size;
    // Every byte value shows up in a large buffer; a zero-filled or short fill would not.
    if (Size > 100000) {
      std::array<int, 256> Seen{};
      for (std::uint8_t X : A) ++Seen[X];
      for (int V = 0; V < 256; ++V) EXPECT_GT(Seen[V], 0) << V;
      EXPECT_NE(A[Size - 1] | A[Size - 2] | A[Size - 3] | A[Size - 4], 0) << "tail filled";
    }
  }
}

}  // namespace
}  // namespace signature
