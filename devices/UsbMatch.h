// Matching USB device instance ids ("USB\VID_vvvv&PID_pppp\instance") against a vendor and
// product id. No Windows calls: the search over the present devices is in UsbSearch.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace devices {

// "USB\VID_%.4X&PID_%.4X", or "USB\VID_%.4X&PID_" for product 0 (any product of the vendor).
// Ids are written as at least four upper-case hexadecimal digits.
std::string UsbSearchPrefix(int32_t vendorId, int32_t productId);

// True when InstanceId begins with Prefix (case-sensitive); Instance then receives the third
// "\"-separated item of the id (empty when it has fewer). Instance is unchanged otherwise.
bool MatchUsbInstanceId(std::string_view instanceId, std::string_view prefix,
                        std::string& instance);

}  // namespace devices
