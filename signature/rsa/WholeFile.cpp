#include "signature/rsa/WholeFile.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace signature {
namespace {

// Sizes beyond half the address space cannot be held in memory here.
bool TooLarge(std::int64_t Size) {
  // The sign is tested first, since a negative size would turn into a huge unsigned one.
  return Size < 0 || static_cast<std::uint64_t>(Size) > std::numeric_limits<std::size_t>::max() / 2;
}

#ifdef _WIN32
class TFileHandle {
 public:
  explicit TFileHandle(HANDLE H) : H_(H) {}
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  ~TFileHandle() {
    // CreateFileA reports failure with INVALID_HANDLE_VALUE, not with null.
    if (H_ != INVALID_HANDLE_VALUE) CloseHandle(H_);
  }
  HANDLE Get() const { return H_; }

 private:
  HANDLE H_;
};

// Others may read the file while we do, but no one may hold it open for writing.
HANDLE OpenForReading(const std::string& FileName) {
  return CreateFileA(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}
HANDLE OpenForReading(const std::wstring& FileName) {
  return CreateFileW(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

template <typename Name>
std::optional<std::vector<std::uint8_t>> ReadAll(const Name& FileName) {
  TFileHandle File(OpenForReading(FileName));
  LARGE_INTEGER Size;
  if (File.Get() == INVALID_HANDLE_VALUE || GetFileType(File.Get()) != FILE_TYPE_DISK ||
      !GetFileSizeEx(File.Get(), &Size) || TooLarge(Size.QuadPart))
    return std::nullopt;
  std::vector<std::uint8_t> Data(static_cast<std::size_t>(Size.QuadPart));
  for (std::size_t Done = 0; Done < Data.size();) {
    const auto Want = static_cast<DWORD>(std::min<std::size_t>(Data.size() - Done, std::size_t{1} << 24));
    DWORD Got = 0;
    if (!ReadFile(File.Get(), Data.data() + Done, Want, &Got, nullptr) || Got == 0) return std::nullopt;
    Done += Got;
  }
  return Data;
}
#else
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int Fd) : Fd_(Fd) {}
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  ~TFileDescriptor() {
    if (Fd_ >= 0) close(Fd_);
  }
  int Get() const { return Fd_; }

 private:
  int Fd_;
};

std::optional<std::vector<std::uint8_t>> ReadAll(const std::string& FileName) {
  TFileDescriptor File(open(FileName.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat St;
  // A directory can be opened read-only, so S_ISREG is what refuses it.
  if (File.Get() < 0 || fstat(File.Get(), &St) != 0 || !S_ISREG(St.st_mode) || TooLarge(St.st_size))
    return std::nullopt;
  // An empty file skips the loop and gives an empty vector, which is distinct from nullopt.
  std::vector<std::uint8_t> Data(static_cast<std::size_t>(St.st_size));
  for (std::size_t Done = 0; Done < Data.size();) {
    const ssize_t Got = read(File.Get(), Data.data() + Done, Data.size() - Done);
    if (Got < 0 && errno == EINTR) continue;
    // Reaching the end early, as when the file shrinks after fstat, counts as failure. Bytes
    // appended after fstat are not read.
    if (Got <= 0) return std::nullopt;
    Done += static_cast<std::size_t>(Got);
  }
  return Data;
}
#endif

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& FileName) {
  try {
    return ReadAll(FileName);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

#ifdef _WIN32
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::wstring& FileName) {
  try {
    return ReadAll(FileName);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}
#endif

}  // namespace signature
