/*
 * Checks the two text steps of finding a USB device: building the search prefix from vendor and
 * product id, and testing an instance id against it. The second test passes the output of the
 * first function into the second, as a search would.
 */
#include "devices/UsbMatch.h"

#include <gtest/gtest.h>

namespace {

TEST(UsbMatch, PrefixIsUpperCaseHexWithAtLeastFourDigits) {
  struct Case {
    int32_t vid, pid;
    const char* prefix;
  };
  // Product id 0 leaves the prefix open after "PID_", so it fits any product. Longer values are
  // not cut, and -1 is printed as unsigned.
  const Case cases[] = {
      {0x08FF, 0, "USB\\VID_08FF&PID_"},
      {0x08FF, 0x1234, "USB\\VID_08FF&PID_1234"},
      {0x8ff, 0xab, "USB\\VID_08FF&PID_00AB"},
      {0x12345, 0x1, "USB\\VID_12345&PID_0001"},
      {-1, 0, "USB\\VID_FFFFFFFF&PID_"},
      {0, 0, "USB\\VID_0000&PID_"},
  };
  for (const Case& c : cases) EXPECT_EQ(devices::UsbSearchPrefix(c.vid, c.pid), c.prefix);
}

TEST(UsbMatch, MatchesCaseSensitivelyAndTakesTheThirdItem) {
  struct Case {
    const char* id;
    int32_t vid, pid;
    bool match;
    const char* instance;  // the instance text afterwards, starting from "old"
  };
  // The prefix may end inside a number, so 0x1234 also matches PID_12345. A match without a third
  // item clears the instance; a failed match leaves it unchanged.
  const Case cases[] = {
      {"USB\\VID_08FF&PID_1234\\5&2A1B&0&1", 0x08FF, 0, true, "5&2A1B&0&1"},
      {"USB\\VID_08FF&PID_1234\\5&2A1B&0&1", 0x08FF, 0x1234, true, "5&2A1B&0&1"},
      {"USB\\VID_08FF&PID_1234\\5&2A1B&0&1", 0x08FF, 0x1235, false, "old"},
      {"USB\\VID_08ff&PID_1234\\5&2A1B&0&1", 0x08FF, 0, false, "old"},
      {"USB\\VID_08FF&PID_1234", 0x08FF, 0x1234, true, ""},
      {"USB\\VID_108FF&PID_1234\\x", 0x08FF, 0, false, "old"},
      {"USB\\VID_108FF&PID_1234\\x", 0x108FF, 0, true, "x"},
      {"USB\\VID_08FF&PID_12345\\x\\y", 0x08FF, 0x1234, true, "x"},
      {"HID\\VID_08FF&PID_1234\\x", 0x08FF, 0, false, "old"},
      {"", 0x08FF, 0, false, "old"},
  };
  for (const Case& c : cases) {
    std::string instance = "old";
    EXPECT_EQ(devices::MatchUsbInstanceId(c.id, devices::UsbSearchPrefix(c.vid, c.pid), instance),
              c.match)
        << c.id;
    EXPECT_EQ(instance, c.instance) << c.id;
  }
}

}  // namespace
