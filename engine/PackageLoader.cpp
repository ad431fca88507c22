#include "engine/PackageLoader.h"

#include <algorithm>

#include "foundation/FileLib.h"
#include "foundation/StrLib.h"
#include "foundation/WinLib.h"

namespace engine {

namespace {

constexpr std::uint32_t kReadSize = 512 * 1024;

}  // namespace

TLoadFileThread::TLoadFileThread(const std::string& FileName, const std::wstring& Folder,
                                 std::span<std::byte> Buffer, TAfterRead AfterRead)
    : remaining_(static_cast<std::uint32_t>(Buffer.size())),
      writePosition_(Buffer.data()),
      size_(static_cast<std::uint32_t>(Buffer.size())),
      progress_(CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      afterRead_(std::move(AfterRead)) {
  std::wstring path = Folder;
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  path += foundation::AnsiToWide(foundation::FileNamePart(FileName, "\\:/"));
  file_.reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER length{};
  if (!file_ || !GetFileSizeEx(file_.get(), &length) || Buffer.size() > 0xFFFFFFFFu ||
      static_cast<std::uint64_t>(length.QuadPart) != Buffer.size()) {
    errorCode_.store(kLoaderError);
  }
  thread_ = std::thread([this] { Execute(); });
}

TLoadFileThread::~TLoadFileThread() {
  Terminate();
  WaitFor();
}

void TLoadFileThread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

void TLoadFileThread::Execute() noexcept {
  if (errorCode_.load() == 0) {
    while (remaining_ > 0) {
      if (stop_.load()) break;
      // A file of 1,200,000 bytes arrives in reads of 524,288, 524,288 and 151,424.
      DWORD want = std::min(kReadSize, remaining_);
      DWORD got = 0;
      // A successful read of 0 bytes means the file ended early; without this test the loop would
      // never finish.
      if (!ReadFile(file_.get(), writePosition_, want, &got, nullptr) || got == 0) {
        errorCode_.store(kLoaderError, std::memory_order_release);
        break;
      }
      writePosition_ += got;
      remaining_ -= got;
      // Release: whoever sees the new count also sees the bytes it covers.
      std::uint32_t loaded = loaded_.load(std::memory_order_relaxed) + got;
      loaded_.store(loaded, std::memory_order_release);
      SetEvent(progress_.get());
      if (afterRead_) {
        try {
          afterRead_(loaded);
        } catch (...) {
          // A test hook's failure must not unwind through the thread entry.
        }
      }
    }
  }
  file_.reset();
  finished_.store(true, std::memory_order_release);
  SetEvent(progress_.get());
}

bool WaitForPackageData(const TLoadFileThread& Loader, std::uint32_t Count, unsigned PollMs) {
  if (Loader.ErrorCode() != 0) return false;
  while (Loader.Loaded() < Count) {
    // Finished first, then the count: a loader that ended short will never get there.
    if (Loader.Finished() && Loader.Loaded() < Count) return false;
    // Messages already queued are dispatched before sleeping, because the wait below wakes for
    // newly arrived input.
    foundation::ProcessMessages();
    if (Loader.Loaded() >= Count) break;
    // Without the event (the system refused one) this is the plain poll.
    HANDLE progress = Loader.Progress();
    if (progress)
      MsgWaitForMultipleObjects(1, &progress, FALSE, PollMs, QS_ALLINPUT);
    else
      Sleep(PollMs);
    if (Loader.ErrorCode() != 0) return false;
  }
  return true;
}

}  // namespace engine
