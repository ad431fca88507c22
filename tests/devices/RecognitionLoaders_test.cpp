#include "devices/RecognitionLoaders.h"

#include <gtest/gtest.h>

#include "tests/devices/StandinFixture.h"

namespace {

using devices::DcamLibrary;
using devices::FaceDetectorLibrary;
using devices::TemplateEngine;

// Count must be the library's own entry count, since each index below it is passed to Entry.
bool AllNull(const devices::VendorLibrary& library, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (library.Entry(i)) return false;
  return true;
}
bool AllBound(const devices::VendorLibrary& library, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (!library.Entry(i)) return false;
  return true;
}

// The libraries lie in the system folder of a private prefix clone; each case installs the ones
// it needs and removes them again.
TEST(RecognitionLoaders, MissingLibrariesLeaveEveryAddressNull) {
  devices::LoadTemplateEngine();
  devices::LoadFaceLibraries();
  EXPECT_FALSE(TemplateEngine().Loaded());
  EXPECT_TRUE(AllNull(TemplateEngine(), devices::teCount));
  EXPECT_TRUE(AllNull(DcamLibrary(), devices::dcCount));
  EXPECT_TRUE(AllNull(FaceDetectorLibrary(), devices::fdCount));
  devices::UnloadFaceLibraries();
  devices::UnloadTemplateEngine();
}

TEST(RecognitionLoaders, PresentLibrariesAreBoundAndFreed) {
  ASSERT_TRUE(devtest::InstallStandin(L"Lumaxe.dll"));
  ASSERT_TRUE(devtest::InstallStandin(L"FaceDetector.dll"));
  devices::LoadTemplateEngine();
  devices::LoadFaceLibraries();
  EXPECT_TRUE(AllBound(TemplateEngine(), devices::teCount));
  // One missing face library does not stop the other from being bound.
  EXPECT_TRUE(AllNull(DcamLibrary(), devices::dcCount));  // dcam.dll missing
  EXPECT_TRUE(AllBound(FaceDetectorLibrary(), devices::fdCount));
  EXPECT_NE(GetModuleHandleW(L"Lumaxe.dll"), nullptr);
  devices::UnloadFaceLibraries();
  devices::UnloadTemplateEngine();
  // A null module handle shows that the DLL really left the process, not just that the table was
  // cleared.
  EXPECT_EQ(GetModuleHandleW(L"Lumaxe.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleW(L"FaceDetector.dll"), nullptr);
  EXPECT_TRUE(AllNull(TemplateEngine(), devices::teCount));

  ASSERT_TRUE(devtest::InstallStandin(L"dcam.dll"));
  // A second load after an unload must work and now finds dcam.dll as well.
  devices::LoadFaceLibraries();
  EXPECT_TRUE(AllBound(DcamLibrary(), devices::dcCount));
  devices::UnloadFaceLibraries();
  // Comes after the unload, because Windows does not delete a DLL that is still mapped.
  for (const wchar_t* f : {L"Lumaxe.dll", L"FaceDetector.dll", L"dcam.dll"}) devtest::RemoveStandin(f);
}

TEST(RecognitionLoaders, ALibraryBesideTheProgramIsNotLoaded) {
  // Only the system folder counts: a copy in the current directory (the stand-in folder) is
  // never picked up.
  std::string dir = devtest::StandinPath("");
  // The ordinary DLL search includes the current directory, so a load by bare name could find the
  // copy here.
  SetCurrentDirectoryA(dir.c_str());
  devices::LoadTemplateEngine();
  EXPECT_FALSE(TemplateEngine().Loaded());
  devices::UnloadTemplateEngine();
}

}  // namespace
