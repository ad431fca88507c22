// The product constants against the real files and registry of a private prefix: where
// "CustomRes.dll" is taken from, what the constants become, and the texts read from it. The test
// program lies in a folder of its own, so that a library beside it belongs to this test alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/ProductConstants.h"
#include "engine/ScriptText.h"
#include "foundation/FileLib.h"
#include "foundation/RegLib.h"
#include "resources/TextIds.h"
#include "tests/support/TestFiles.h"

namespace {

using testsupport::ScratchDir;

std::string OwnFolder() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string program(path, n);
  return program.substr(0, program.rfind('\\'));
}

using testsupport::Exists;

void Copy(const char* from, const std::string& to) {
  ASSERT_TRUE(CopyFileA(from, to.c_str(), FALSE)) << from << " -> " << to << ": " << GetLastError();
}

const std::string kLong300 = [] {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "123456789-";
  return text;
}();

class ProductConstantsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    beside_ = OwnFolder() + "\\CustomRes.dll";
    DeleteFileA(beside_.c_str());
    foundation::DeleteRegValue(HKEY_LOCAL_MACHINE, app::kProductKey, "RootDir");
  }
  void TearDown() override {
    app::FreeProductConstants();
    DeleteFileA(beside_.c_str());
    foundation::DeleteRegValue(HKEY_LOCAL_MACHINE, app::kProductKey, "RootDir");
  }
  static void SetRootDir(const std::string& folder) {
    ASSERT_TRUE(foundation::WriteRegString(HKEY_LOCAL_MACHINE, app::kProductKey, "RootDir", folder));
  }
  std::string beside_;
};

TEST_F(ProductConstantsTest, TheLibraryBesideTheProgramWinsOverRootDir) {
  Copy(SETUP_CUSTOMRES_DLL, beside_);
  ScratchDir installed("constants-root");
  Copy(CUSTOMRES_LONG_DLL, installed.File("CustomRes.dll"));
  SetRootDir(installed.Path());

  app::LoadProductConstants();
  EXPECT_NE(app::CustomResModule(), nullptr);
  EXPECT_EQ(app::CustomResPath(), foundation::AnsiToWide(beside_));
  EXPECT_EQ(app::ProductFullName(), "Ysel Palvenor fingerprint solution");
  EXPECT_EQ(app::MakerName(), "Ysel");
  EXPECT_EQ(app::AppDataSubPath(), "Application Data\\Ysel\\Senkora KX5100\\");
  EXPECT_EQ(app::LoadCustomResString(IDS_COMPANY_NAME_1), "Ysel");
  EXPECT_EQ(app::LoadCustomResString(IDS_COMPANY_NAME_2), "Palvenor");
}

TEST_F(ProductConstantsTest, RootDirNamingAFolderWithTheLibraryLoadsFromThere) {
  ScratchDir installed("constants-root");
  Copy(CUSTOMRES_LONG_DLL, installed.File("CustomRes.dll"));
  SetRootDir(installed.Path());

  app::LoadProductConstants();
  EXPECT_EQ(app::CustomResPath(), foundation::AnsiToWide(installed.File("CustomRes.dll")));
  EXPECT_EQ(app::ProductFullName(), "Ysel Palvenor fingerprint solution");
  EXPECT_EQ(app::LoadCustomResString(IDS_COMPANY_NAME_2), "From the install folder");
  // A text of 300 characters comes back as its first 259.
  EXPECT_EQ(app::LoadCustomResString(IDS_COMPANY_NAME_1), kLong300.substr(0, 259));
  EXPECT_EQ(app::LoadCustomResString(5903), "");
}

// Without a library beside the program or in "RootDir": the short product name, no texts. An
// empty, relative or stale "RootDir" gives the same.
TEST_F(ProductConstantsTest, NoLibraryGivesTheFamilyNameAndNoCompanyNames) {
  ScratchDir empty("constants-empty");
  for (const std::string& rootDir : {std::string("<none>"), std::string(), std::string("Ysel"), empty.Path()}) {
    SCOPED_TRACE("RootDir " + rootDir);
    if (rootDir != "<none>") SetRootDir(rootDir);
    app::LoadProductConstants();
    EXPECT_EQ(app::CustomResModule(), nullptr);
    EXPECT_EQ(app::CustomResPath(), L"");
    EXPECT_EQ(app::ProductFullName(), "Senkora KX5100");
    EXPECT_EQ(app::MakerName(), "Ysel");
    EXPECT_EQ(app::AppDataSubPath(), "Application Data\\Ysel\\Senkora KX5100\\");
    EXPECT_EQ(app::LoadCustomResString(IDS_COMPANY_NAME_1), "");
    EXPECT_EQ(app::LoadCustomResString(IDS_COMPANY_NAME_2), "");
    app::FreeProductConstants();
    EXPECT_EQ(app::ProductFullName(), "");
  }
}

