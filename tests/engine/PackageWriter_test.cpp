#include "engine/PackageWriter.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>

namespace {

namespace fs = std::filesystem;
using engine::InflateStream;
using engine::TWriteFileHooks;
using engine::WritePackageFile;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::span<const std::byte> Bytes(const std::string& s) { return std::as_bytes(std::span(s.data(), s.size())); }

std::string Deflate(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), 9);
  out.resize(size);
  return out;
}

class PackageWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("writer-" + std::to_string(GetCurrentProcessId()) + "-" +
                                       std::to_string(GetTickCount()));
    fs::create_directories(dir / "temp");
    temp = (dir / "temp" / "x.dll").string();
    hooks.ShowCopying = [this](const std::string& dest) { shown.push_back(dest); };
    hooks.Progress = [this](std::uint32_t n) { pieces.push_back(n); };
  }
  void TearDown() override { fs::remove_all(dir); }
  // Files left in the temporary folder.
  std::vector<std::string> TempFiles() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir / "temp")) names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir;
  std::string temp;
  TWriteFileHooks hooks;
  std::vector<std::string> shown;
  std::vector<std::uint32_t> pieces;
};

// The file lands at its destination, its folders made; writes go out in pieces of 1 MB, and no
// temporary file is left.
TEST_F(PackageWriter, WritesThroughATemporaryFile) {
  std::string data(2 * 1024 * 1024 + 300, 'd');
  data[5] = 'x';
  std::string dest = (dir / "out" / "deeper" / "x.dll").string();
  bool delayed = true;
  ASSERT_TRUE(WritePackageFile(Bytes(data), false, dest, temp, hooks, delayed));
  EXPECT_FALSE(delayed);
  EXPECT_EQ(Read(dest), data);
  EXPECT_EQ(shown, std::vector<std::string>{dest});
  EXPECT_EQ(pieces, (std::vector<std::uint32_t>{1024 * 1024, 1024 * 1024, 300}));
  EXPECT_TRUE(TempFiles().empty());
  // An empty file is written too.
  ASSERT_TRUE(WritePackageFile({}, false, dest, temp, hooks, delayed));
  EXPECT_EQ(fs::file_size(dest), 0u);
}

// Compressed: the stream is inflated and the progress counts the inflated bytes.
TEST_F(PackageWriter, InflatesCompressedFiles) {
  std::string content;
  for (int i = 0; i < 4000; ++i) content += static_cast<char>('a' + i % 7);
  std::string stream = Deflate(content);
  std::string dest = (dir / "c.txt").string();
  bool delayed;
  ASSERT_TRUE(WritePackageFile(Bytes(stream), true, dest, temp, hooks, delayed));
  EXPECT_EQ(Read(dest), content);
  EXPECT_EQ(std::accumulate(pieces.begin(), pieces.end(), 0u), 4000u);

  // Not a whole stream, or more than one: refused before anything is written.
  for (std::string bad : {stream.substr(0, stream.size() - 2), stream + "xx", std::string("plain text")}) {
    EXPECT_FALSE(WritePackageFile(Bytes(bad), true, (dir / "bad.txt").string(), temp, hooks, delayed));
    EXPECT_FALSE(fs::exists(dir / "bad.txt"));
  }
  EXPECT_TRUE(TempFiles().empty());
}

TEST(InflateStream, GrowsPastTheFirstEstimate) {
  std::string content(100000, 'q');
  std::string stream = Deflate(content);
  std::vector<std::byte> out;
  ASSERT_TRUE(InflateStream(Bytes(stream), out));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), out.size()), content);
  EXPECT_TRUE(InflateStream(Bytes(Deflate("")), out));
  EXPECT_TRUE(out.empty());
}

// Names already in the temporary folder, the plain name and its "~" forms, are never opened.
TEST_F(PackageWriter, NeverReusesAnExistingTemporaryName) {
  std::ofstream(temp) << "mine";
  std::ofstream(temp + "~") << "mine too";
  std::string dest = (dir / "x.dll").string();
  bool delayed;
  ASSERT_TRUE(WritePackageFile(Bytes(std::string("new")), false, dest, temp, hooks, delayed));
  EXPECT_EQ(Read(temp), "mine");
  EXPECT_EQ(Read(temp + "~"), "mine too");
  EXPECT_EQ(Read(dest), "new");
}

// The overwrite question sees the new copy under its temporary name; its answer decides. A copy
// that is not put in place is deleted again: nothing else could ever find it.
TEST_F(PackageWriter, OverwriteQuestionDecides) {
  std::string dest = (dir / "v.dll").string();
  struct Case {
    int Answer;
    bool Result;
    const char* DestAfter;
    std::size_t TempLeft;
  };
  const Case cases[] = {{1, true, "new", 0}, {-1, true, "old", 0}, {0, false, "old", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer);
    fs::remove_all(dir / "temp");
    fs::create_directories(dir / "temp");
    std::ofstream(dest, std::ios::trunc) << "old";
    std::string asked;
    hooks.ConfirmOverwrite = [&](const std::string& newFile, const std::string& d) {
      EXPECT_EQ(d, dest);
      asked = Read(newFile);
      return c.Answer;
    };
    bool delayed;
    EXPECT_EQ(WritePackageFile(Bytes(std::string("new")), false, dest, temp, hooks, delayed), c.Result);
    EXPECT_EQ(asked, "new");
    EXPECT_EQ(Read(dest), c.DestAfter);
    EXPECT_EQ(TempFiles().size(), c.TempLeft);
  }
}

