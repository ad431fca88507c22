// TLoadFileThread, the loader thread: reads the package data file into one buffer while the
// wizard runs; and the wait of a copy step for the bytes it needs.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>

#include "engine/ResultCodes.h"
#include "foundation/Handle.h"

namespace engine {

// The loader's error code: the package data file is missing, has the wrong size, or a read failed.
inline constexpr std::int32_t kLoaderError = rcLoaderFailed;

class TLoadFileThread {
 public:
  // Called on the loader thread after each read with the count loaded so far (tests only).
  using TAfterRead = std::function<void(std::uint32_t Loaded)>;

  // Opens the file named by the file-name part of FileName in Folder, for reading, shared for
  // reading, and starts reading it into Buffer in reads of at most 512 KB. The file must be
  // exactly Buffer's size; otherwise the error code is kLoaderError and nothing is read. Folder
  // is the program's folder in wide characters, whatever code page its name lies in.
  TLoadFileThread(const std::string& FileName, const std::wstring& Folder, std::span<std::byte> Buffer,
                  TAfterRead AfterRead = nullptr);
  // Asks the thread to stop and waits for it: only then may the buffer go.
  ~TLoadFileThread();
  TLoadFileThread(const TLoadFileThread&) = delete;
  TLoadFileThread& operator=(const TLoadFileThread&) = delete;

  // Asks the thread to stop before its next read; a read in progress completes first.
  void Terminate() { stop_.store(true); }
  // Waits until the thread has ended.
  void WaitFor();

  // Bytes read so far. The bytes it counts are visible to the caller once it returns them.
  std::uint32_t Loaded() const { return loaded_.load(std::memory_order_acquire); }
  std::int32_t ErrorCode() const { return errorCode_.load(std::memory_order_acquire); }
  // True once the thread has ended, after its last read.
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  std::uint32_t Size() const { return size_; }
  // Set after every read and when the thread ends (automatic reset, one waiter): what a wait
  // for bytes sleeps on, so it wakes as soon as they are in.
  HANDLE Progress() const { return progress_.get(); }

 private:
  void Execute() noexcept;

  foundation::UniqueHandle file_;
  std::atomic<std::int32_t> errorCode_{0};
  std::atomic<std::uint32_t> loaded_{0};
  std::uint32_t remaining_;
  std::byte* writePosition_;
  std::uint32_t size_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  foundation::UniqueHandle progress_;
  TAfterRead afterRead_;
  std::thread thread_;
};

// Waits, dispatching messages, until Loader has read at least Count bytes: it returns at once
// when they are in, and otherwise wakes at each of the loader's reads and at each message, and
// at least every PollMs. False when the loader failed, or ended short of Count.
bool WaitForPackageData(const TLoadFileThread& Loader, std::uint32_t Count, unsigned PollMs = 500);

}  // namespace engine
#endif
