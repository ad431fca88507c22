// TQuibFileProtector: the client of the suite's file-protection driver, which keeps a list of
// protected path patterns, each with the processes allowed to touch matching files; and the
// setup's three operations on that list.
//
// The driver's two passwords are access secrets: they are build settings, never logged, shown or
// put in an exception's text. The device calls go through a replaceable table, so that tests run
// against a driver of their own; no test talks to a real kernel driver.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <functional>
#include <string>

#include "app/AfpProtocol.h"
#include "classlib/Component.h"

namespace app {

// The calls that reach the driver, with the system's signatures and error reporting
// (SetLastError). Production binds the system's own.
struct TAfpDeviceCalls {
  HANDLE(WINAPI* CreateFileA)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  BOOL(WINAPI* DeviceIoControl)(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* CloseHandle)(HANDLE);
  DWORD(WINAPI* GetVersion)();
};
const TAfpDeviceCalls& SystemAfpDeviceCalls();
// Replaces the calls for every client created afterwards; nullptr restores the system's.
void SetAfpDeviceCalls(const TAfpDeviceCalls* Calls);

// Takes GetSecurityDescriptorLength from the loaded advapi32, or a function answering 0 where
// the system has none (the unit's start-up; the first use does it otherwise).
void InitSecurityDescriptorLength();

// Sender, the failed request (3 modify, 4 get, 5 delete, 6 count, 7 activate or deactivate,
// 9 clear at destruction), the Windows error code.
using TOnError = std::function<void(foundation::TObject* Sender, DWORD ErrorType, DWORD ErrorCode)>;
// Declared for the driver's hash notifications; never fired.
using TOnHash = std::function<void(foundation::TObject* Sender, const std::string& szFileName,
                                   const std::string& szProcess, DWORD dwFile)>;

// One protection entry as the driver keeps it. String1 is the protected path pattern, String4 the
// allowed processes separated by ";"; the other fields are the driver's own.
struct TAfpEntry {
  DWORD Value1 = 0;
  std::wstring String1, String2, String3, String4;
  BYTE Flag = 0;
  DWORD Value2 = 0;
};

// The caller's buffers for an entry's security descriptor and its two arrays of 6-byte elements,
// with their sizes (bytes, elements). GetEntryUnicode reports back the sizes the driver gave.
struct TAfpEntryBuffers {
  void* Descriptor = nullptr;
  DWORD DescriptorLength = 0;
  void* Array1 = nullptr;
  DWORD Count1 = 0;
  void* Array2 = nullptr;
  DWORD Count2 = 0;
};

class TQuibFileProtector : public classlib::TComponent {
 public:
  // Opens the ANSI and the Unicode device (the Success flags tell whether each opened), both with
  // the component's default password. A component created for a designer opens nothing.
  explicit TQuibFileProtector(classlib::TComponent* Owner);
  // Clears all entries of each open device whose ClearOnDestroy flag is set, closes the devices
  // and wipes the passwords.
  ~TQuibFileProtector() override;

  bool ClearOnDestroy() const { return ansi_.clearOnDestroy; }
  void SetClearOnDestroy(bool Value) { ansi_.clearOnDestroy = Value; }
  bool ClearOnDestroyUnicode() const { return unicode_.clearOnDestroy; }
  void SetClearOnDestroyUnicode(bool Value) { unicode_.clearOnDestroy = Value; }
  // Entry counts, asked of the driver on each read; 0 when the request fails.
  DWORD NumEntries() { return GetNumEntries(); }
  DWORD NumEntriesUnicode() { return GetNumEntriesUnicode(); }
  bool Success() const { return ansi_.success; }
  bool SuccessUnicode() const { return unicode_.success; }
  bool Active() const { return ansi_.active; }
  void SetActive(bool Value);
  bool ActiveUnicode() const { return unicode_.active; }
  void SetActiveUnicode(bool Value);
  // The passwords are write-only: nothing reads them back out of the component.
  void SetPassword(const std::string& Value);
  void SetPasswordUnicode(const std::wstring& Value);
  // The bytes-returned value of the last modify, delete, activate, deactivate, clear or commit
  // request, or the Windows error code after a get-entry request.
  DWORD Error() const { return error_; }

  TOnError OnError;
  TOnError OnErrorUnicode;
  TOnHash OnHash;

  DWORD GetNumEntries();
  DWORD GetNumEntriesUnicode();
  // Entry count on the Unicode device; Count := the driver's answer (0 on failure).
  bool GetEntryCountUnicode(DWORD& Count);
  // Reads entry Index into Entry, growing the strings to the lengths the driver asks for. The
  // driver never learns of more room than the caller's buffers have: a descriptor or array that
  // does not fit ends the read with false, Buffers then holding the sizes needed. At most
  // kMaxEntryReads requests; a string longer than kMaxStringLength characters is refused.
  bool GetEntryUnicode(DWORD Index, TAfpEntry& Entry, TAfpEntryBuffers& Buffers);
  bool ModifyEntryUnicode(DWORD Index, const TAfpEntry& Entry, const TAfpEntryBuffers& Buffers);
  bool DeleteEntryUnicode(DWORD Index);
  // Makes the driver keep the changes; the outcome only, the Success flags stay.
  bool CommitUnicode();

  static constexpr int kMaxEntryReads = 8;
  static constexpr DWORD kMaxStringLength = 32767;

 private:
  struct Device {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool success = false;
    bool active = false;
    bool clearOnDestroy = false;
    DWORD lastError = 0;
  };
  // Sends one request; a device that did not open fails with ERROR_INVALID_HANDLE.
  bool Send(Device& device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned);
  bool SendWithPassword(Device& device, DWORD code, DWORD outSize, DWORD& returned);
  void Fail(Device& device, DWORD errorType);
  void SetDeviceActive(Device& device, bool value);
  DWORD CountEntries(Device& device);
  void Close(Device& device, DWORD clearErrorType);

  const TAfpDeviceCalls& calls_;
  Device ansi_, unicode_;
  std::string password_;
  std::wstring passwordUnicode_;
  TAfpEntryRequest record_{};  // the Unicode interface's request record
  DWORD error_ = 0;
};

// The setup's operations, each with a client of its own and the setup's protection password.
// Every entry is read and deleted, then the driver commits; false only when an exception ended it.
bool RemoveAllProtectionEntries();
// Adds the running program's file name to the allowed processes of the entry protecting the
// suite's per-user data file ("*\" + AppDataSubPath + "BioUser.ud5", compared exactly).
void AllowSetupAccessToUserData();
// Takes that name out of the list again.
void RevokeSetupAccessToUserData();

}  // namespace app
#endif
