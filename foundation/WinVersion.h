// Windows versions as the install scripts name them, and the rules that classify a system.
//
// This part needs no Windows calls: GetWin32Version (WinLib.h) gathers the facts and hands them
// to ClassifyWin32Version, so the rules can be tested natively over every combination.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/EnumSet.h"

namespace foundation {

// The position is the value; callers compare versions by it (below wvWinNT351: 9x, Win32s or
// unknown; below wvWinXPH: older than XP; the two 64-bit values come last).
enum TWin32Version : std::uint8_t {
  wvUnknown, wvWin32s, wvWin95, wvWin95OSR2, wvWin98, wvWin98SE, wvWinMe, wvWinNT351,
  wvWinNT40, wvWin2000P, wvWin2000S, wvWin2000A, wvWin2000D, wvWinXPH, wvWinXPP, wvWin2003S,
  wvWin2003W, wvWin2003E, wvWin2003D, wvWinVista, wvWinXP64, wvWinVista64,
};
inline constexpr int kWin32VersionCount = 22;

// The script name of a version ("WIN2000P", "WinXP64", ...).
std::string_view Win32VersionName(TWin32Version Version);

// A set of versions, one bit per value in value order.
using TWinVersionSet = TEnumSet<TWin32Version>;

// The set of every version whose name begins with an item of the ";"-separated List
// (byte-exact, case-sensitive, items not trimmed; an empty item adds nothing).
TWinVersionSet ParseWin32VersionList(std::string_view List);

// What the system reports about itself (GetVersionEx and, for NT 5, its extended record).
struct TWinVersionFacts {
  std::uint32_t PlatformId = 0;   // 0 Win32s, 1 Windows 9x, 2 NT
  std::uint32_t Major = 0;
  std::uint32_t Minor = 0;
  std::string CSDVersion;         // service-pack text
  bool HaveExtended = false;      // the extended query succeeded (needed for NT 5 only)
  std::uint8_t ProductType = 0;   // 1 workstation, 2 domain controller, 3 server
  std::uint16_t SuiteMask = 0;
  bool Wow64 = false;             // asked only for NT 6
};

// The version of a system with these facts.
TWin32Version ClassifyWin32Version(const TWinVersionFacts& Facts);

// The NT 5.x rules alone: wvUnknown unless the extended query succeeded for platform 2, major 5.
TWin32Version ClassifyWin5Version(const TWinVersionFacts& Facts);

}  // namespace foundation