// A destination in use is replaced at the next restart.
TEST_F(PackageWriter, DestinationInUseIsReplacedAtRestart) {
  std::string dest = (dir / "busy.dll").string();
  std::ofstream(dest) << "old";
  HANDLE lock = CreateFileA(dest.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  bool delayed = false;
  EXPECT_TRUE(WritePackageFile(Bytes(std::string("new")), false, dest, temp, hooks, delayed));
  CloseHandle(lock);
  EXPECT_TRUE(delayed);
  EXPECT_EQ(Read(dest), "old");
  ASSERT_EQ(TempFiles().size(), 1u);
}

// What the writer tells its run, each before it happens: the temporary file before it exists, the
// folders before they are made, the move before it may be left to the restart; and what it takes
// back once it is done. A copy left to the restart keeps its notes; a failed one keeps none.
class NotesRecorder final : public engine::TOwnershipNotes {
 public:
  void NoteTemporary(const std::string& Path) override {
    calls.push_back("temp " + fs::path(Path).filename().string() + (fs::exists(Path) ? " (exists)" : ""));
  }
  void DropTemporary(const std::string& Path) override {
    calls.push_back("drop temp " + fs::path(Path).filename().string() + (fs::exists(Path) ? " (exists)" : ""));
  }
  void NoteDeferred(const std::string& Source, const std::string& Target) override {
    calls.push_back("deferred " + fs::path(Source).filename().string() + " " + fs::path(Target).filename().string());
  }
  void DropDeferred(const std::string& Source, const std::string& Target) override {
    calls.push_back("drop deferred " + fs::path(Source).filename().string() + " " +
                    fs::path(Target).filename().string());
  }
  void NoteFolders(const std::string& Folder) override {
    calls.push_back("folders " + fs::path(Folder).filename().string() + (fs::exists(Folder) ? " (exists)" : ""));
  }
  void NoteKept(const std::string& Dest) override { calls.push_back("kept " + fs::path(Dest).filename().string()); }
  std::vector<std::string> calls;
};

TEST_F(PackageWriter, TellsTheRunWhatItMakesBeforeItMakesIt) {
  NotesRecorder notes;
  hooks.Notes = &notes;
  bool delayed = false;
  std::string placedTemp;
  hooks.ConfirmOverwrite = [&](const std::string& newFile, const std::string&) {
    placedTemp = fs::path(newFile).filename().string();
    return 1;
  };
  ASSERT_TRUE(WritePackageFile(Bytes(std::string("new")), false, (dir / "sub" / "a.dll").string(), temp, hooks, delayed));
  const std::vector<std::string> placed = {"temp " + placedTemp, "folders sub", "deferred " + placedTemp + " a.dll",
                                           "drop deferred " + placedTemp + " a.dll", "drop temp " + placedTemp};
  EXPECT_EQ(notes.calls, placed);

  // Left to the restart: the temporary file and both notes stay.
  notes.calls.clear();
  const std::string busy = (dir / "sub" / "a.dll").string();
  HANDLE lock = CreateFileA(busy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WritePackageFile(Bytes(std::string("newer")), false, busy, temp, hooks, delayed));
  CloseHandle(lock);
  EXPECT_TRUE(delayed);
  const std::vector<std::string> waiting = {"temp " + placedTemp, "folders sub (exists)",
                                            "deferred " + placedTemp + " a.dll"};
  EXPECT_EQ(notes.calls, waiting);
  EXPECT_EQ(TempFiles(), std::vector<std::string>{placedTemp});

  // A destination whose folder cannot be made: the temporary file goes, and its note with it.
  notes.calls.clear();
  fs::remove_all(dir / "temp");
  fs::create_directories(dir / "temp");
  std::ofstream(dir / "file") << "a file, not a folder";
  EXPECT_FALSE(WritePackageFile(Bytes(std::string("new")), false, (dir / "file" / "b.dll").string(), temp, hooks,
                                delayed));
  const std::vector<std::string> failed = {"temp " + placedTemp, "folders file (exists)", "drop temp " + placedTemp};
  EXPECT_EQ(notes.calls, failed);
  EXPECT_TRUE(TempFiles().empty());

  // The user keeps the file that is there: the copy is no longer needed, and the file is not the
  // run's.
  notes.calls.clear();
  hooks.ConfirmOverwrite = [&](const std::string& newFile, const std::string&) {
    placedTemp = fs::path(newFile).filename().string();
    return -1;
  };
  ASSERT_TRUE(WritePackageFile(Bytes(std::string("new")), false, busy, temp, hooks, delayed));
  const std::vector<std::string> kept = {"temp " + placedTemp, "kept a.dll", "drop temp " + placedTemp};
  EXPECT_EQ(notes.calls, kept);
  EXPECT_TRUE(TempFiles().empty());
}

}  // namespace
