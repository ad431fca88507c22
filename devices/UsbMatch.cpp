#include "devices/UsbMatch.h"

#include <cstdio>

#include "foundation/StrLib.h"

namespace devices {

std::string UsbSearchPrefix(int32_t vendorId, int32_t productId) {
  char text[48];
  // Negative ids print as their 32-bit two's complement, as the program's formatting does.
  auto vid = static_cast<unsigned>(vendorId), pid = static_cast<unsigned>(productId);
  if (productId != 0) {
    std::snprintf(text, sizeof text, "USB\\VID_%.4X&PID_%.4X", vid, pid);
  } else {
    std::snprintf(text, sizeof text, "USB\\VID_%.4X&PID_", vid);
  }
  return text;
}

bool MatchUsbInstanceId(std::string_view instanceId, std::string_view prefix,
                        std::string& instance) {
  if (!instanceId.starts_with(prefix)) return false;
  instance = foundation::GetItem(3, instanceId, '\\');
  return true;
}

}  // namespace devices
