/*
 * Checks that the device layer loads its libraries at start and releases them at the end, and that
 * the sensor library is not picked up from the program's own directory. Both tests unload first,
 * because the loaded state is shared by the whole process.
 */
#include "devices/DeviceUnits.h"

#include "devices/RecognitionLoaders.h"
#include "tests/devices/SdkFixture.h"

namespace {

class DeviceUnits : public devtest::SdkFixture {};

TEST_F(DeviceUnits, StartAndEndOfTheDeviceLayer) {
  devices::UnloadSensorSDK();
  devices::UnloadPBALibrary();
  devices::InitializeDeviceUnits();
  EXPECT_TRUE(devices::SensorSdk().Loaded());
  EXPECT_TRUE(devices::PbaLibrary().Loaded());
  EXPECT_FALSE(devices::TemplateEngine().Loaded());  // not installed: no error
  {
    devices::TAES1610 d(&owner);
    d.EnableBeep = false;
    ASSERT_TRUE(d.Open());
    devices::TransactionActive = true;  // as if the program ended during a transaction
    devices::FinalizeDeviceUnits();
    EXPECT_EQ(GlobalFindAtomA("FPAES1610"), 0);
    EXPECT_FALSE(devices::SensorSdk().Loaded());
    EXPECT_FALSE(devices::PbaLibrary().Loaded());
    const std::vector<std::string> names = Names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "ATAbortTransaction");
  }  // the device's own close finds no SDK any more and calls nothing
  EXPECT_EQ(Names().back(), "ATAbortTransaction");
}

TEST_F(DeviceUnits, ASensorLibraryBesideTheProgramIsNotLoaded) {
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string planted = program;
  planted = planted.substr(0, planted.rfind('\\') + 1) + "ATSC70.dll";
  devices::UnloadSensorSDK();
  // With the installed library removed, only the copy beside the program and the one in the
  // current directory are left to be found, and neither may be loaded.
  devtest::RemoveStandin(L"ATSC70.dll");
  ASSERT_TRUE(CopyFileA(devtest::StandinPath("ATSC70.dll").c_str(), planted.c_str(), FALSE));
  SetCurrentDirectoryA(devtest::StandinPath("").c_str());
  devices::LoadSensorSDK();
  EXPECT_FALSE(devices::SensorSdk().Loaded());
  DeleteFileA(planted.c_str());
  // Puts the library back for the tests that follow.
  EXPECT_TRUE(devtest::InstallStandin(L"ATSC70.dll"));
}

}  // namespace
