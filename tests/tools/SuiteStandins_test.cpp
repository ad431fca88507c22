// The stand-in suite and its package. Natively the package is made from two small images of the
// test's own; under Wine the test reads the package of the build's distribution folder, made of
// the real stand-in images (DIST_SETUP_BIN), and checks it the same way.
#include "tools/SuiteStandins.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <random>

#include "app/components/SuiteWindows.h"
#include "tools/PackageBuilder.h"
#include "tools/suite/StandinTag.h"

namespace {

namespace fs = std::filesystem;
using tools::PackageError;
using tools::TStandinKind;

std::vector<char> Read(const fs::path& path) {
  std::vector<char> data(fs::file_size(path));
  std::ifstream(path, std::ios::binary).read(data.data(), static_cast<std::streamsize>(data.size()));
  return data;
}

void Put32(std::vector<char>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// A Windows image of Size bytes: headers, and one section whose data ends the file.
std::vector<char> FakeImage(std::size_t Size, char Fill) {
  std::vector<char> image(Size, Fill);
  std::fill(image.begin(), image.begin() + 0x200, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  Put32(image, 0x3C, 0x40);
  Put32(image, 0x40, 0x00004550);                                     // "PE\0\0"
  image[0x46] = 1;                                                    // one section
  image[0x54] = 0;                                                    // no optional header
  Put32(image, 0x58 + 16, static_cast<std::uint32_t>(Size - 0x200));  // its data: size
  Put32(image, 0x58 + 20, 0x200);                                     // and position
  return image;
}

std::string Text(std::span<const char> bytes, std::size_t at, std::size_t n) {
  return at > bytes.size() ? std::string() : std::string(bytes.data() + at, std::min(n, bytes.size() - at));
}

// True when Bytes from At on repeat Unit, the last time cut at the end.
bool Repeats(std::span<const char> Bytes, std::size_t At, const std::string& Unit) {
  for (std::size_t i = At; i < Bytes.size(); i += Unit.size())
    if (std::memcmp(Bytes.data() + i, Unit.data(), std::min(Unit.size(), Bytes.size() - i)) != 0)
      return false;
  return true;
}

class SuiteStandins : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("suite-standins-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The package under test: the distribution's when the build names it, else one made here.
  std::vector<char> Package() {
    if (const char* dist = std::getenv("DIST_SETUP_BIN")) return Read(dist);
    tools::WriteStandinSuite(dir_ / "files", {FakeImage(4096, 'p'), FakeImage(3072, 'l')});
    tools::WriteSuitePackage(dir_ / "files", dir_ / "Setup.bin");
    return Read(dir_ / "Setup.bin");
  }
  fs::path dir_;
};

// Every file lies at its offset with its own tag: an image with the tag of its kind after it, or
// content that begins with the file's tag; the rest of each file repeats its name.
TEST_F(SuiteStandins, EveryFileAtItsOffsetWithItsOwnTag) {
  const std::vector<char> package = Package();
  ASSERT_EQ(package.size(), 54'758'315u);
  std::size_t offset = 0;
  for (const app::TSuiteFile& file : app::SuitePackageFiles()) {
    SCOPED_TRACE(std::string(file.Name));
    const std::span<const char> bytes(package.data() + offset, static_cast<std::size_t>(file.Size));
    offset += static_cast<std::size_t>(file.Size);
    const std::string name(file.Name);
    const TStandinKind kind = tools::StandinKindOf(file.Name);
    std::size_t filler = 0;
    if (kind == TStandinKind::Content) {
      const std::string tag = tools::ContentTag(file.Name, file.Size);
      EXPECT_EQ(Text(bytes, 0, tag.size()), tag);
      filler = tag.size();
    } else {
      ASSERT_EQ(Text(bytes, 0, 2), "MZ");
      const std::uint32_t end = tools::ImageEnd(bytes);
      std::string expected = STANDIN_TAG_MARKER "name=" + name + "\nkind=";
      expected += kind == TStandinKind::WindowProgram
                      ? "window\nclass=" + std::string(tools::StandinWindowClass(name)) + "\n"
                  : kind == TStandinKind::ResidentProgram ? "resident\n"
                  : kind == TStandinKind::LoggingProgram  ? "log\n"
                                                          : "library\n";
      expected += "\n";
      EXPECT_EQ(Text(bytes, end, expected.size()), expected);
      filler = end + expected.size();
    }
    EXPECT_TRUE(Repeats(bytes, filler, name + "\n")) << "not padded with its name";
  }
}

TEST_F(SuiteStandins, KindsFollowWhatTheSetupDoesWithEachFile) {
  const std::map<std::string, TStandinKind> expected{
      {"About.exe", TStandinKind::WindowProgram},
      {"PwdBank.exe", TStandinKind::WindowProgram},
      {"FPLaunch.exe", TStandinKind::WindowProgram},
      {"VovWzd.exe", TStandinKind::ResidentProgram},
      {"tpmsvr.exe", TStandinKind::LoggingProgram},
      {"Int15DriverSetup.exe", TStandinKind::LoggingProgram},
      {"CompPtc.dll", TStandinKind::RegisteringLibrary},
      {"FPLaunchCache64.dll", TStandinKind::RegisteringLibrary},
      {"int15.sys", TStandinKind::Content},
      {"IETag.ico", TStandinKind::Content},
      {"OnlineHelp_DEU.chm", TStandinKind::Content},
  };
  for (const auto& [name, kind] : expected) EXPECT_EQ(tools::StandinKindOf(name), kind) << name;
  // Each window class the setup closes is shown by exactly one program of the package.
  std::map<std::string, int> shown;
  for (const app::TSuiteFile& file : app::SuitePackageFiles())
    if (!tools::StandinWindowClass(file.Name).empty())
      ++shown[std::string(tools::StandinWindowClass(file.Name))];
  std::map<std::string, int> classes{{std::string(app::kPwdBankWindowClass), 1},
                                     {std::string(app::kFPLaunchWindowClass), 1}};
  for (std::string_view c : app::kSystemWindowClasses) classes[std::string(c)] = 1;
  EXPECT_EQ(shown, classes);
  EXPECT_EQ(tools::StandinWindowClass("About.exe"), "TfrmAboutSenkora KX5100");
  EXPECT_EQ(tools::ContentTag("OnlineHelp_CHS.chm", 2), "HS");
  EXPECT_EQ(tools::ContentTag("int15.sys", 69'632), "int15.sys");
}

TEST_F(SuiteStandins, RefusesImagesThatCannotStandIn) {
  const tools::TStandinImages tooLarge{FakeImage(4096, 'p'), FakeImage(6144, 'l')};
  try {
    tools::WriteStandinSuite(dir_ / "large", tooLarge);
    FAIL() << "an image larger than the smallest library was taken";
  } catch (const PackageError& e) {
    EXPECT_NE(std::string(e.what()).find("biologon.dll"), std::string::npos) << e.what();
  }
  std::vector<char> withOverlay = FakeImage(4096, 'p');
  withOverlay.push_back('x');
  EXPECT_THROW(tools::WriteStandinSuite(dir_ / "overlay", {withOverlay, FakeImage(3072, 'l')}), PackageError);
  EXPECT_THROW(tools::WriteStandinSuite(dir_ / "text", {std::vector<char>(4096, 'x'), FakeImage(3072, 'l')}),
               PackageError);
}

// A folder of real files makes the same package; a file of another size or a missing one is
// refused by name, and no package is left behind.
TEST_F(SuiteStandins, PackageOfRealFilesRefusesAWrongSizeByName) {
  tools::WriteStandinSuite(dir_ / "files", {FakeImage(4096, 'p'), FakeImage(3072, 'l')});
  tools::WriteSuitePackage(dir_ / "files", dir_ / "Setup.bin");
  EXPECT_EQ(fs::file_size(dir_ / "Setup.bin"), 54'758'315u);
  const struct {
    const char* Name;
    std::function<void(const fs::path&)> Damage;
  } cases[] = {
      {"SKSVC.exe", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) + 1); }},
      {"OnlineHelp_JPN.chm", [](const fs::path& p) { fs::resize_file(p, 1); }},
      {"WinNotify.dll", [](const fs::path& p) { fs::remove(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(dir_ / "real");
    fs::copy(dir_ / "files", dir_ / "real");
    c.Damage(dir_ / "real" / c.Name);
    try {
      tools::WriteSuitePackage(dir_ / "real", dir_ / "Refused.bin");
      ADD_FAILURE() << "accepted";
    } catch (const PackageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Name), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(dir_ / "Refused.bin"));
  }
}

}  // namespace
