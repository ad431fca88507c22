// An in-memory file-protection driver behind the client's device-call table: it keeps entries,
// checks each request's password, code, sizes and buffers as the real driver reads them, and
// answers a get-entry request with $E0050004 and the lengths it needs until the caller's string
// buffers are large enough. Anything a request does against the protocol is noted as a violation.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/FileProtector.h"

namespace afptest {

struct FakeEntry {
  std::uint32_t value1 = 0;
  std::wstring string1, string2, string3, string4;
  std::uint8_t flag = 0;
  std::uint32_t value2 = 0;
  std::vector<std::uint8_t> descriptor;
  std::uint32_t count1 = 0, count2 = 0;
};

inline FakeEntry Entry(std::uint32_t value1, std::wstring string1, std::wstring string2 = L"",
                       std::wstring string3 = L"", std::wstring string4 = L"", std::uint8_t flag = 0,
                       std::uint32_t value2 = 0) {
  FakeEntry e;
  e.value1 = value1;
  e.string1 = std::move(string1);
  e.string2 = std::move(string2);
  e.string3 = std::move(string3);
  e.string4 = std::move(string4);
  e.flag = flag;
  e.value2 = value2;
  return e;
}

// One request as the driver saw it.
struct Request {
  bool unicode;
  DWORD code;
  DWORD index;   // the size argument that carries an entry index (get, modify, delete), else 0
  DWORD answer;  // 0 for success, else the error code set
};

class FakeDriver {
 public:
  // Installs the fake's calls for the clients created while it lives.
  FakeDriver();
  ~FakeDriver();
  FakeDriver(const FakeDriver&) = delete;
  FakeDriver& operator=(const FakeDriver&) = delete;

  // Set up by the test.
  bool present = true;                   // the devices exist
  DWORD version = 0x0A280105;            // GetVersion's answer (Windows XP)
  std::string ansiPassword;              // what the ANSI device accepts
  std::wstring unicodePassword;          // what the Unicode device accepts
  std::vector<FakeEntry> entries;
  // Misbehaviour: answer every get-entry request with $E0050004, asking for one more character
  // each time; or ask for this many characters at once.
  bool alwaysTooSmall = false;
  std::uint32_t claimedLength = 0;

  // Seen by the test.
  std::vector<FakeEntry> committed;
  bool committedOnce = false;
  bool active[2] = {false, false};  // ANSI, Unicode
  std::vector<std::string> opened;  // device names, in the order opened
  std::vector<Request> requests;
  std::vector<std::string> violations;
  int openHandles = 0;
  // The last modify request's record, total size included.
  app::TAfpEntryRequest lastModify{};

  static FakeDriver* current;

 private:
  friend struct FakeCalls;
  BOOL Control(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned);
  BOOL GetEntry(DWORD index, app::TAfpEntryRequest& r);
  BOOL ModifyEntry(DWORD index, const app::TAfpEntryRequest& r);
  // The record's password and the entry index: 0, or the error the driver answers.
  DWORD CheckRecord(DWORD index, const app::TAfpEntryRequest& r) const;
  bool PasswordMatches(bool unicode, const void* in, DWORD inSize) const;
  void Violation(const std::string& what);
};

}  // namespace afptest
