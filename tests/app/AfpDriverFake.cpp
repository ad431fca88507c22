/*
 * Answers the client's device calls from memory. The constructor makes the object current and
 * installs a table of plain functions; these carry no object, so they reach the living fake
 * through that pointer. An open gives out one of two made-up handles, and the handle later tells
 * Control whether a request is ANSI or Unicode. Control records the request, checks its buffers
 * and password, then reads or changes the entries. A refusal goes back as FALSE with the last
 * error set, while a breach of protocol is also added to a list for the test, and some breaches
 * let the request go on.
 */
#include "tests/app/AfpDriverFake.h"

#include <cstring>

namespace afptest {

using app::TAfpEntryRequest;

// One fake at a time: a second one would take over the calls, and the destructor of either clears
// this pointer.
FakeDriver* FakeDriver::current = nullptr;

namespace {

// Never handed to Windows, so the values need only differ from each other and from
// INVALID_HANDLE_VALUE.
HANDLE const kAnsiHandle = reinterpret_cast<HANDLE>(0x4A01);
HANDLE const kUnicodeHandle = reinterpret_cast<HANDLE>(0x4A02);

// Records carry addresses as 32-bit numbers, so the buffers they name must lie in the low 4 GB, as
// they do in a 32-bit process.
template <class T>
T* At(std::uint32_t address) {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

}  // namespace

// A struct of static functions, because the call table takes plain function pointers; as a friend
// of FakeDriver it can reach Control and Violation.
struct FakeCalls {
  static HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                   DWORD disposition, DWORD flags, HANDLE templateFile) {
    FakeDriver& d = *FakeDriver::current;
    const app::TAfpDevices expected = app::AfpDevicesFor(d.version);
    d.opened.emplace_back(name);
    // Wrong settings are noted but do not fail the open, so the test still sees what the client
    // does next.
    if (access != expected.Access || flags != expected.Flags || share != 0 || security || templateFile ||
        disposition != OPEN_EXISTING)
      d.Violation(std::string("device opened with the wrong settings: ") + name);
    if (!d.present) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    // The names depend on the version the test set: with 0x0A280105 only the names under Global
    // are found, and a name meant for another system fails like a missing device.
    HANDLE handle = std::strcmp(name, expected.Ansi) == 0      ? kAnsiHandle
                    : std::strcmp(name, expected.Unicode) == 0 ? kUnicodeHandle
                                                               : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return handle;
    }
    ++d.openHandles;
    return handle;
  }
  static BOOL WINAPI DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                     LPDWORD returned, LPOVERLAPPED overlapped) {
    FakeDriver& d = *FakeDriver::current;
    if (overlapped) d.Violation("overlapped request");
    // Windows needs this variable when there is no OVERLAPPED. Its absence is noted, and a local
    // takes its place so that Control can write the count without a check.
    if (!returned) d.Violation("no bytes-returned variable");
    DWORD ignored = 0;
    return d.Control(device, code, in, inSize, out, outSize, returned ? returned : &ignored);
  }
  static BOOL WINAPI CloseHandle(HANDLE handle) {
    FakeDriver& d = *FakeDriver::current;
    if (handle != kAnsiHandle && handle != kUnicodeHandle) {
      d.Violation("closed a handle it never had");
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Each open of a device gives the same handle value, so a repeated close is not refused here;
    // it shows as a count below zero.
    --d.openHandles;
    return TRUE;
  }
  static DWORD WINAPI GetVersion() { return FakeDriver::current->version; }
};

namespace {
const app::TAfpDeviceCalls kFakeCalls = {FakeCalls::CreateFileA, FakeCalls::DeviceIoControl, FakeCalls::CloseHandle,
                                         FakeCalls::GetVersion};
}

FakeDriver::FakeDriver() {
  // Set before the table is installed, because each of the calls dereferences it.
  current = this;
  app::SetAfpDeviceCalls(&kFakeCalls);
}

FakeDriver::~FakeDriver() {
  app::SetAfpDeviceCalls(nullptr);
  current = nullptr;
}

void FakeDriver::Violation(const std::string& what) { violations.push_back(what); }

// Sizes count characters without the terminator, for wide text too: L"abc" must come with inSize
// 3, not 6 or 8, and a zero must follow it. The size is compared first, so the text is read only
// once its length is known to fit. A null buffer is refused even when the password is empty.
bool FakeDriver::PasswordMatches(bool unicode, const void* in, DWORD inSize) const {
  if (!in) return false;
  if (unicode) {
    const auto* text = static_cast<const wchar_t*>(in);
    return inSize == unicodePassword.size() && std::wstring(text, inSize) == unicodePassword && text[inSize] == 0;
  }
  const auto* text = static_cast<const char*>(in);
  return inSize == ansiPassword.size() && std::string(text, inSize) == ansiPassword && text[inSize] == 0;
}

