// The library's deterministic random generator and random integers.
#include <chrono>
#include <ctime>

#include "signature/bigint/IntegersCore.h"

namespace signature {

namespace {

// Per-thread generator state; zero (and drawing zero words) until seeded.
struct GeneratorState {
  // X and Y advance with each draw, while K1, K2 (multipliers) and C1, C2 (addends) change only on
  // seeding.
  std::uint32_t X = 0, Y = 0, K1 = 0, K2 = 0, C1 = 0, C2 = 0;
};
thread_local GeneratorState Generator;

// Reduces the product modulo 2^32 + 1, where 2^32 counts as -1, hence Lo - Hi; the added 1
// corrects the wrap when Lo < Hi. For 0x80000000 * 4, Lo = 0 and Hi = 2 give 0xFFFFFFFF, which is
// -2 in that modulus.
std::uint32_t MulFold(std::uint32_t A, std::uint32_t B) {
  const std::uint64_t P = static_cast<std::uint64_t>(A) * B;
  const auto Lo = static_cast<std::uint32_t>(P), Hi = static_cast<std::uint32_t>(P >> 32);
  return Lo - Hi + (Lo < Hi ? 1u : 0u);
}

// S must be 1 to 31: at 0 the right shift by 32 would be undefined.
std::uint32_t Rotl(std::uint32_t V, unsigned S) { return (V << S) | (V >> (32 - S)); }

// Both words take the same T, so X ^ Y is unchanged and a second call would undo the first.
void MixWords(std::uint32_t& X, std::uint32_t& Y) {
  std::uint32_t T = X ^ Y;
  T ^= Rotl(T, 16);
  T ^= Rotl(T, 8);
  X ^= T;
  Y ^= T;
}

}  // namespace

std::uint32_t RandomWord() {
  GeneratorState& G = Generator;
  MixWords(G.X, G.Y);
  G.X = MulFold(G.X, G.K1);
  G.Y = G.Y + G.X + G.C1;
  G.Y = MulFold(G.Y, G.K2);
  G.X = G.X + G.Y + G.C2;
  return G.X ^ G.Y;
}

// The six state words are checksums of the seed integer plus 1 to plus 6, so equal bytes give
// equal sequences. Only the calling thread is seeded.
void HITSeed(const std::uint8_t* Buffer, std::uint32_t ByteCount) {
  if (ByteCount >= TInteger::MaxByteSize)
    RaiseInvalidArg("HITSeed", "(ByteCount < 0) or (ByteCount >= TInteger.MaxByteSize)");
  TInteger T;
  T.SetDigits(Buffer, ByteCount);
  GeneratorState G;
  for (std::uint32_t* Word : {&G.X, &G.Y, &G.K1, &G.K2, &G.C1, &G.C2}) {
    IInc(T);
    *Word = LimbChecksum(T.Limbs(), T.Count());
  }
  // Assigned last, so an exception above leaves the old state whole.
  Generator = G;
}

void SeedFromClock() {
  // The 16-byte system time record in universal time: year, month, day of week, day, hour,
  // minute, second, milliseconds, each 16 bits little-endian.
  const auto Now = std::chrono::system_clock::now();
  const std::time_t Seconds = std::chrono::system_clock::to_time_t(Now);
  const auto Millis = std::chrono::duration_cast<std::chrono::milliseconds>(Now.time_since_epoch()).count() % 1000;
  std::tm Utc{};
#if defined(_WIN32)
  gmtime_s(&Utc, &Seconds);
#else
  gmtime_r(&Seconds, &Utc);
#endif
  const int Fields[8] = {Utc.tm_year + 1900, Utc.tm_mon + 1, Utc.tm_wday, Utc.tm_mday,
                         Utc.tm_hour,        Utc.tm_min,     Utc.tm_sec,  static_cast<int>(Millis)};
  std::uint8_t Record[16];
  for (int I = 0; I < 8; ++I) {
    Record[2 * I] = static_cast<std::uint8_t>(Fields[I]);
    Record[2 * I + 1] = static_cast<std::uint8_t>(Fields[I] >> 8);
  }
  HITSeed(Record, sizeof Record);
}

void IRnd(TInteger& A, std::uint32_t BitCount, bool TopBit, bool RandomSign) {
  HITCheckPoll();
  if (BitCount == 0) {
    A.Clear();
    return;
  }
  if (BitCount > TInteger::MaxBitSize)
    RaiseInvalidArg("IRnd", "(BitCount < 0) or (BitCount > TInteger.MaxBitSize)");
  IntegerAccess::Neg(A) = false;
  // Rounds up to whole limbs: 33 bits need 2.
  const std::int64_t N = (static_cast<std::int64_t>(BitCount) + 31) / 32;
  A.SetSize(N, false);
  Limb* L = IntegerAccess::L(A);
  // Limbs are drawn from the top down; another order would change the integers a given seed
  // yields.
  for (std::int64_t I = N - 1; I >= 0; --I) {
    L[I] = RandomWord();
    HITCheckPoll(&A);
  }
  // Bits used in the top limb, 1 to 32: 33 bits give 1, 64 give 32. The full limb has its own mask
  // because 1u << 32 is undefined.
  const unsigned TopBits = (BitCount - 1) % 32 + 1;
  L[N - 1] &= TopBits == 32 ? 0xFFFFFFFFu : (1u << TopBits) - 1;
  if (RandomSign) IntegerAccess::Neg(A) = (RandomWord() & 1) != 0;
  // A forced top bit makes the top limb non-zero; otherwise it may be zero and must be trimmed.
  if (TopBit)
    L[N - 1] |= 1u << (TopBits - 1);
  else
    A.Normalize();
}

}  // namespace signature
