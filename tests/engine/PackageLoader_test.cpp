#include "engine/PackageLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "tools/PackageBuilder.h"

namespace {

namespace fs = std::filesystem;
using engine::kLoaderError;
using engine::TLoadFileThread;
using engine::WaitForPackageData;

constexpr std::uint32_t kRead = 512 * 1024;

// A package of three files made by the package builder in a scratch folder.
class PackageLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(12345);
    dir = fs::temp_directory_path() / ("loader-" + std::to_string(GetCurrentProcessId()) + "-" +
                                       std::to_string(GetTickCount()));
    fs::create_directories(dir / "files");
    const std::uint32_t sizes[] = {kRead * 3 + 17, 10, kRead + 1};
    for (int i = 0; i < 3; ++i) {
      std::string data(sizes[i], '\0');
      for (auto& c : data) c = static_cast<char>(random());
      const char name[] = {'f', static_cast<char>('0' + i), '\0'};
      std::ofstream(dir / "files" / name, std::ios::binary) << data;
      expected.insert(expected.end(), data.begin(), data.end());
    }
    auto layout = tools::WritePackage(dir / "files", tools::ParsePackageTable("f0\nf1\nf2\n"), dir / "Setup.bin", false);
    ASSERT_EQ(layout.Total, expected.size());
    buffer.assign(expected.size(), std::byte{0});
  }
  void TearDown() override { fs::remove_all(dir); }
  std::wstring Folder() const { return dir.wstring(); }
  bool BufferMatches(std::size_t count) const {
    return std::memcmp(buffer.data(), expected.data(), count) == 0;
  }

  fs::path dir;
  std::vector<char> expected;
  std::vector<std::byte> buffer;
};

// Reads the whole file in reads of 512 KB; the path's folder part is ignored.
TEST_F(PackageLoader, ReadsTheWholeFileIn512KReads) {
  std::vector<std::uint32_t> counts;
  {
    TLoadFileThread loader("C:\\elsewhere\\Setup.bin", Folder(), buffer, [&](std::uint32_t n) { counts.push_back(n); });
    EXPECT_TRUE(WaitForPackageData(loader, loader.Size(), 10));
    loader.WaitFor();
    EXPECT_EQ(loader.ErrorCode(), 0);
    EXPECT_EQ(loader.Loaded(), expected.size());
    EXPECT_TRUE(loader.Finished());
    EXPECT_TRUE(WaitForPackageData(loader, 0, 10));
  }
  EXPECT_TRUE(BufferMatches(expected.size()));
  std::vector<std::uint32_t> want;
  for (std::uint32_t n = kRead; n < expected.size(); n += kRead) want.push_back(n);
  want.push_back(static_cast<std::uint32_t>(expected.size()));
  EXPECT_EQ(counts, want);
}

// A file of the wrong size, or none, is the loader's error: nothing is read and no wait succeeds.
TEST_F(PackageLoader, WrongSizeOrMissingFileFails) {
  std::vector<std::byte> small(buffer.size() - 1);
  std::vector<std::byte> large(buffer.size() + 1);
  struct Case {
    const char* What;
    std::string Name;
    std::span<std::byte> Into;
  };
  const Case cases[] = {{"one byte short", "Setup.bin", large}, {"one byte over", "Setup.bin", small},
                        {"missing", "None.bin", buffer}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TLoadFileThread loader(c.Name, Folder(), c.Into);
    loader.WaitFor();
    EXPECT_EQ(loader.ErrorCode(), kLoaderError);
    EXPECT_EQ(loader.Loaded(), 0u);
    EXPECT_FALSE(WaitForPackageData(loader, 0, 10));
    EXPECT_FALSE(WaitForPackageData(loader, 1, 10));
  }
}

// Under Wine a Unix program may change a file that a Windows program holds open without write
// sharing: the way to cut the package short in the middle of a load.
bool TruncateFromUnix(const std::string& path, std::uint64_t size) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return false;
  char* unixPath = toUnix(std::wstring(path.begin(), path.end()).c_str());
  if (!unixPath) return false;
  std::string cmd = "Z:\\usr\\bin\\truncate -s " + std::to_string(size) + " " + unixPath;
  HeapFree(GetProcessHeap(), 0, unixPath);
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Wine cannot wait for a Unix process: watch the file instead.
  for (int i = 0; i < 500 && fs::file_size(path) != size; ++i) Sleep(10);
  return fs::file_size(path) == size;
}

