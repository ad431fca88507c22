/*
 * Builds the text an instance id must begin with, then walks the present USB devices one by one
 * until an id matches or the enumeration ends. The system calls go through a replaceable table
 * shared by the whole process, and the device set is freed by its destructor on every return.
 * Separately, it keeps the kernel32 mount-point addresses, which stay null until they are
 * resolved.
 */
#include "devices/UsbSearch.h"

#include <vector>

#include "devices/UsbMatch.h"

namespace devices {
namespace {

// GUID_DEVINTERFACE_USB_DEVICE
constexpr GUID kUsbDeviceInterface = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
constexpr DWORD kPresentInterfaces = DIGCF_PRESENT | DIGCF_DEVICEINTERFACE;  // $12

VolumeMountPointFunctions mountPoints;

// The set of present devices, released on every path.
class DeviceInfoSet {
 public:
  explicit DeviceInfoSet(const SetupApiCalls& api)
      : api_(api), set_(api.GetClassDevs(&kUsbDeviceInterface, nullptr, nullptr,
                                         kPresentInterfaces)) {}
  ~DeviceInfoSet() {
    if (valid()) api_.DestroyDeviceInfoList(set_);
  }
  // A copy would destroy the same set a second time.
  DeviceInfoSet(const DeviceInfoSet&) = delete;
  DeviceInfoSet& operator=(const DeviceInfoSet&) = delete;
  bool valid() const { return set_ != INVALID_HANDLE_VALUE && set_ != nullptr; }
  HDEVINFO get() const { return set_; }

 private:
  const SetupApiCalls& api_;
  HDEVINFO set_;
};

// The instance id of one device of the set; empty when the system gives none.
std::string InstanceId(const SetupApiCalls& api, HDEVINFO set, SP_DEVINFO_DATA& info) {
  DWORD size = 0;
  // Called without a buffer only to learn the length, so its failure is expected and just size is
  // checked.
  api.GetDeviceInstanceId(set, &info, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<char> buffer(size + 1, '\0');  // one spare byte: the text always ends in a zero
  if (!api.GetDeviceInstanceId(set, &info, buffer.data(), size, nullptr)) return {};
  return buffer.data();
}

}  // namespace

SetupApiCalls SystemSetupApiCalls() {
  return {SetupDiGetClassDevsA, SetupDiEnumDeviceInfo, SetupDiGetDeviceInstanceIdA,
          SetupDiDestroyDeviceInfoList};
}

SetupApiCalls& UsbSearchCalls() {
  static SetupApiCalls calls = SystemSetupApiCalls();
  return calls;
}

bool FindUSBDevice(int32_t vendorId, int32_t productId, std::string& instance) {
  const std::string prefix = UsbSearchPrefix(vendorId, productId);
  const SetupApiCalls& api = UsbSearchCalls();
  DeviceInfoSet set(api);
  if (!set.valid()) return false;
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA info{};
    // SetupAPI rejects the structure unless its size is set before the call.
    info.cbSize = sizeof info;  // 28 bytes in a 32-bit process
    // The end of the list and a failed call both land here as no match.
    if (!api.EnumDeviceInfo(set.get(), index, &info)) return false;
    const std::string id = InstanceId(api, set.get(), info);
    // The first match wins: vendor 0x1234 with product 0 accepts "USB\VID_1234&PID_0001\A7" and
    // yields "A7".
    if (!id.empty() && MatchUsbInstanceId(id, prefix, instance)) return true;
  }
}

bool IsUSBDevicePresent(int32_t vendorId, int32_t productId) {
  std::string scratch;
  return FindUSBDevice(vendorId, productId, scratch);
}

const VolumeMountPointFunctions& VolumeMountPoints() { return mountPoints; }

void ResolveVolumeMountPointFunctions() {
  // Takes no reference, so nothing is freed; kernel32 stays loaded for the life of the process.
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (!kernel) return;
  mountPoints.GetVolumeNameForVolumeMountPoint =
      GetProcAddress(kernel, "GetVolumeNameForVolumeMountPointA");
  mountPoints.SetVolumeMountPoint = GetProcAddress(kernel, "SetVolumeMountPointA");
  mountPoints.DeleteVolumeMountPoint = GetProcAddress(kernel, "DeleteVolumeMountPointA");
}

}  // namespace devices
