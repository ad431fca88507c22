/*
 * Turns keys into DES subkeys and runs whole blocks through the block function, once for DES and
 * through three chained TDes objects for triple DES. Keying must precede any update, since it
 * fills the subkeys and creates those three objects.
 */
#include "signature/cipher/Des.h"

#include "signature/registry/CryptixError.h"
#include "signature/registry/Keys.h"

namespace signature {

namespace {

// One DES encryption of Block under Key, through a plain DES cipher.
std::array<std::uint8_t, 8> EncryptOnce(std::span<const std::uint8_t, 8> Key, const std::array<std::uint8_t, 8>& Block) {
  // A new TDes starts in kmPlain, so keying it here cannot lead back into DeriveKey.
  TDes Cipher(false);
  const TRawSecretKey Raw("DES", Key, 0, 8);
  Cipher.InitEncrypt(&Raw);
  const TBlock E = Cipher.Crypt(Block, 0, 8);
  std::array<std::uint8_t, 8> Out{};
  std::copy(E.begin(), E.end(), Out.begin());
  return Out;
}

// The derived-key mode: the key bytes without their lowest bits, encrypted under the first
// derivation key, mixed back in, masked, and encrypted under the second.
std::array<std::uint8_t, 8> DeriveKey(std::array<std::uint8_t, 8> K) {
  for (auto& B : K) B &= 0xFE;
  const auto E = EncryptOnce(kDesDerivationKey1, K);
  // Even positions keep only bits 1 to 3, odd ones lose just bit 0: E 0x5B and K 0x3C mix to 0x67,
  // stored as 0x06 or 0x66.
  for (int i = 0; i < 8; ++i) K[i] = static_cast<std::uint8_t>((E[i] ^ K[i]) & (i % 2 == 0 ? 0x0E : 0xFE));
  return EncryptOnce(kDesDerivationKey2, K);
}

}  // namespace

void TDes::SetKey(const TKey& Key) {
  const TBlock Bytes = KeyBytes(Key, 8, AlgorithmName());
  std::array<std::uint8_t, 8> K{};
  std::copy(Bytes.begin(), Bytes.end(), K.begin());
  // The mode is read only while keying, so a SetKeyMode call has no effect on subkeys already
  // made.
  if (KeyMode_ == kmMasked) {
    for (int i = 0; i < 8; i += 2) K[i] &= 0x0F;
  } else if (KeyMode_ == kmDerived) {
    K = DeriveKey(K);
  }
  Subkeys_ = des::KeySchedule(K);
}

std::int32_t TDes::EngineUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                                std::int32_t OutOffset) {
  if (InLen < 0) throw ECryptix("inLen < 0");
  // Bytes after the last whole block are left unprocessed: InLen 20 gives 2 blocks and returns 16.
  const std::int32_t Blocks = InLen / 8;
  const bool Decrypt = State() != csEncrypt;
  for (std::int32_t i = 0; i < Blocks; ++i)
    des::CryptBlock(Subkeys_, Decrypt, In.data() + InOffset + 8 * i, Out.data() + OutOffset + 8 * i);
  return 8 * Blocks;
}

void TDes_EDE3::Build(const TKey& Key, bool Encrypt) {
  const TBlock Encoded = KeyBytes(Key, 24, AlgorithmName());
  for (auto& D : Des_) D = std::make_unique<TDes>(false);
  const TKey K1("", Encoded, 0, 8), K2("", Encoded, 8, 8), K3("", Encoded, 16, 8);
  if (Encrypt) {
    Des_[0]->InitEncrypt(&K1);
    Des_[1]->InitDecrypt(&K2);
    Des_[2]->InitEncrypt(&K3);
  } else {
    // EngineUpdate runs the engines in a fixed order, so decryption is obtained by placing the
    // keys in reverse.
    Des_[0]->InitDecrypt(&K3);
    Des_[1]->InitEncrypt(&K2);
    Des_[2]->InitDecrypt(&K1);
  }
}

void TDes_EDE3::EngineInitEncrypt(const TKey& Key) { Build(Key, true); }
void TDes_EDE3::EngineInitDecrypt(const TKey& Key) { Build(Key, false); }

std::int32_t TDes_EDE3::EngineUpdate(TBytesIn In, std::int32_t InOffset, std::int32_t InLen, TBytesOut Out,
                                     std::int32_t OutOffset) {
  if (InLen < 0) throw ECryptix("inLen < 0");
  const std::int32_t Blocks = InLen / 8;
  // Each block passes through the three keyed DES engines in turn.
  std::uint8_t T1[8], T2[8];
  for (std::int32_t i = 0; i < Blocks; ++i) {
    // Each engine takes its direction from its own state, set in Build, not from this object's
    // state.
    Des_[0]->EngineUpdate(In, InOffset + 8 * i, 8, T1, 0);
    Des_[1]->EngineUpdate(T1, 0, 8, T2, 0);
    Des_[2]->EngineUpdate(T2, 0, 8, Out, OutOffset + 8 * i);
  }
  return 8 * Blocks;
}

}  // namespace signature
