// Owners of kernel handles, loaded modules and blocks of pages, closed or freed at the end of
// their life.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <cstddef>
#include <span>
#include <utility>

namespace foundation {

// A kernel object handle (process, file, event ...), closed by the destructor. Both null and
// INVALID_HANDLE_VALUE mean "none".
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release() { return std::exchange(handle_, nullptr); }
  void reset(HANDLE handle = nullptr) {
    HANDLE old = std::exchange(handle_, handle);
    if (old && old != INVALID_HANDLE_VALUE) CloseHandle(old);
  }

 private:
  HANDLE handle_ = nullptr;
};

// A module loaded with LoadLibrary*, freed by the destructor.
class UniqueModule {
 public:
  UniqueModule() = default;
  explicit UniqueModule(HMODULE module) : module_(module) {}
  UniqueModule(UniqueModule&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
  UniqueModule& operator=(UniqueModule&& other) noexcept {
    std::swap(module_, other.module_);
    return *this;
  }
  UniqueModule(const UniqueModule&) = delete;
  UniqueModule& operator=(const UniqueModule&) = delete;
  ~UniqueModule() {
    if (module_) FreeLibrary(module_);
  }

  HMODULE get() const { return module_; }
  explicit operator bool() const { return module_ != nullptr; }
  // The exported function Name as a pointer of type Fn; nullptr when missing.
  template <class Fn>
  Fn Proc(const char* Name) const {
    if (!module_) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, Name)));
  }

 private:
  HMODULE module_ = nullptr;
};

// A block of Size bytes of committed pages (VirtualAlloc), released by the destructor. The
// pages read as zero and get memory only when first touched, so a large block costs its owner
// nothing up front: the first writer pays, on whichever thread it runs. Empty when Size is 0 or
// the system refused the block.
class UniquePages {
 public:
  UniquePages() = default;
  explicit UniquePages(std::size_t Size)
      : data_(Size ? static_cast<std::byte*>(VirtualAlloc(nullptr, Size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
                   : nullptr),
        size_(data_ ? Size : 0) {}
  UniquePages(UniquePages&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  UniquePages& operator=(UniquePages&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
  }
  UniquePages(const UniquePages&) = delete;
  UniquePages& operator=(const UniquePages&) = delete;
  ~UniquePages() {
    if (data_) VirtualFree(data_, 0, MEM_RELEASE);
  }

  std::span<std::byte> Bytes() const { return {data_, size_}; }

 private:
  std::byte* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace foundation
#endif