BOOL FakeDriver::Control(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* returned) {
  *returned = 0;
  if (device != kAnsiHandle && device != kUnicodeHandle) {
    Violation("request on a handle that is not a device");
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const bool unicode = device == kUnicodeHandle;
  // Recorded before the checks, so refused requests are listed too. The reference stays valid
  // because nothing else is added to the list during this call.
  Request& request = requests.emplace_back(Request{unicode, code, 0, 0});
  // Notes the result in the request and turns it into the BOOL and last error the caller sees;
  // success leaves the last error as it was.
  auto answer = [&](DWORD error) {
    request.answer = error;
    if (error == 0) return TRUE;
    SetLastError(error);
    return FALSE;
  };
  // The number in the message is the request's place in the list, counted from 1.
  auto expect = [&](bool condition, const char* what) {
    if (!condition) Violation(std::string(what) + " (request " + std::to_string(requests.size()) + ")");
    return condition;
  };
  const bool passwordRequest = code == app::kAfpEntryCount || code == app::kAfpDeleteEntry ||
                               code == app::kAfpActivate || code == app::kAfpDeactivate ||
                               code == app::kAfpClearAll;
  if (passwordRequest) {
    if (!expect(out == nullptr, "output buffer on a password request")) return answer(ERROR_INVALID_PARAMETER);
    // A delete request carries the entry index in the output size, so it alone may have a size
    // without a buffer.
    if (code != app::kAfpDeleteEntry && !expect(outSize == 0, "output size on a password request"))
      return answer(ERROR_INVALID_PARAMETER);
    // A wrong password is an ordinary answer, not a violation, so tests can try one on purpose.
    if (!PasswordMatches(unicode, in, inSize)) return answer(ERROR_ACCESS_DENIED);
  }
  const bool unicodeOnly = code == app::kAfpGetEntry || code == app::kAfpModifyEntry ||
                           code == app::kAfpDeleteEntry || code == app::kAfpCommit;
  // Delete is in both groups: sent to the ANSI device with the right ANSI password, it passes the
  // check above and is refused here.
  if (unicodeOnly && !expect(unicode, "Unicode request on the ANSI device")) return answer(ERROR_INVALID_FUNCTION);
  switch (code) {
    case app::kAfpEntryCount:
      *returned = static_cast<DWORD>(entries.size());
      return answer(0);
    case app::kAfpActivate:
    case app::kAfpDeactivate:
      active[unicode ? 1 : 0] = code == app::kAfpActivate;
      return answer(0);
    case app::kAfpClearAll:
      entries.clear();
      return answer(0);
    case app::kAfpDeleteEntry:
      request.index = outSize;
      if (outSize >= entries.size()) return answer(ERROR_INVALID_PARAMETER);
      // Later entries move down: after deleting index 1 of three, the old entry 2 answers to index
      // 1.
      entries.erase(entries.begin() + outSize);
      return answer(0);
    case app::kAfpCommit:
      if (!expect(!in && inSize == 0 && !out && outSize == 0, "buffers on a commit request"))
        return answer(ERROR_INVALID_PARAMETER);
      // A copy, so later edits stay out of it until the next commit. The flag tells a commit of an
      // empty list from no commit at all.
      committed = entries;
      committedOnce = true;
      return answer(0);
    case app::kAfpGetEntry:
      request.index = inSize;
      if (!expect(in == nullptr && out && outSize == sizeof(TAfpEntryRequest), "get-entry buffers"))
        return answer(ERROR_INVALID_PARAMETER);
      // GetEntry leaves its error in the last error, which is read back at once so that it also
      // lands in the recorded request.
      return answer(GetEntry(inSize, *static_cast<TAfpEntryRequest*>(out)) ? 0 : GetLastError());
    case app::kAfpModifyEntry:
      request.index = outSize;
      if (!expect(in && inSize == sizeof(TAfpEntryRequest) && out == nullptr, "modify-entry buffers"))
        return answer(ERROR_INVALID_PARAMETER);
      return answer(ModifyEntry(outSize, *static_cast<const TAfpEntryRequest*>(in)) ? 0 : GetLastError());
    default:
      Violation("unknown request code " + std::to_string(code));
      return answer(ERROR_INVALID_FUNCTION);
  }
}

// The password comes before the index, so a wrong password with a bad index answers
// ERROR_ACCESS_DENIED. Only PasswordLength characters are read; no terminator is asked for here.
DWORD FakeDriver::CheckRecord(DWORD index, const TAfpEntryRequest& r) const {
  if (r.PasswordLength != unicodePassword.size() || !r.Password ||
      std::wstring(At<wchar_t>(r.Password), r.PasswordLength) != unicodePassword)
    return ERROR_ACCESS_DENIED;
  return index < entries.size() ? 0 : ERROR_INVALID_PARAMETER;
}

BOOL FakeDriver::GetEntry(DWORD index, TAfpEntryRequest& r) {
  if (DWORD error = CheckRecord(index, r)) {
    SetLastError(error);
    return FALSE;
  }
  const FakeEntry& e = entries[index];
  const std::wstring* strings[4] = {&e.string1, &e.string2, &e.string3, &e.string4};
  std::uint32_t* lengths[4] = {&r.Length1, &r.Length2, &r.Length3, &r.Length4};
  std::uint32_t* addresses[4] = {&r.String1, &r.String2, &r.String3, &r.String4};
  bool small = alwaysTooSmall || claimedLength > 0;
  // A length equal to the string's is enough, although one more character is written for the
  // terminator. An empty string may come without a buffer.
  for (int i = 0; i < 4; ++i)
    small = small || *lengths[i] < strings[i]->size() || (!strings[i]->empty() && !*addresses[i]);
  const auto descriptorSize = static_cast<std::uint32_t>(e.descriptor.size());
  small = small || r.DescriptorLength < descriptorSize || (descriptorSize && !r.Descriptor);
  small = small || r.Count1 < e.count1 || r.Count2 < e.count2;
  if (small) {
    // All four lengths are rewritten, even those that were large enough: for strings of 3 and 10
    // characters, offers of 8 and 4 become 3 and 10. With alwaysTooSmall an offer of 5 becomes 6,
    // so a caller that keeps retrying never gets there.
    for (int i = 0; i < 4; ++i) {
      const auto need = static_cast<std::uint32_t>(strings[i]->size());
      *lengths[i] = claimedLength ? claimedLength : alwaysTooSmall ? *lengths[i] + 1 : need;
    }
    // Unlike the string lengths, these are only ever raised.
    if (r.DescriptorLength < descriptorSize) r.DescriptorLength = descriptorSize;
    if (r.Count1 < e.count1) r.Count1 = e.count1;
    if (r.Count2 < e.count2) r.Count2 = e.count2;
    SetLastError(app::kAfpBufferTooSmall);
    return FALSE;
  }
  for (int i = 0; i < 4; ++i) {
    *lengths[i] = static_cast<std::uint32_t>(strings[i]->size());
    // The terminator is copied too, so the buffer needs room for the length plus one.
    if (*addresses[i]) {
      std::memcpy(At<wchar_t>(*addresses[i]), strings[i]->c_str(), (strings[i]->size() + 1) * sizeof(wchar_t));
    }
  }
  if (descriptorSize) std::memcpy(At<std::uint8_t>(r.Descriptor), e.descriptor.data(), descriptorSize);
  r.DescriptorLength = descriptorSize;
  r.Count1 = e.count1;
  r.Count2 = e.count2;
  r.Value1 = e.value1;
  r.Flag = e.flag;
  r.Value2 = e.value2;
  return TRUE;
}

BOOL FakeDriver::ModifyEntry(DWORD index, const TAfpEntryRequest& r) {
  // Kept before any check, so the test can look at a refused record as well.
  lastModify = r;
  if (r.TotalSize != app::AfpTotalSize(r)) Violation("modify request with a wrong total size");
  if (DWORD error = CheckRecord(index, r)) {
    SetLastError(error);
    return FALSE;
  }
  const std::uint32_t lengths[4] = {r.Length1, r.Length2, r.Length3, r.Length4};
  const std::uint32_t addresses[4] = {r.String1, r.String2, r.String3, r.String4};
  std::wstring strings[4];
  // All strings are collected before the entry is touched, so a refusal here leaves it unchanged.
  // Unlike in a get request, even an empty string needs a buffer, holding just its zero.
  for (int i = 0; i < 4; ++i) {
    if (!addresses[i]) {
      Violation("modify request without a string buffer");
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const wchar_t* text = At<wchar_t>(addresses[i]);
    if (text[lengths[i]] != 0) Violation("modify request with a string that does not end in a zero");
    strings[i].assign(text, lengths[i]);
  }
  FakeEntry& e = entries[index];
  e.value1 = r.Value1;
  e.string1 = strings[0];
  e.string2 = strings[1];
  e.string3 = strings[2];
  e.string4 = strings[3];
  e.flag = r.Flag;
  e.value2 = r.Value2;
  // Without a descriptor address the range is empty whatever the length says, and the entry's old
  // descriptor is dropped.
  e.descriptor.assign(At<std::uint8_t>(r.Descriptor), At<std::uint8_t>(r.Descriptor) + (r.Descriptor ? r.DescriptorLength : 0));
  e.count1 = r.Count1;
  e.count2 = r.Count2;
  return TRUE;
}

}  // namespace afptest
