// What the file-protection driver expects of its callers: the device names by system, the request
// codes, the 96-byte entry request record and its total-size rule, and the edits of an entry's
// list of allowed processes. No Windows calls: built natively too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// Device requests: device type $A024, functions $C00-$C0C, any access, METHOD_NEITHER (3): the
// driver reads and writes the caller's buffers, and those whose addresses the record holds, directly.
constexpr std::uint32_t AfpRequestCode(std::uint32_t function) { return (0xA024u << 16) | (function << 2) | 3u; }
inline constexpr std::uint32_t kAfpDeleteEntry = AfpRequestCode(0xC00);
inline constexpr std::uint32_t kAfpActivate = AfpRequestCode(0xC01);
inline constexpr std::uint32_t kAfpDeactivate = AfpRequestCode(0xC02);
inline constexpr std::uint32_t kAfpClearAll = AfpRequestCode(0xC03);
inline constexpr std::uint32_t kAfpGetEntry = AfpRequestCode(0xC04);
inline constexpr std::uint32_t kAfpModifyEntry = AfpRequestCode(0xC05);
inline constexpr std::uint32_t kAfpEntryCount = AfpRequestCode(0xC06);
inline constexpr std::uint32_t kAfpCommit = AfpRequestCode(0xC0C);
static_assert(kAfpDeleteEntry == 0xA0243003 && kAfpActivate == 0xA0243007 && kAfpDeactivate == 0xA024300B);
static_assert(kAfpClearAll == 0xA024300F && kAfpGetEntry == 0xA0243013 && kAfpModifyEntry == 0xA0243017);
static_assert(kAfpEntryCount == 0xA024301B && kAfpCommit == 0xA0243033);

// The driver's answer to a get-entry request whose string buffers are too small; the record then
// holds the lengths it needs.
inline constexpr std::uint32_t kAfpBufferTooSmall = 0xE0050004;

// TAfpEntryRequest: little-endian, strings UTF-16 with a terminating zero, every address a 32-bit
// address in the calling process (the setup is a 32-bit program).
#pragma pack(push, 1)
struct TAfpEntryRequest {
  std::uint32_t TotalSize;
  std::uint32_t Length1;  // characters of string 1, the protected path pattern
  std::uint32_t Length2;
  std::uint32_t Length3;
  std::uint32_t Length4;  // characters of string 4, the allowed processes separated by ";"
  std::uint32_t PasswordLength;
  std::uint32_t Value1;  // the entry's own, written back unchanged
  std::uint32_t Reserved1[2];
  std::uint32_t String1;
  std::uint32_t String2;
  std::uint32_t String3;
  std::uint32_t String4;
  std::uint32_t Password;
  std::uint8_t Flag;
  std::uint8_t Reserved2[3];
  std::uint32_t DescriptorLength;
  std::uint32_t Descriptor;
  std::uint32_t Count1;  // 6-byte elements of array 1
  std::uint32_t Count2;
  std::uint32_t Array1;
  std::uint32_t Array2;
  std::uint32_t Value2;
  std::uint32_t Reserved3[2];
};
#pragma pack(pop)
static_assert(sizeof(TAfpEntryRequest) == 96);
static_assert(offsetof(TAfpEntryRequest, Length1) == 4 && offsetof(TAfpEntryRequest, PasswordLength) == 20);
static_assert(offsetof(TAfpEntryRequest, Value1) == 24 && offsetof(TAfpEntryRequest, String1) == 36);
static_assert(offsetof(TAfpEntryRequest, Password) == 52 && offsetof(TAfpEntryRequest, Flag) == 56);
static_assert(offsetof(TAfpEntryRequest, DescriptorLength) == 60 && offsetof(TAfpEntryRequest, Descriptor) == 64);
static_assert(offsetof(TAfpEntryRequest, Count1) == 68 && offsetof(TAfpEntryRequest, Array1) == 76);
static_assert(offsetof(TAfpEntryRequest, Array2) == 80 && offsetof(TAfpEntryRequest, Value2) == 84);

inline constexpr std::uint32_t kAfpRecordSize = sizeof(TAfpEntryRequest);
inline constexpr std::uint32_t kAfpArrayElementSize = 6;

// (L1 + L2 + L3 + L4 + LP + 5) x 2 + 96 + SD length + (N1 + N2) x 6: the strings with their
// terminators, the record, the descriptor and the arrays.
constexpr std::uint32_t AfpTotalSize(const TAfpEntryRequest& r) {
  return (r.Length1 + r.Length2 + r.Length3 + r.Length4 + r.PasswordLength + 5) * 2 + kAfpRecordSize +
         r.DescriptorLength + (r.Count1 + r.Count2) * kAfpArrayElementSize;
}

// How the two devices are opened on a system.
struct TAfpDevices {
  const char* Ansi;
  const char* Unicode;
  std::uint32_t Access;  // GENERIC_READ | GENERIC_WRITE, or 0
  std::uint32_t Flags;   // $44000000 (delete-on-close and overlapped) on the Windows 95 family
};

// The devices by the system's version number (as GetVersion reports it): the top bit set is the
// Windows 95 family, otherwise the major version (low byte) decides.
constexpr TAfpDevices AfpDevicesFor(std::uint32_t version) {
  constexpr std::uint32_t kReadWrite = 0xC0000000;
  if (version & 0x80000000u) return {"\\\\.\\AFPAnsi", "\\\\.\\AFPUni", 0, 0x44000000};
  if ((version & 0xFF) < 5) return {"\\\\.\\AFPAnsi", "\\\\.\\AFPUni", kReadWrite, 0};
  return {"\\\\.\\Global\\AFPAnsi", "\\\\.\\Global\\AFPUni", kReadWrite, 0};
}

// List with Name appended as a ";"-separated item (Name alone when List is empty).
std::wstring AddAllowedProcess(std::wstring_view List, std::wstring_view Name);

// List without its first item equal to Name, together with the separator before it, or after it
// when it is the first item; a list of Name alone becomes empty, a list without it is unchanged.
std::wstring RemoveAllowedProcess(std::wstring_view List, std::wstring_view Name);

}  // namespace app