// A file that ends short of its size while it is read (a read that gives no bytes) is the
// loader's error; from then on no wait succeeds, not even for bytes that were read.
TEST_F(PackageLoader, TruncatedReadEndsTheLoad) {
  bool truncated = false;
  TLoadFileThread loader("Setup.bin", Folder(), buffer, [&](std::uint32_t n) {
    if (n == 2 * kRead) truncated = TruncateFromUnix((dir / "Setup.bin").string(), 2 * kRead + 5);
  });
  loader.WaitFor();
  if (!truncated) GTEST_SKIP() << "no Unix truncate here ";
  EXPECT_EQ(loader.ErrorCode(), kLoaderError);
  EXPECT_EQ(loader.Loaded(), 2 * kRead + 5);
  EXPECT_TRUE(BufferMatches(2 * kRead + 5));
  EXPECT_FALSE(WaitForPackageData(loader, kRead, 10));
}

// Paused after its second read, the loader has published exactly the bytes it counts; asked to
// stop, it ends before its next read, and a wait for more than it loaded ends with false.
TEST_F(PackageLoader, CountedBytesAreVisibleAndStopEndsTheLoad) {
  HANDLE paused = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE resume = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  {
    TLoadFileThread loader("Setup.bin", Folder(), buffer, [&](std::uint32_t n) {
      if (n == 2 * kRead) {
        SetEvent(paused);
        WaitForSingleObject(resume, 10000);
      }
    });
    ASSERT_EQ(WaitForSingleObject(paused, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(loader.Loaded(), 2 * kRead);
    EXPECT_TRUE(WaitForPackageData(loader, 2 * kRead, 10));
    EXPECT_TRUE(BufferMatches(2 * kRead));
    EXPECT_FALSE(loader.Finished());
    loader.Terminate();
    SetEvent(resume);
    loader.WaitFor();
    EXPECT_TRUE(loader.Finished());
    EXPECT_EQ(loader.ErrorCode(), 0);
    EXPECT_EQ(loader.Loaded(), 2 * kRead);
    EXPECT_FALSE(WaitForPackageData(loader, 2 * kRead + 1, 10));
  }
  CloseHandle(paused);
  CloseHandle(resume);
}

// A wait for bytes the loader has yet to read wakes at the read that brings them, not at its
// next poll: with a poll of a minute, a loader held after its first read and let go from another
// thread ends the wait as soon as it has read on.
TEST_F(PackageLoader, WaitWakesAtTheReadThatBringsTheBytes) {
  HANDLE paused = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE resume = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  {
    TLoadFileThread loader("Setup.bin", Folder(), buffer, [&](std::uint32_t n) {
      if (n == kRead) {
        SetEvent(paused);
        WaitForSingleObject(resume, 30000);
      }
    });
    ASSERT_EQ(WaitForSingleObject(paused, 10000), WAIT_OBJECT_0);
    std::thread release([&] {
      Sleep(20);
      SetEvent(resume);
    });
    const DWORD start = GetTickCount();
    EXPECT_TRUE(WaitForPackageData(loader, 2 * kRead, 60000));
    EXPECT_LT(GetTickCount() - start, 30000u) << "the wait slept through its poll";
    EXPECT_TRUE(BufferMatches(2 * kRead));
    release.join();
  }
  CloseHandle(paused);
  CloseHandle(resume);
}

// Destroying a loader that still reads waits for it: the buffer outlives every read.
TEST_F(PackageLoader, DestructionWaitsForTheThread) {
  HANDLE paused = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<std::uint32_t> last{0};
  {
    TLoadFileThread loader("Setup.bin", Folder(), buffer, [&](std::uint32_t n) {
      last = n;
      SetEvent(paused);
      Sleep(50);
    });
    WaitForSingleObject(paused, 10000);
  }
  std::uint32_t atEnd = last;
  Sleep(100);
  EXPECT_EQ(last.load(), atEnd);
  EXPECT_TRUE(BufferMatches(atEnd));
  CloseHandle(paused);
}

}  // namespace
