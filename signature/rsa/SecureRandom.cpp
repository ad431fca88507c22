/*
 * Fills a buffer from the system's random source in a loop that ends only when every byte is
 * written or an error is raised. The platform decides which of the two versions is compiled. An
 * empty buffer skips the loop.
 */
#include "signature/rsa/SecureRandom.h"

#include <string>

#include "signature/registry/CryptixError.h"

#ifdef _WIN32
#include <windows.h>
#include <wincrypt.h>
#else
#include <sys/random.h>

#include <cerrno>
#endif

namespace signature {

#ifdef _WIN32

namespace {

// A verification-only context of the default provider: no key container is opened or created.
class CryptContext {
 public:
  // If this throws, the destructor does not run, so only an acquired context is released.
  CryptContext() {
    if (!CryptAcquireContextW(&Handle_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
      throw ECryptix("CryptAcquireContext failed, error " + std::to_string(GetLastError()));
  }
  ~CryptContext() { CryptReleaseContext(Handle_, 0); }
  // A copy would release the same handle twice.
  CryptContext(const CryptContext&) = delete;
  CryptContext& operator=(const CryptContext&) = delete;
  HCRYPTPROV Get() const { return Handle_; }

 private:
  HCRYPTPROV Handle_ = 0;
};

}  // namespace

void SecureRandomBytes(std::span<std::uint8_t> Buffer) {
  const CryptContext Context;
  std::size_t Done = 0;
  while (Done < Buffer.size()) {
    // Pieces of at most 1 MiB keep the length within a DWORD, even where size_t is wider.
    const DWORD Chunk = static_cast<DWORD>(std::min<std::size_t>(Buffer.size() - Done, 1u << 20));
    if (!CryptGenRandom(Context.Get(), Chunk, Buffer.data() + Done))
      throw ECryptix("CryptGenRandom failed, error " + std::to_string(GetLastError()));
    Done += Chunk;
  }
}

#else

void SecureRandomBytes(std::span<std::uint8_t> Buffer) {
  std::size_t Done = 0;
  while (Done < Buffer.size()) {
    const ssize_t Got = getrandom(Buffer.data() + Done, Buffer.size() - Done, 0);
    if (Got < 0) {
      // A signal interrupted the call before any byte arrived, so the same request is repeated.
      if (errno == EINTR) continue;
      throw ECryptix("getrandom failed, error " + std::to_string(errno));
    }
    // getrandom may return fewer bytes than asked; the loop requests the rest.
    Done += static_cast<std::size_t>(Got);
  }
}

#endif

}  // namespace signature