// An uninstallation of the long-named product cut after it deleted the installed library keeps
// that name when run again, as long as its journal is there; the journals of an installation or
// of the family-named product change nothing.
TEST_F(ProductConstantsTest, AnUnfinishedUninstallOfTheLongNameKeepsItWithoutTheLibrary) {
  const std::string longKey = engine::JournalKeyPath(app::kLongProductName, app::kProductVersion, engine::smUninstalling);
  const struct {
    std::string Journal;
    const char* Name;
  } cases[] = {
      {longKey, app::kLongProductName},
      {engine::JournalKeyPath(app::kLongProductName, app::kProductVersion, engine::smInstalling), app::kShortProductName},
      {engine::JournalKeyPath(app::kShortProductName, app::kProductVersion, engine::smUninstalling), app::kShortProductName},
      {engine::JournalKeyPath(app::kLongProductName, "5.0.1.3", engine::smUninstalling), app::kShortProductName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Journal);
    ASSERT_TRUE(foundation::WriteRegString(HKEY_LOCAL_MACHINE, c.Journal, "000118", "line"));
    app::LoadProductConstants();
    EXPECT_EQ(app::CustomResModule(), nullptr);
    EXPECT_EQ(app::ProductFullName(), c.Name);
    app::FreeProductConstants();
    foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, std::string(engine::kJournalRoot));
  }
}

// The library is read as data only, wherever the constants take it from: a library with code of
// its own (one that marks itself when its entry point runs) in the program's folder or in the
// "RootDir" folder is loaded, and none of its code runs.
TEST_F(ProductConstantsTest, ALibraryWithCodeIsLoadedAsDataOnly) {
  ScratchDir installed("constants-code");
  const std::string inRootDir = installed.File("CustomRes.dll");
  for (const std::string& place : {beside_, inRootDir}) {
    SCOPED_TRACE(place);
    Copy(PLANTED_DLL, place);
    if (place == inRootDir) SetRootDir(installed.Path());
    app::LoadProductConstants();
    EXPECT_NE(app::CustomResModule(), nullptr);
    EXPECT_EQ(app::CustomResPath(), foundation::AnsiToWide(place));
    EXPECT_EQ(app::LoadCustomResString(IDS_COMPANY_NAME_1), "");
    EXPECT_FALSE(Exists(place + ".loaded")) << "its entry point ran";
    app::FreeProductConstants();
    DeleteFileA(place.c_str());
    DeleteFileA((place + ".loaded").c_str());
  }
}

// A library planted in the current folder, on PATH, or in a folder that a relative "RootDir"
// names is never loaded. The planted file marks itself when its code runs.
TEST_F(ProductConstantsTest, ALibraryPlantedInTheCurrentFolderOrOnPathIsNeverLoaded) {
  ScratchDir current("constants-current"), onPath("constants-path");
  CreateDirectoryA(current.File("Ysel").c_str(), nullptr);
  for (const std::string& planted :
       {current.File("CustomRes.dll"), onPath.File("CustomRes.dll"), current.File("Ysel\\CustomRes.dll")})
    Copy(PLANTED_DLL, planted);
  char savedDir[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, savedDir);
  char savedPath[32768];
  const DWORD pathLength = GetEnvironmentVariableA("PATH", savedPath, sizeof savedPath);
  ASSERT_GT(pathLength, 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(current.Path().c_str()));
  SetEnvironmentVariableA("PATH", (onPath.Path() + ";" + savedPath).c_str());
  SetRootDir("Ysel");

  // The planting is real: a load by the bare name takes the planted file.
  HMODULE bare = LoadLibraryExA("CustomRes.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  EXPECT_NE(bare, nullptr);
  if (bare) FreeLibrary(bare);

  app::LoadProductConstants();
  const std::string name = app::ProductFullName();
  const std::wstring path = app::CustomResPath();
  SetCurrentDirectoryA(savedDir);
  SetEnvironmentVariableA("PATH", savedPath);

  EXPECT_EQ(name, "Senkora KX5100");
  EXPECT_EQ(path, L"");
  EXPECT_EQ(GetModuleHandleA("CustomRes.dll"), nullptr);
  EXPECT_FALSE(Exists(current.File("CustomRes.dll.loaded")));
  EXPECT_FALSE(Exists(onPath.File("CustomRes.dll.loaded")));
  EXPECT_FALSE(Exists(current.File("Ysel\\CustomRes.dll.loaded")));
}

}  // namespace
