// USB presence search: is a device with a given vendor (and product) id plugged in? Goes over
// the instance ids of the present devices that expose the USB device interface class, afresh on
// every call. Also binds three volume mount-point functions of kernel32 at start-up.
#pragma once
#include <windows.h>
#include <setupapi.h>

#include <cstdint>
#include <string>

namespace devices {

// The SetupAPI calls of the search, replaceable by tests (no USB devices exist under Wine).
struct SetupApiCalls {
  HDEVINFO(WINAPI* GetClassDevs)(const GUID*, PCSTR, HWND, DWORD);
  BOOL(WINAPI* EnumDeviceInfo)(HDEVINFO, DWORD, PSP_DEVINFO_DATA);
  BOOL(WINAPI* GetDeviceInstanceId)(HDEVINFO, PSP_DEVINFO_DATA, PSTR, DWORD, PDWORD);
  BOOL(WINAPI* DestroyDeviceInfoList)(HDEVINFO);
};
// The table in use; initially the system's functions.
SetupApiCalls& UsbSearchCalls();
// The system's functions.
SetupApiCalls SystemSetupApiCalls();

// True when a present USB device's instance id begins with the search prefix of VendorId and
// ProductId (UsbMatch.h); Instance then receives the id's third item. Unchanged on no match.
bool FindUSBDevice(int32_t vendorId, int32_t productId, std::string& instance);
// FindUSBDevice without the instance text.
bool IsUSBDevicePresent(int32_t vendorId, int32_t productId);

// Addresses of kernel32's GetVolumeNameForVolumeMountPointA, SetVolumeMountPointA and
// DeleteVolumeMountPointA; null when missing. Filled by ResolveVolumeMountPointFunctions.
struct VolumeMountPointFunctions {
  FARPROC GetVolumeNameForVolumeMountPoint = nullptr;
  FARPROC SetVolumeMountPoint = nullptr;
  FARPROC DeleteVolumeMountPoint = nullptr;
};
const VolumeMountPointFunctions& VolumeMountPoints();
void ResolveVolumeMountPointFunctions();

}  // namespace devices
