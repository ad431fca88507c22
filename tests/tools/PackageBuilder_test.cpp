/*
 * Runs the package writer and its table parser on real files in a temporary folder. The fixture
 * makes three inputs of different lengths and contents, so a wrong order or offset shows in the
 * package bytes. The writing tests go from table text to a package, read it back and compare it
 * with the returned layout. The refusal tests expect PackageError and, from the writer, no output
 * file.
 */
#include "tools/PackageBuilder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <random>

namespace {

namespace fs = std::filesystem;
using tools::PackageError;
using tools::ParsePackageTable;
using tools::TPackageEntry;
using tools::WritePackage;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

class PackageBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number in the name keeps runs at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("package-builder-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "in");
    Write(dir / "in" / "a.dll", "AAA");
    Write(dir / "in" / "B.exe", "BBBBB");
    Write(dir / "in" / "c.ico", "CC");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(PackageBuilder, WritesFilesBackToBackWithoutHeader) {
  // Mixes both line ends, a comment, an empty line, a tab and a missing size; the sizes add up to
  // 3 + 5 + 2 = 10.
  auto table = ParsePackageTable("a.dll 3\r\n# comment\n\nB.exe\t5\nc.ico\n");
  auto layout = WritePackage(dir / "in", table, dir / "Setup.bin", false);
  EXPECT_EQ(Read(dir / "Setup.bin"), "AAABBBBBCC");
  EXPECT_EQ(layout.Total, 10u);
  EXPECT_EQ(tools::FormatPackageTable(layout), "a.dll 3\nB.exe 5\nc.ico 2\n");
}

// Compressed: each file is one complete zlib stream that inflates to the file, its size the stream's.
TEST_F(PackageBuilder, CompressedFilesAreZlibStreams) {
  std::string big(4000, 'z');
  Write(dir / "in" / "big.txt", big);
  auto layout = WritePackage(dir / "in", ParsePackageTable("big.txt\na.dll\n"), dir / "p.bin", true);
  std::string package = Read(dir / "p.bin");
  ASSERT_EQ(layout.Files.size(), 2u);
  ASSERT_EQ(package.size(), layout.Total);
  std::size_t offset = 0;
  for (const auto& [name, size] : layout.Files) {
    std::string expected = Read(dir / "in" / name);
    // The 16 spare bytes let a stream that inflates to slightly too much fail the comparison below
    // instead of the uncompress call.
    std::string out(expected.size() + 16, '\0');
    uLongf outSize = out.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                         reinterpret_cast<const Bytef*>(package.data() + offset), static_cast<uLong>(size)),
              Z_OK)
        << name;
    EXPECT_EQ(out.substr(0, outSize), expected);
    // The package stores no offsets: a file starts where the sizes before it end.
    offset += static_cast<std::size_t>(size);
  }
  EXPECT_LT(layout.Files[0].second, 100);
}

TEST_F(PackageBuilder, RefusesWhatDoesNotFit) {
  struct Case {
    const char* What;
    std::vector<TPackageEntry> Table;
  };
  // In the first case a.dll fits and B.exe, 5 bytes long, does not, so the refusal comes after the
  // output was begun.
  const Case cases[] = {
      {"wrong size", {{"a.dll", 3}, {"B.exe", 4}}},
      {"missing file", {{"a.dll", std::nullopt}, {"none.dll", std::nullopt}}},
      {"name twice", {{"a.dll", std::nullopt}, {"A.DLL", std::nullopt}}},
      {"path instead of a name", {{"..", std::nullopt}}},
      {"path with a folder", {{"in/a.dll", std::nullopt}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_THROW(WritePackage(dir / "in", c.Table, dir / "bad.bin", false), PackageError);
    EXPECT_FALSE(fs::exists(dir / "bad.bin"));
  }
}

TEST(PackageTableText, RefusesBadRows) {
  // The first four rows fail on the size or an extra field, the last two on the name.
  for (const char* text : {"a.dll x\n", "a.dll -1\n", "a.dll 3 4\n", "a.dll 3x\n", "..\\x 1\n", "c:x 1\n"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParsePackageTable(text), PackageError);
  }
  EXPECT_TRUE(ParsePackageTable("").empty());
}

}  // namespace
