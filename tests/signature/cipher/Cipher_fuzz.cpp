// libFuzzer target: hostile ciphertext and call splits for the cipher engine. The first byte picks
// the transformation, the next bytes the key and the Update split; decryption must either give
// bytes or raise ECryptix, and what it gives must encrypt back to the input.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "signature/cipher/AES.h"
#include "signature/cipher/Cipher.h"
#include "signature/cipher/CipherRegistration.h"
#include "signature/registry/CryptixError.h"
#include "signature/registry/Keys.h"

using namespace signature;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static const bool Registered = [] {
    RegisterCryptixCiphers();
    RegisterAESCipher();
    return true;
  }();
  (void)Registered;
  static const char* const Transformations[] = {"DES/CBC/PKCS#7", "DES-EDE3//PKCS#7", "AES/CBC/PKCS#7", "RC4"};
  if (Size < 35) return 0;  // a selector, a split, 32 key bytes and at least one byte of data
  const char* T = Transformations[Data[0] % 4];
  const std::size_t Split = Data[1];
  const std::vector<std::uint8_t> KeyBytes(Data + 2, Data + 34);
  const std::vector<std::uint8_t> In(Data + 34, Data + Size);
  const TRawSecretKey Key("RAW", KeyBytes, 0, KeyBytes.size());
  auto D = TCipher::GetInstance(T, TCipher::GetProvider());
  D->InitDecrypt(&Key);
  std::vector<std::uint8_t> Plain;
  try {
    // The final call carries at least the last byte: only there is the padding removed.
    const std::int32_t First = static_cast<std::int32_t>(std::min(Split, In.empty() ? 0 : In.size() - 1));
    Plain = D->Update(In, 0, First);
    const TBlock Last = D->Crypt(In, First, static_cast<std::int32_t>(In.size()) - First);
    Plain.insert(Plain.end(), Last.begin(), Last.end());
  } catch (const ECryptix&) {
    return 0;
  }
  // A padded decryption that succeeded over whole blocks re-encrypts to exactly its input.
  auto E = TCipher::GetInstance(T, TCipher::GetProvider());
  E->InitEncrypt(&Key);
  const TBlock Again = E->Crypt(Plain, 0, static_cast<std::int32_t>(Plain.size()));
  if (Again != In) std::abort();
  return 0;
}
