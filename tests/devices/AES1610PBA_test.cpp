/*
 * Checks the template store wrapper on top of the sensor device, with a scripted library in place
 * of a real one. Load sets the results that the library calls give, the test then calls the store,
 * and Log or Calls show which calls arrived, in order and with their arguments. The store opens
 * its device when needed but does not close it, so the tests close the device themselves.
 */
#include "devices/AES1610PBA.h"

#include "tests/devices/SdkFixture.h"

namespace {

using devices::TAES1610;
using devices::TAES1610PBA;

class AES1610PBA : public devtest::SdkFixture {
 protected:
  void TearDown() override {
    // Every case leaves the sensor closed, so no atom outlives it.
    SdkFixture::TearDown();
    // GlobalFindAtomA answers 0 when no such atom exists; the base teardown runs first so that its
    // cleanup is included.
    EXPECT_EQ(GlobalFindAtomA("FPAES1610"), 0);
  }
};

TEST_F(AES1610PBA, UninstallSequenceClearsTheStoreAndClosesTheSensor) {
  Load("PBAGetStatus 40\nStatusByte3 0x5C\nPBADeleteAllTemplates 0");
  TAES1610& device = devices::CreateAES1610Device(owner);
  TAES1610PBA& store = classlib::CreateOwned<TAES1610PBA>(owner);
  store.SetFPVcl(&device);
  ASSERT_TRUE(store.Initialize());
  EXPECT_EQ(store.StatusByte3, 0x5C);
  uint8_t s1 = 0, s2 = 0, s3 = 0;
  EXPECT_EQ(store.GetStatus(&s1, &s2, &s3), 40);
  EXPECT_EQ(store.DeleteAllTemplates(), 0);
  device.Close();
  // The status is read twice, first by Initialize and then by GetStatus, while the sensor is
  // opened just once.
  EXPECT_EQ(Log(), (std::vector<std::string>{"ATOpenSensorA 0 1", "PBAGetStatus 1 1 1",
                                             "PBAGetStatus 1 1 1", "PBADeleteAllTemplates",
                                             "ATCloseSensor", "ATClose"}));
}

TEST_F(AES1610PBA, StatusRule) {
  struct Case {
    const char* script;
    bool usable;
  };
  const Case cases[] = {
      {"PBAGetStatus 40", true},      {"PBAGetStatus 42", true},
      {"PBAGetStatus 38", false},     {"PBAGetStatus 0", false},
      {"PBAGetStatus 41", false},     {"PBAGetStatus 0x70028", true},  // low 16 bits: 40
      {"PBAGetStatus -91", false},    // 65445 from the library is not the wrapper's -91
      {"PBAGetStatus 40\nATOpenSensorA 9", false},  // the sensor does not open
  };
  for (const Case& c : cases) {
    Load(std::string(c.script) + "\nStatusByte3 7");
    TAES1610 device(&owner);
    TAES1610PBA store(&owner);
    store.SetFPVcl(&device);
    // 99 is a marker that no script sets: it has to survive when the store is not usable, and is
    // replaced by 7 when it is.
    store.StatusByte3 = 99;
    EXPECT_EQ(store.Initialize(), c.usable) << c.script;
    EXPECT_EQ(store.StatusByte3, c.usable ? 7 : 99) << c.script;
    device.Close();
  }
}

TEST_F(AES1610PBA, WrappersPassArgumentsAndAnswer16BitResults) {
  Load("PBAEnable -1\nPBADisable 0x12345\nPBAAddTemplate 3\nPBADeleteTemplate 4\n"
       "PBAGetTemplate 5\nPBAGetCredentials 6\nPBAUpdateTemplate 7\nPBAUpdateCredentials 8\n"
       "PBAConvertTemplate 65535");
  TAES1610 device(&owner);
  TAES1610PBA store(&owner);
  store.SetFPVcl(&device);
  struct Case {
    int32_t result;
    const char* call;
  };
  // The wrappers run while this table is filled. A braced list is evaluated from left to right, so
  // the log has the calls in the order of the rows.
  const Case cases[] = {
      {store.Enable(11, -12), "PBAEnable 11 -12"},
      {store.Disable(), "PBADisable"},
      {store.AddTemplate(1, 2, 3, 4), "PBAAddTemplate 1 2 3 4"},
      {store.DeleteTemplate(-5), "PBADeleteTemplate -5"},
      {store.GetTemplate(6, 7), "PBAGetTemplate 6 7"},
      {store.GetCredentials(8, 9, 0xFE), "PBAGetCredentials 8 9 254"},
      {store.UpdateTemplate(10, 11), "PBAUpdateTemplate 10 11"},
      {store.UpdateCredentials(12, 13, 1), "PBAUpdateCredentials 12 13 1"},
      {store.ConvertTemplate(14, 15, 16), "PBAConvertTemplate 14 15 16"},
  };
  // Results keep their low 16 bits without a sign: -1 becomes 65535 and 0x12345 becomes 0x2345.
  const int32_t expected[] = {65535, 0x2345, 3, 4, 5, 6, 7, 8, 65535};
  std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 10u);
  EXPECT_EQ(log[0], "ATOpenSensorA 0 1");  // opened by the first wrapper, once
  // The log has the opening call at index 0, so the call of row i is at i + 1.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].result, expected[i]) << cases[i].call;
    EXPECT_EQ(log[i + 1], cases[i].call);
  }
  EXPECT_TRUE(device.IsOpened());  // the store leaves the sensor open
  device.Close();
}

