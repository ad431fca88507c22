/*
 * Narrows reported version facts to one TWin32Version by platform, then major and minor number,
 * and for NT 5 also by product type and suite bits. ClassifyWin32Version picks the branch;
 * ClassifyWin5Version can also be called directly, so it checks platform and major itself. Facts
 * that match no rule give wvUnknown. ParseWin32VersionList works from names instead, using the
 * table that Win32VersionName reads.
 */
#include "foundation/WinVersion.h"

#include <array>

#include "foundation/StrLib.h"

namespace foundation {

namespace {

// Indexed by enum value, so the order must follow TWin32Version. Letter case counts in matching:
// "WINXP" selects WINXPH and WINXPP, but not WinXP64.
constexpr std::array<std::string_view, kWin32VersionCount> kNames{
    "UNKNOWN",  "WIN32S",   "WIN95",    "WIN95OSR2", "WIN98",    "WIN98SE",    "WINME",
    "WINNT351", "WINNT40",  "WIN2000P", "WIN2000S",  "WIN2000A", "WIN2000D",   "WINXPH",
    "WINXPP",   "WIN2003S", "WIN2003W", "WIN2003E",  "WIN2003D", "WINVISTA",   "WinXP64",
    "WINVISTA64"};

constexpr std::uint32_t kPlatformWin32s = 0;
constexpr std::uint32_t kPlatformWindows = 1;
constexpr std::uint32_t kPlatformNT = 2;

constexpr std::uint8_t kWorkstation = 1;
constexpr std::uint8_t kDomainController = 2;
constexpr std::uint8_t kServer = 3;

constexpr std::uint16_t kSuiteEnterprise = 0x0002;
constexpr std::uint16_t kSuiteDatacenter = 0x0080;
constexpr std::uint16_t kSuitePersonal = 0x0200;
constexpr std::uint16_t kSuiteBlade = 0x0400;

TWin32Version ClassifyWin9x(const TWinVersionFacts& f) {
  if (f.Major != 4) return wvUnknown;
  // front() on an empty string is undefined, so '\0' stands for no text.
  const char sp = f.CSDVersion.empty() ? '\0' : f.CSDVersion.front();
  switch (f.Minor) {
    case 90: return wvWinMe;
    case 10: return sp == 'A' ? wvWin98SE : wvWin98;
    case 0: return sp == 'B' || sp == 'C' ? wvWin95OSR2 : wvWin95;
    default: return wvUnknown;
  }
}

TWin32Version ClassifyNT(const TWinVersionFacts& f) {
  switch (f.Major) {
    case 3: return f.Minor == 51 ? wvWinNT351 : wvUnknown;
    case 4: return f.Minor == 0 ? wvWinNT40 : wvUnknown;
    case 5: return ClassifyWin5Version(f);
    // Minor is not looked at: 6.0 and 6.1 give the same value.
    case 6: return f.Wow64 ? wvWinVista64 : wvWinVista;
    default: return wvUnknown;
  }
}

}  // namespace

std::string_view Win32VersionName(TWin32Version Version) {
  return Version < kWin32VersionCount ? kNames[Version] : std::string_view{};
}

TWinVersionSet ParseWin32VersionList(std::string_view List) {
  TWinVersionSet result;
  const int count = ItemCount(List, ';');
  for (int i = 1; i <= count; ++i) {
    const std::string item = GetItem(i, List, ';');
    // Every name starts with the empty string, so without this test "WIN98;" would select all
    // versions.
    if (item.empty()) continue;
    for (int v = 0; v < kWin32VersionCount; ++v) {
      // A prefix can add several values: "WIN2000" adds four, and "WINVISTA" also adds WINVISTA64.
      if (kNames[v].starts_with(item)) result.Include(static_cast<TWin32Version>(v));
    }
  }
  return result;
}

TWin32Version ClassifyWin5Version(const TWinVersionFacts& f) {
  if (!f.HaveExtended || f.PlatformId != kPlatformNT || f.Major != 5) return wvUnknown;
  const bool workstation = f.ProductType == kWorkstation;
  const bool server = f.ProductType == kDomainController || f.ProductType == kServer;
  const auto has = [&](std::uint16_t bit) { return (f.SuiteMask & bit) != 0; };
  switch (f.Minor) {
    case 0:
      if (workstation) return wvWin2000P;
      if (!server) return wvUnknown;
      // Both suite bits may be set, so the order decides: a mask of 0x0082 gives wvWin2000D, not
      // wvWin2000A.
      if (has(kSuiteDatacenter)) return wvWin2000D;
      if (has(kSuiteEnterprise)) return wvWin2000A;
      return wvWin2000S;
    case 1:
      if (!workstation) return wvUnknown;
      return has(kSuitePersonal) ? wvWinXPH : wvWinXPP;
    case 2:
      if (workstation) return wvWinXP64;
      if (!server) return wvUnknown;
      if (has(kSuiteDatacenter)) return wvWin2003D;
      if (has(kSuiteEnterprise)) return wvWin2003E;
      if (has(kSuiteBlade)) return wvWin2003W;
      return wvWin2003S;
    default:
      return wvUnknown;
  }
}

TWin32Version ClassifyWin32Version(const TWinVersionFacts& f) {
  switch (f.PlatformId) {
    case kPlatformWin32s: return wvWin32s;
    case kPlatformWindows: return ClassifyWin9x(f);
    case kPlatformNT: return ClassifyNT(f);
    default: return wvUnknown;
  }
}

}  // namespace foundation
