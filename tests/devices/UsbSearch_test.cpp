/*
 * Runs the USB search against four fake SetupAPI functions that serve instance ids from a list.
 * The fixture puts the fakes into the call table and restores the system functions afterwards. The
 * fakes check the arguments they receive and count opened and destroyed sets, so a leaked set
 * fails in TearDown. The last test uses no fixture and therefore reaches the real system.
 */
#include "devices/UsbSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A fake device set: instance ids by index; an empty id answers size 0, "!" fails the fetch.
struct FakeDevices {
  std::vector<std::string> ids;
  bool noSet = false;
  int sets = 0, destroyed = 0;
};
// The API callbacks carry no user pointer, so the fakes reach the current test's data through this
// global.
FakeDevices* fake = nullptr;
HDEVINFO const kSet = reinterpret_cast<HDEVINFO>(0x1234);

HDEVINFO WINAPI FakeGetClassDevs(const GUID* guid, PCSTR enumerator, HWND window, DWORD flags) {
  static constexpr GUID usb = {0xA5DCBF10, 0x6530, 0x11D2,
                               {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
  EXPECT_TRUE(guid && IsEqualGUID(*guid, usb));
  EXPECT_EQ(enumerator, nullptr);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(flags, 0x12u);
  if (fake->noSet) return INVALID_HANDLE_VALUE;
  ++fake->sets;
  return kSet;
}
BOOL WINAPI FakeEnum(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA info) {
  EXPECT_EQ(set, kSet);
  // 28 is the size of SP_DEVINFO_DATA in a 32-bit build: 4 + 16 + 4 + 4. The caller must fill it
  // in before the call.
  EXPECT_EQ(info->cbSize, 28u);
  // FALSE past the last index is what ends the enumeration.
  if (index >= fake->ids.size()) return FALSE;
  // Carries the index over to FakeInstanceId, which gets only this record.
  info->DevInst = index;
  return TRUE;
}
BOOL WINAPI FakeInstanceId(HDEVINFO, PSP_DEVINFO_DATA info, PSTR buffer, DWORD size,
                           PDWORD required) {
  const std::string& id = fake->ids[info->DevInst];
  // First of two calls: a null buffer asks for the size, including the terminating zero, and the
  // call itself still reports FALSE.
  if (!buffer) {
    *required = id.empty() ? 0 : static_cast<DWORD>(id.size() + 1);
    return FALSE;
  }
  // "!" has answered a valid size before, so the failure comes only at the second call.
  if (id == "!" || size < id.size() + 1) return FALSE;
  memcpy(buffer, id.c_str(), id.size() + 1);
  return TRUE;
}
BOOL WINAPI FakeDestroy(HDEVINFO set) {
  EXPECT_EQ(set, kSet);
  ++fake->destroyed;
  return TRUE;
}

class UsbSearch : public testing::Test {
 protected:
  void SetUp() override {
    fake = &devices_;
    devices::UsbSearchCalls() = {FakeGetClassDevs, FakeEnum, FakeInstanceId, FakeDestroy};
  }
  void TearDown() override {
    devices::UsbSearchCalls() = devices::SystemSetupApiCalls();
    // A search that got no set raises neither counter, so the check holds there too.
    EXPECT_EQ(devices_.sets, devices_.destroyed);
    fake = nullptr;
  }
  FakeDevices devices_;
};

TEST_F(UsbSearch, FindsTheFirstMatchingPresentDevice) {
  // The first three entries do not match, have no id or cannot be fetched, and the fourth differs
  // in case. The search has to get past all of them to reach the fifth.
  devices_.ids = {"ROOT\\HUB\\0", "", "!", "USB\\VID_08ff&PID_1234\\lower",
                  "USB\\VID_08FF&PID_1234\\5&2A1B&0&1", "USB\\VID_08FF&PID_9999\\later"};
  struct Case {
    int32_t vid, pid;
    bool found;
    const char* instance;
  };
  for (Case c : {Case{0x08FF, 0, true, "5&2A1B&0&1"}, Case{0x08FF, 0x1234, true, "5&2A1B&0&1"},
                 Case{0x08FF, 0x1235, false, "old"}, Case{0x08FF, 0x9999, true, "later"},
                 Case{0x1234, 0, false, "old"}}) {
    std::string instance = "old";
    EXPECT_EQ(devices::FindUSBDevice(c.vid, c.pid, instance), c.found) << c.pid;
    EXPECT_EQ(instance, c.instance);
    EXPECT_EQ(devices::IsUSBDevicePresent(c.vid, c.pid), c.found);
  }
}

TEST_F(UsbSearch, SkipsIdsThatCannotBeFetched) {
  devices_.ids = {"!", "USB\\VID_08FF&PID_0001\\a"};
  EXPECT_TRUE(devices::IsUSBDevicePresent(0x08FF, 0));
  // With nothing but an unreadable id, the search ends as not present.
  devices_.ids = {"!"};
  EXPECT_FALSE(devices::IsUSBDevicePresent(0x08FF, 0));
}

TEST_F(UsbSearch, NoDeviceSetMeansNotPresent) {
  devices_.noSet = true;
  std::string instance = "old";
  EXPECT_FALSE(devices::FindUSBDevice(0x08FF, 0, instance));
  EXPECT_EQ(instance, "old");
}

// Expects an environment without USB devices, as the name says; a real device with this vendor id
// would make it fail.
TEST(UsbSearchSystem, WineHasNoUsbDevicesAndMountPointFunctionsResolve) {
  std::string instance = "old";
  EXPECT_FALSE(devices::FindUSBDevice(0x08FF, 0, instance));
  EXPECT_EQ(instance, "old");
  devices::ResolveVolumeMountPointFunctions();
  EXPECT_NE(devices::VolumeMountPoints().GetVolumeNameForVolumeMountPoint, nullptr);
  EXPECT_NE(devices::VolumeMountPoints().SetVolumeMountPoint, nullptr);
  EXPECT_NE(devices::VolumeMountPoints().DeleteVolumeMountPoint, nullptr);
}

}  // namespace
