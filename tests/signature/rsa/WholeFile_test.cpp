/*
 * Checks that ReadWholeFile returns a file's exact bytes, or no value when it cannot read it. Each
 * test works in its own temporary folder, which the fixture creates and removes, and makes its
 * input through Write. On Windows a further test holds the file open through a second handle to
 * pin down the sharing rules.
 */
#include "signature/rsa/WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#ifdef _WIN32
#include <windows.h>
#endif

namespace signature {
namespace {

namespace fs = std::filesystem;

class WholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps parallel runs out of each other's folders.
    Dir_ = fs::temp_directory_path() / ("wholefile-" + std::to_string(std::random_device{}()));
    fs::create_directories(Dir_);
  }
  void TearDown() override { fs::remove_all(Dir_); }
  std::string Write(const std::string& Name, const std::vector<std::uint8_t>& Bytes) {
    const fs::path P = Dir_ / Name;
    // The temporary stream is closed at the end of this statement, so the data is on file and no
    // writing handle remains when the path is returned.
    std::ofstream(P, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    return P.string();
  }
  fs::path Dir_;
};

TEST_F(WholeFileTest, ReadsEveryByteOfFilesOfSeveralSizes) {
  std::mt19937 Rng(7);
  // Size 0 must give an empty vector, not a missing value.
  for (std::size_t Size : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{(1 << 24) + 3}}) {
    std::vector<std::uint8_t> Bytes(Size);
    for (auto& B : Bytes) B = static_cast<std::uint8_t>(Rng());
    auto Read = ReadWholeFile(Write(std::to_string(Size) + ".bin", Bytes));
    ASSERT_TRUE(Read.has_value()) << Size;
    // Compared inside EXPECT_TRUE so that a mismatch does not print 16 MB of bytes.
    EXPECT_TRUE(*Read == Bytes) << Size;
  }
}

TEST_F(WholeFileTest, MissingFileAndFolderGiveNothing) {
  EXPECT_FALSE(ReadWholeFile((Dir_ / "missing.dll").string()).has_value());
  fs::create_directories(Dir_ / "CustomRes.dll");
  EXPECT_FALSE(ReadWholeFile((Dir_ / "CustomRes.dll").string()).has_value());
  EXPECT_FALSE(ReadWholeFile("").has_value());
}

#ifdef _WIN32
TEST_F(WholeFileTest, FileHeldOpenForWritingGivesNothingButReadersAreWelcome) {
  const std::string Name = Write("held.dll", {1, 2, 3});
  {
    // This handle shares both reading and writing, so the refusal must come from ReadWholeFile not
    // tolerating a writer.
    HANDLE Writer = CreateFileA(Name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(Writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReadWholeFile(Name).has_value());
    CloseHandle(Writer);
  }
  HANDLE Reader =
      CreateFileA(Name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(Reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadWholeFile(Name), (std::vector<std::uint8_t>{1, 2, 3}));
  CloseHandle(Reader);
}
#endif

}  // namespace
}  // namespace signature