TEST_F(AES1610PBA, DeviceIsSetOnceAndItsAbsenceIsNoCall) {
  Load("PBADeleteAllTemplates 0");
  TAES1610 first(&owner), second(&owner);
  TAES1610PBA store(&owner);
  EXPECT_EQ(store.PBAType(), devices::ptAES);
  // Without a device the answer comes from the wrapper itself, and the log stays empty even though
  // the script has a result ready.
  EXPECT_EQ(store.DeleteAllTemplates(), devices::kSensorNotOpened);
  EXPECT_FALSE(store.Initialize());
  EXPECT_TRUE(Log().empty());
  store.SetFPVcl(&first);
  store.SetFPVcl(&second);
  // The second SetFPVcl has no effect, so the next call opens the first device and leaves the
  // second closed.
  EXPECT_EQ(store.FPVcl(), &first);
  EXPECT_EQ(store.DeleteAllTemplates(), 0);  // opens the closed device first
  EXPECT_TRUE(first.IsOpened());
  EXPECT_FALSE(second.IsOpened());
  first.Close();
}

TEST_F(AES1610PBA, SensorThatCannotOpenAnswersMinus91) {
  Load("ATOpenSensorA -124");
  TAES1610 device(&owner);
  TAES1610PBA store(&owner);
  store.SetFPVcl(&device);
  // The caller gets the wrapper's own code, not the -124 of the failed opening, and the store's
  // functions are not called.
  EXPECT_EQ(store.DeleteAllTemplates(), -91);
  EXPECT_FALSE(store.Initialize());
  EXPECT_TRUE(Calls("PBADeleteAllTemplates").empty());
  EXPECT_TRUE(Calls("PBAGetStatus").empty());
  device.Close();
}

TEST_F(AES1610PBA, MissingLibraryIsNoCallAndNoOpen) {
  devices::UnloadPBALibrary();
  TAES1610 device(&owner);
  TAES1610PBA store(&owner);
  store.SetFPVcl(&device);
  // The answer is the same as for a sensor that cannot open, but here the device is not even
  // tried: it is still closed after both calls.
  EXPECT_EQ(store.DeleteAllTemplates(), -91);
  EXPECT_FALSE(store.Initialize());
  EXPECT_FALSE(device.IsOpened());
  for (std::size_t i = 0; i < devices::PbaEntryCount; ++i)
    EXPECT_EQ(devices::PbaLibrary().Entry(i), nullptr);
  device.Close();
}

}  // namespace
