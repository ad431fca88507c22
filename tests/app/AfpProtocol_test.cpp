// The driver's rules that need no Windows calls: devices by system, the total-size rule and the
// edits of an allowed-process list.
#include <gtest/gtest.h>

#include <string>

#include "app/AfpProtocol.h"

namespace {

// GetVersion puts the major version in the lowest byte and the minor in the next, so 0x0A280105 is
// 5.1; the top bit marks the Windows 9x family. The rows cover both sides of each change: other
// access and flags on 9x, and the Global prefix from major version 5 on.
TEST(AfpDevices, NamesAndOpeningBySystem) {
  struct Case {
    std::uint32_t version;  // as GetVersion reports it
    const char* ansi;
    const char* unicode;
    std::uint32_t access, flags;
  } cases[] = {
      {0xC0000A04, "\\\\.\\AFPAnsi", "\\\\.\\AFPUni", 0, 0x44000000},          // Windows 98
      {0xC0005A04, "\\\\.\\AFPAnsi", "\\\\.\\AFPUni", 0, 0x44000000},          // Windows Me
      {0x05650004, "\\\\.\\AFPAnsi", "\\\\.\\AFPUni", 0xC0000000, 0},          // NT 4.0
      {0x08930005, "\\\\.\\Global\\AFPAnsi", "\\\\.\\Global\\AFPUni", 0xC0000000, 0},  // 2000
      {0x0A280105, "\\\\.\\Global\\AFPAnsi", "\\\\.\\Global\\AFPUni", 0xC0000000, 0},  // XP
      {0x1DB10106, "\\\\.\\Global\\AFPAnsi", "\\\\.\\Global\\AFPUni", 0xC0000000, 0},  // 7
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const app::TAfpDevices d = app::AfpDevicesFor(c.version);
    EXPECT_STREQ(d.Ansi, c.ansi);
    EXPECT_STREQ(d.Unicode, c.unicode);
    EXPECT_EQ(d.Access, c.access);
    EXPECT_EQ(d.Flags, c.flags);
  }
}

TEST(AfpEntryRequest, TotalSizeCountsTerminatorsRecordDescriptorAndArrays) {
  app::TAfpEntryRequest r{};
  // An empty record still counts five two-byte terminators, for four strings and the password: 10
  // + 96 = 106.
  EXPECT_EQ(app::AfpTotalSize(r), 5u * 2 + 96);
  r.Length1 = 40;
  r.Length3 = 1;
  r.Length4 = 12;
  r.PasswordLength = 18;
  r.DescriptorLength = 20;
  r.Count1 = 2;
  r.Count2 = 3;
  // Length2 stays 0 but keeps its terminator: 71 characters and 5 terminators make 152 bytes, then
  // 96, 20 and 5 * 6 bring it to 298.
  EXPECT_EQ(app::AfpTotalSize(r), (40u + 1 + 12 + 18 + 5) * 2 + 96 + 20 + 5 * 6);
}

TEST(AllowedProcesses, AddAndRemoveAnItem) {
  struct Case {
    const wchar_t* list;
    const wchar_t* added;    // after AddAllowedProcess(list, "setup.exe")
  } adds[] = {{L"", L"setup.exe"}, {L"a.exe", L"a.exe;setup.exe"}, {L"a.exe;b.exe", L"a.exe;b.exe;setup.exe"}};
  // Removing undoes adding exactly, because none of these lists holds the item beforehand.
  for (const Case& c : adds) {
    EXPECT_EQ(app::AddAllowedProcess(c.list, L"setup.exe"), c.added);
    EXPECT_EQ(app::RemoveAllowedProcess(c.added, L"setup.exe"), c.list);
  }
  struct Removal {
    const wchar_t* list;
    const wchar_t* removed;  // after RemoveAllowedProcess(list, "setup.exe")
  } removals[] = {
      {L"setup.exe", L""},
      {L"setup.exe;a.exe", L"a.exe"},
      {L"a.exe;setup.exe;b.exe", L"a.exe;b.exe"},
      {L"a.exe;setup.exe;setup.exe", L"a.exe;setup.exe"},  // the first one only
      {L"a.exe;b.exe", L"a.exe;b.exe"},
      {L"a.exe;SETUP.EXE", L"a.exe;SETUP.EXE"},  // compared exactly
      {L"a.exe;setup.exe2", L"a.exe;setup.exe2"},
      {L"a.exe;;setup.exe", L"a.exe;"},
      {L"", L""},
  };
  // One separator goes with the item, and empty items stay: "a.exe;;setup.exe" leaves "a.exe;".
  for (const Removal& c : removals) EXPECT_EQ(app::RemoveAllowedProcess(c.list, L"setup.exe"), c.removed);
}

}  // namespace
