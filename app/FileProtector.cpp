/*
 * Sends requests to a file-protection driver through an ANSI and a Unicode device, and edits the
 * driver's entries for the setup. The constructor opens both devices; after that each request
 * passes through Send, which notes the device's last error, while its callers decide whether to
 * record success and call the error handler. Entry reads and writes share one request record,
 * filled with addresses of local buffers and cleared of the string addresses before returning, so
 * two such calls on a client must not overlap. The free functions at the end use short-lived
 * clients with the setup's password.
 */
#include "app/FileProtector.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/ProductConstants.h"
#include "app/ProgramPath.h"
#include "app/ProtectorPasswords.h"
#include "foundation/FileLib.h"

namespace app {

static_assert(sizeof(void*) == 4, "the driver's request record holds 32-bit addresses");

namespace {

DWORD WINAPI SystemGetVersion() {
  // GetVersion is deprecated for its lies about newer systems; only the family and the major
  // version up to 5 matter here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return ::GetVersion();
#pragma GCC diagnostic pop
}

const TAfpDeviceCalls kSystemCalls = {::CreateFileA, ::DeviceIoControl, ::CloseHandle, SystemGetVersion};
const TAfpDeviceCalls* g_calls = &kSystemCalls;

using SDLengthFn = DWORD(WINAPI*)(PSECURITY_DESCRIPTOR);

DWORD WINAPI NoSecurityDescriptorLength(PSECURITY_DESCRIPTOR) { return 0; }

// Resolved once and kept. GetModuleHandleA finds advapi32.dll only if it is already loaded;
// otherwise the substitute stays in use and descriptors are sent with length 0.
SDLengthFn SecurityDescriptorLength() {
  static const SDLengthFn fn = [] {
    HMODULE advapi = GetModuleHandleA("advapi32.dll");
    auto found = advapi ? reinterpret_cast<SDLengthFn>(
                              reinterpret_cast<void*>(GetProcAddress(advapi, "GetSecurityDescriptorLength")))
                        : nullptr;
    return found ? found : NoSecurityDescriptorLength;
  }();
  return fn;
}

// The cast loses nothing, because the assertion above admits only builds with 32-bit pointers.
// Null becomes 0.
std::uint32_t Address(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// Overwrites a secret before its memory is released.
template <class String>
void Wipe(String& secret) {
  // SecureZeroMemory is not optimised away, as a plain fill before a release could be. It counts
  // bytes, hence the element size, and has to run before clear() sets the size to 0.
  if (!secret.empty()) SecureZeroMemory(secret.data(), secret.size() * sizeof(secret[0]));
  secret.clear();
}

// The zero-terminated copies of an entry's four strings while a request uses them.
struct EntryStrings {
  // The record holds only addresses into these buffers, so this object has to live until the
  // request has returned.
  std::array<std::vector<wchar_t>, 4> buffers;
  void Put(TAfpEntryRequest& r, const std::array<const std::wstring*, 4>& strings) {
    std::uint32_t* lengths[4] = {&r.Length1, &r.Length2, &r.Length3, &r.Length4};
    std::uint32_t* addresses[4] = {&r.String1, &r.String2, &r.String3, &r.String4};
    for (std::size_t i = 0; i < 4; ++i) {
      buffers[i].assign(strings[i]->begin(), strings[i]->end());
      // The length leaves out the terminator: "abc" gives length 3 and a buffer of 4. An empty
      // string still gets an address, that of its lone zero.
      buffers[i].push_back(L'\0');
      *lengths[i] = static_cast<std::uint32_t>(strings[i]->size());
      *addresses[i] = Address(buffers[i].data());
    }
  }
};

// The record outlives the buffers of a call, so their addresses must not stay in it.
void ClearStrings(TAfpEntryRequest& r) {
  r.Length1 = r.Length2 = r.Length3 = r.Length4 = 0;
  r.String1 = r.String2 = r.String3 = r.String4 = 0;
}

}  // namespace

const TAfpDeviceCalls& SystemAfpDeviceCalls() { return kSystemCalls; }

// A client takes its calls when it is constructed; replacing them later doesn't redirect it.
void SetAfpDeviceCalls(const TAfpDeviceCalls* Calls) { g_calls = Calls ? Calls : &kSystemCalls; }

// Does the lookup now instead of at the first ModifyEntryUnicode with a descriptor.
void InitSecurityDescriptorLength() { SecurityDescriptorLength(); }

// ---- TQuibFileProtector ----

TQuibFileProtector::TQuibFileProtector(classlib::TComponent* Owner) : TComponent(Owner), calls_(*g_calls) {
  // In a form designer no password is set and no device is opened.
  if (Owner && Owner->Designing()) return;
  SetPassword(kProtectorDefaultPassword);
  SetPasswordUnicode(foundation::AnsiToWide(kProtectorDefaultPassword));
  const TAfpDevices devices = AfpDevicesFor(calls_.GetVersion());
  ansi_.handle = calls_.CreateFileA(devices.Ansi, devices.Access, 0, nullptr, OPEN_EXISTING, devices.Flags, nullptr);
  unicode_.handle = calls_.CreateFileA(devices.Unicode, devices.Access, 0, nullptr, OPEN_EXISTING, devices.Flags, nullptr);
  // Either device may fail to open by itself. Nothing is thrown or reported here; later requests
  // on it fail in Send.
  ansi_.success = ansi_.handle != INVALID_HANDLE_VALUE;
  unicode_.success = unicode_.handle != INVALID_HANDLE_VALUE;
}

TQuibFileProtector::~TQuibFileProtector() {
  // Closing comes before wiping, because Close may still have to send the password.
  Close(ansi_, 9);
  Close(unicode_, 9);
  Wipe(password_);
  Wipe(passwordUnicode_);
  record_ = TAfpEntryRequest{};
}

void TQuibFileProtector::Close(Device& device, DWORD clearErrorType) {
  if (device.handle == INVALID_HANDLE_VALUE) return;
  // The clear request needs the open handle, so it goes first; if it fails, that is reported and
  // the handle is closed all the same. Marking the handle invalid makes a second Close do nothing.
  if (device.clearOnDestroy) {
    DWORD returned = 0;
    if (!SendWithPassword(device, kAfpClearAll, 0, returned)) Fail(device, clearErrorType);
    error_ = returned;
  }
  calls_.CloseHandle(device.handle);
  device.handle = INVALID_HANDLE_VALUE;
}

bool TQuibFileProtector::Send(Device& device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                              DWORD& returned) {
  // Callers read this value as the driver's answer, such as the entry count, so it must be 0 when
  // no call is made.
  returned = 0;
  if (device.handle == INVALID_HANDLE_VALUE) {
    device.lastError = ERROR_INVALID_HANDLE;
    return false;
  }
  const bool ok = calls_.DeviceIoControl(device.handle, code, in, inSize, out, outSize, &returned, nullptr) != FALSE;
  // Read straight after the call, before another system call can change it.
  device.lastError = ok ? ERROR_SUCCESS : GetLastError();
  return ok;
}

// The password goes in the input buffer; its size is its length in characters, on both devices.
bool TQuibFileProtector::SendWithPassword(Device& device, DWORD code, DWORD outSize, DWORD& returned) {
  // outSize comes without an output buffer and can carry a plain number: DeleteEntryUnicode passes
  // the entry's index in it.
  if (&device == &unicode_)
    return Send(device, code, passwordUnicode_.data(), static_cast<DWORD>(passwordUnicode_.size()), nullptr,
                outSize, returned);
  return Send(device, code, password_.data(), static_cast<DWORD>(password_.size()), nullptr, outSize, returned);
}

void TQuibFileProtector::Fail(Device& device, DWORD errorType) {
  // The device is recognised by its address, so callers must pass the member itself and not a
  // copy.
  const TOnError& handler = &device == &unicode_ ? OnErrorUnicode : OnError;
  if (handler) handler(this, errorType, device.lastError);
}

void TQuibFileProtector::SetPassword(const std::string& Value) {
  Wipe(password_);
  password_ = Value;
}

void TQuibFileProtector::SetPasswordUnicode(const std::wstring& Value) {
  Wipe(passwordUnicode_);
  passwordUnicode_ = Value;
  record_.PasswordLength = static_cast<std::uint32_t>(passwordUnicode_.size());
  // The record points into the member's own characters, so the address and length have to be
  // renewed with each change of the password.
  record_.Password = Address(passwordUnicode_.c_str());
}

DWORD TQuibFileProtector::CountEntries(Device& device) {
  DWORD returned = 0;
  device.success = SendWithPassword(device, kAfpEntryCount, 0, returned);
  if (!device.success) {
    Fail(device, 6);
    return 0;
  }
  // The count arrives as the returned size, without an output buffer. A result of 0 can also mean
  // failure; device.success tells the two apart.
  return returned;
}

DWORD TQuibFileProtector::GetNumEntries() { return CountEntries(ansi_); }

DWORD TQuibFileProtector::GetNumEntriesUnicode() { return CountEntries(unicode_); }

bool TQuibFileProtector::GetEntryCountUnicode(DWORD& Count) {
  Count = CountEntries(unicode_);
  return unicode_.success;
}

void TQuibFileProtector::SetDeviceActive(Device& device, bool value) {
  if (value != device.active) {
    DWORD returned = 0;
    device.success = SendWithPassword(device, value ? kAfpActivate : kAfpDeactivate, 0, returned);
    error_ = returned;
    // The flag changes only on success, so a failed switch can be tried again.
    if (device.success) device.active = value;
  }
  // Also reached when no request was sent; success then still tells of an earlier request or of
  // the opening.
  if (!device.success) Fail(device, 7);
}

void TQuibFileProtector::SetActive(bool Value) { SetDeviceActive(ansi_, Value); }

void TQuibFileProtector::SetActiveUnicode(bool Value) { SetDeviceActive(unicode_, Value); }

// Reads in rounds. The first offers no room for strings; if the driver answers kAfpBufferTooSmall,
// the record holds the lengths needed and the next round allocates them. A string of 20 characters
// gets room 0 and address 0 at first, then room 20 in a buffer of 21.
bool TQuibFileProtector::GetEntryUnicode(DWORD Index, TAfpEntry& Entry, TAfpEntryBuffers& Buffers) {
  try {
    TAfpEntryRequest& r = record_;
    ClearStrings(r);
    std::array<std::wstring*, 4> strings = {&Entry.String1, &Entry.String2, &Entry.String3, &Entry.String4};
    std::uint32_t* lengths[4] = {&r.Length1, &r.Length2, &r.Length3, &r.Length4};
    std::uint32_t* addresses[4] = {&r.String1, &r.String2, &r.String3, &r.String4};
    std::array<std::vector<wchar_t>, 4> buffers;
    std::array<std::uint32_t, 4> room{};
    for (int round = 0; round < kMaxEntryReads; ++round) {
      for (std::size_t i = 0; i < 4; ++i) {
        room[i] = *lengths[i];
        buffers[i].assign(room[i] + 1, L'\0');
        *addresses[i] = room[i] ? Address(buffers[i].data()) : 0;
      }
      // The caller's buffers as they are, every time: the driver writes into them by these sizes.
      r.Descriptor = Address(Buffers.Descriptor);
      r.DescriptorLength = Buffers.Descriptor ? Buffers.DescriptorLength : 0;
      r.Array1 = Address(Buffers.Array1);
      r.Count1 = Buffers.Array1 ? Buffers.Count1 : 0;
      r.Array2 = Address(Buffers.Array2);
      r.Count2 = Buffers.Array2 ? Buffers.Count2 : 0;
      DWORD returned = 0;
      // The index travels as the size of an absent input buffer.
      unicode_.success = Send(unicode_, kAfpGetEntry, nullptr, Index, &r, kAfpRecordSize, returned);
      error_ = unicode_.lastError;
      // Has to be compared before the caller's sizes are overwritten below. Only string buffers
      // grow between rounds, so a descriptor or array that doesn't fit ends the loop, and the
      // caller finds the reported sizes in Buffers.
      const bool fits = r.DescriptorLength <= Buffers.DescriptorLength && r.Count1 <= Buffers.Count1 &&
                        r.Count2 <= Buffers.Count2;
      Buffers.DescriptorLength = r.DescriptorLength;
      Buffers.Count1 = r.Count1;
      Buffers.Count2 = r.Count2;
      if (unicode_.success) {
        for (std::size_t i = 0; i < 4; ++i) {
          // The length reported may exceed what was allocated; no more than room is copied.
          const std::uint32_t length = *lengths[i] < room[i] ? *lengths[i] : room[i];
          strings[i]->assign(buffers[i].data(), length);
        }
        Entry.Value1 = r.Value1;
        Entry.Flag = r.Flag;
        Entry.Value2 = r.Value2;
        ClearStrings(r);
        return true;
      }
      if (error_ != kAfpBufferTooSmall || !fits) break;
      bool bounded = true;
      // Checked before the next round, which would allocate by these lengths.
      for (std::uint32_t* length : lengths) bounded = bounded && *length <= kMaxStringLength;
      if (!bounded) break;
    }
    Fail(unicode_, 4);
  } catch (...) {
  }
  ClearStrings(record_);
  // Only the strings are emptied; the entry's numbers keep the values they had before the call.
  for (std::wstring* s : {&Entry.String1, &Entry.String2, &Entry.String3, &Entry.String4}) s->clear();
  return false;
}

bool TQuibFileProtector::ModifyEntryUnicode(DWORD Index, const TAfpEntry& Entry, const TAfpEntryBuffers& Buffers) {
  bool ok = false;
  try {
    TAfpEntryRequest& r = record_;
    // Declared inside the try block but ahead of Send, so the copies last through the request.
    EntryStrings copies;
    r.Value1 = Entry.Value1;
    copies.Put(r, {&Entry.String1, &Entry.String2, &Entry.String3, &Entry.String4});
    r.Flag = Entry.Flag;
    r.Value2 = Entry.Value2;
    r.Descriptor = Address(Buffers.Descriptor);
    // Measured from the descriptor itself; Buffers.DescriptorLength is not used here.
    r.DescriptorLength = Buffers.Descriptor ? SecurityDescriptorLength()(Buffers.Descriptor) : 0;
    r.Count1 = Buffers.Count1;
    r.Count2 = Buffers.Count2;
    r.Array1 = Address(Buffers.Array1);
    r.Array2 = Address(Buffers.Array2);
    // Comes after all lengths and counts are set, PasswordLength having been set with the
    // password. Strings of 10, 0, 1 and 5 characters and a password of 8, with nothing else, give
    // (24 + 5) x 2 + 96 = 154.
    r.TotalSize = AfpTotalSize(r);
    DWORD returned = 0;
    // The index travels as the size of an absent output buffer.
    ok = Send(unicode_, kAfpModifyEntry, &r, kAfpRecordSize, nullptr, Index, returned);
    // Holds the returned size here, whereas GetEntryUnicode stores the system's error code in the
    // same field.
    error_ = returned;
    unicode_.success = ok;
    if (!ok) Fail(unicode_, 3);
  } catch (...) {
    ok = false;
  }
  ClearStrings(record_);
  return ok;
}

bool TQuibFileProtector::DeleteEntryUnicode(DWORD Index) {
  DWORD returned = 0;
  unicode_.success = SendWithPassword(unicode_, kAfpDeleteEntry, Index, returned);
  error_ = returned;
  if (!unicode_.success) Fail(unicode_, 5);
  return unicode_.success;
}

bool TQuibFileProtector::CommitUnicode() {
  DWORD returned = 0;
  // Sends no password, and a failure shows only in the result and lastError: no handler is called
  // and unicode_.success stays as it was.
  const bool ok = Send(unicode_, kAfpCommit, nullptr, 0, nullptr, 0, returned);
  error_ = returned;
  return ok;
}

// ---- The setup's operations ----

namespace {

std::unique_ptr<TQuibFileProtector> SetupClient() {
  // Without an owner the client belongs to the unique_ptr alone. Only the Unicode password is
  // replaced, as the setup's operations use only that device.
  auto client = std::make_unique<TQuibFileProtector>(nullptr);
  client->SetPasswordUnicode(kSetupProtectionPassword);
  return client;
}

// Rewrites the allowed-process list of the user-data entry with Edit.
void EditUserDataEntry(std::wstring (*edit)(std::wstring_view list, std::wstring_view name)) {
  auto client = SetupClient();
  DWORD count = 0;
  // If this fails the count is 0 and the loop below is skipped.
  client->GetEntryCountUnicode(count);
  const std::wstring program = foundation::AnsiToWide(ProgramFileName());
  const std::wstring pattern = L"*\\" + foundation::AnsiToWide(AppDataSubPath()) + L"BioUser.ud5";
  for (DWORD index = 0; index < count; ++index) {
    TAfpEntry entry;
    TAfpEntryBuffers none;
    client->GetEntryUnicode(index, entry, none);  // a failed read empties the strings: no match
    // The match is exact, case included, and the loop goes on after it, so several entries with
    // this pattern are all edited.
    if (entry.String1 != pattern) continue;
    // Value1, Value2 and the edited list carry over from the entry read; String2 goes back empty,
    // and String3 and Flag get fixed values whatever they were.
    TAfpEntry changed;
    changed.Value1 = entry.Value1;
    changed.String1 = pattern;
    changed.String3 = L"*";
    changed.String4 = edit(entry.String4, program);
    changed.Flag = 1;
    changed.Value2 = entry.Value2;
    client->ModifyEntryUnicode(index, changed, TAfpEntryBuffers{});
  }
}

}  // namespace

// True means that nothing was thrown, not that the entries are gone: failed counts, deletions and
// commits don't change the result.
bool RemoveAllProtectionEntries() {
  try {
    auto client = SetupClient();
    DWORD count = 0;
    client->GetEntryCountUnicode(count);
    // Each deletion moves the remaining entries down: entry 0 is always the next one.
    for (DWORD i = 0; i < count; ++i) {
      TAfpEntry entry;
      TAfpEntryBuffers none;
      if (client->GetEntryUnicode(0, entry, none)) client->DeleteEntryUnicode(0);
    }
    client->CommitUnicode();
    return true;
  } catch (...) {
    return false;
  }
}

// Adds the name even if it is already listed, and revoking removes one occurrence, so each call
// needs its own revocation. Exceptions reach the caller from both functions.
void AllowSetupAccessToUserData() { EditUserDataEntry(AddAllowedProcess); }

void RevokeSetupAccessToUserData() { EditUserDataEntry(RemoveAllowedProcess); }

}  // namespace app
