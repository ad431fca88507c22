#include "signature/cipher/RC4.h"

#include <numeric>
#include <utility>

#include "signature/registry/CryptixError.h"
#include "signature/registry/Keys.h"

namespace signature {

void TRC4::SetKey(const TKey& Key) {
  const auto Encoded = Key.GetEncoded();
  // A key of no bytes has no encoding at all.
  if (!Encoded) throw ECryptix(Key.GetAlgorithm() + ": Null user key");
  if (Encoded->empty()) throw ECryptix(Key.GetAlgorithm() + ": Invalid user key length");
  const TBlock& K = *Encoded;
  X_ = 0;
  Y_ = 0;
  std::iota(S_.begin(), S_.end(), 0);
  std::uint8_t J = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    J = static_cast<std::uint8_t>(J + K[i % K.size()] + S_[i]);
    std::swap(S_[i], S_[J]);
  }
}

std::int32_t TRC4::EngineUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                                std::int32_t OutOffset) {
  if (InLen < 0) throw ECryptix("inLen < 0");
  const std::uint8_t* Src = In.data() + InOffset;
  std::uint8_t* Dst = Out.data() + OutOffset;
  // Work on a local copy of the permutation: output bytes cannot alias it, so the compiler keeps
  // the indices in registers instead of reloading after every store.
  std::array<std::uint8_t, 256> S = S_;
  unsigned X = X_, Y = Y_;
  for (std::int32_t i = 0; i < InLen; ++i) {
    X = (X + 1) & 255;
    const unsigned SX = S[X];
    Y = (Y + SX) & 255;
    const unsigned SY = S[Y];
    S[X] = static_cast<std::uint8_t>(SY);
    S[Y] = static_cast<std::uint8_t>(SX);
    Dst[i] = Src[i] ^ S[(SX + SY) & 255];
  }
  S_ = S;
  X_ = static_cast<std::uint8_t>(X);
  Y_ = static_cast<std::uint8_t>(Y);
  return InLen;
}

}  // namespace signature
