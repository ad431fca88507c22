// The file-protection client against the in-memory driver (tests/app/AfpDriverFake.h), which
// checks every request's code, sizes, buffers and password; and against the system, where the
// driver's devices do not exist.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/FileProtector.h"
#include "app/ProductConstants.h"
#include "app/ProtectorPasswords.h"
#include "foundation/DebugLib.h"
#include "foundation/FileLib.h"
#include "tests/app/AfpDriverFake.h"
#include "tests/support/TestFiles.h"

namespace {

using afptest::FakeDriver;
using afptest::Entry;
using afptest::FakeEntry;

struct ErrorEvent {
  bool unicode;
  DWORD type, code;
  bool operator==(const ErrorEvent&) const = default;
};

// The running test program's name without its folder. If the path held no backslash, rfind would
// give npos, npos + 1 wraps to 0, and the whole string is returned.
std::wstring ProgramFileName() {
  wchar_t path[MAX_PATH];
  const std::wstring program(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
  return program.substr(program.rfind(L'\\') + 1);
}

// The client of the setup's operations and its driver: the setup's password on the Unicode device.
class FileProtectorTest : public ::testing::Test {
 protected:
  // The two devices expect different passwords. A client from Client() holds the default one, so
  // it gets through on the ANSI device and is refused on the Unicode one unless the test calls
  // AcceptDefaultPassword.
  void SetUp() override {
    app::LoadProductConstants();
    driver.ansiPassword = app::kProtectorDefaultPassword;
    driver.unicodePassword = app::kSetupProtectionPassword;
  }
  // Runs after the test body's locals are gone, so a device that a client left open shows here.
  // Violations the fake noted fail the test even where its body checks nothing about the requests.
  void TearDown() override {
    app::FreeProductConstants();
    EXPECT_EQ(driver.violations, std::vector<std::string>{});
    EXPECT_EQ(driver.openHandles, 0);
  }
  // The handlers keep the address of the vector, not a copy, so it must stay alive for as long as
  // the client can report, which includes its destructor when a clear on destroy is refused.
  std::unique_ptr<app::TQuibFileProtector> Client(std::vector<ErrorEvent>* errors = nullptr) {
    auto client = std::make_unique<app::TQuibFileProtector>(nullptr);
    if (errors) {
      client->OnError = [errors](foundation::TObject*, DWORD type, DWORD code) { errors->push_back({false, type, code}); };
      client->OnErrorUnicode = [errors](foundation::TObject*, DWORD type, DWORD code) {
        errors->push_back({true, type, code});
      };
    }
    return client;
  }
  // (code, index, answer) of every request, in order.
  std::vector<std::tuple<DWORD, DWORD, DWORD>> Requests() const {
    std::vector<std::tuple<DWORD, DWORD, DWORD>> out;
    for (const afptest::Request& r : driver.requests) out.emplace_back(r.code, r.index, r.answer);
    return out;
  }
  // For tests of the component itself: its clients keep the default password on both devices.
  void AcceptDefaultPassword() { driver.unicodePassword = foundation::AnsiToWide(app::kProtectorDefaultPassword); }
  static std::wstring DataFilePattern() {
    return L"*\\" + foundation::AnsiToWide(app::AppDataSubPath()) + L"BioUser.ud5";
  }
  // While it lives, this object answers for the driver's devices, also for clients that the app
  // functions create themselves. That is why a test can call those functions and then look at the
  // entries here.
  FakeDriver driver;
};

TEST_F(FileProtectorTest, OpensBothDevicesByTheSystemsNamesAndSendsNothing) {
  for (DWORD version : {0xC0000A04u, 0x05650004u, 0x0A280105u}) {
    driver.version = version;
    driver.opened.clear();
    const app::TAfpDevices expected = app::AfpDevicesFor(version);
    auto client = Client();
    EXPECT_EQ(driver.opened, (std::vector<std::string>{expected.Ansi, expected.Unicode}));
    EXPECT_TRUE(client->Success());
    EXPECT_TRUE(client->SuccessUnicode());
    EXPECT_FALSE(client->Active());
    EXPECT_FALSE(client->ClearOnDestroy());
  }
  EXPECT_TRUE(driver.requests.empty());
}

// The setup's two user-data operations, each over the process lists a data file's entry can have, with an
// entry of another pattern and one whose pattern differs only in letter case beside the data file's entry.
TEST_F(FileProtectorTest, AllowAndRevokeEditOnlyTheDataFileEntrysProcessList) {
  const std::wstring program = ProgramFileName();
  const std::wstring pattern = DataFilePattern();
  std::wstring lowerPattern = pattern;
  for (wchar_t& c : lowerPattern) c = static_cast<wchar_t>(towlower(c));
  ASSERT_NE(lowerPattern, pattern);
  // No name, one name and two names, because the separator depends on it: an empty list becomes
  // the program's name alone, with no leading semicolon, while a filled one gets a semicolon and
  // then the name.
  for (const std::wstring& list : {std::wstring(), std::wstring(L"FPLaunch.exe"), std::wstring(L"FPLaunch.exe;PwdBank.exe")}) {
    SCOPED_TRACE(std::string(list.begin(), list.end()));
    const FakeEntry other = Entry(1, L"C:\\Secret\\*", L"s2", L"s3", list, 0, 2);
    const FakeEntry lower = Entry(3, lowerPattern, L"s2", L"s3", list, 0, 4);
    const FakeEntry data = Entry(7, pattern, L"two", L"three", list, 0, 9);
    // The data file's entry stands in the middle, at index 1, so an operation that took the first
    // or the last entry, or ignored letter case, would be noticed.
    driver.entries = {other, data, lower};
    driver.requests.clear();

    app::AllowSetupAccessToUserData();
    const std::wstring allowed = list.empty() ? program : list + L";" + program;
    ASSERT_EQ(driver.entries.size(), 3u);
    EXPECT_EQ(driver.entries[1].string4, allowed);
    EXPECT_EQ(driver.entries[1].string1, pattern);
    // The edit rewrites the entry rather than just its list: "two" becomes empty, "three" becomes
    // "*", and the flag goes from 0 to 1. The pattern and the values 7 and 9 are carried over.
    EXPECT_EQ(driver.entries[1].string2, L"");
    EXPECT_EQ(driver.entries[1].string3, L"*");
    EXPECT_EQ(driver.entries[1].flag, 1);
    EXPECT_EQ(driver.entries[1].value1, 7u);
    EXPECT_EQ(driver.entries[1].value2, 9u);
    EXPECT_EQ(driver.entries[1].descriptor.size(), 0u);
    EXPECT_EQ(driver.entries[1].count1 + driver.entries[1].count2, 0u);
    EXPECT_EQ(driver.entries[0].string4, list);
    EXPECT_EQ(driver.entries[2].string4, list);
    EXPECT_EQ(driver.lastModify.TotalSize, app::AfpTotalSize(driver.lastModify));
    // One modify, of index 1; nothing committed.
    int modifies = 0;
    for (const auto& [code, index, answer] : Requests()) {
      if (code != app::kAfpModifyEntry) continue;
      ++modifies;
      EXPECT_EQ(index, 1u);
      EXPECT_EQ(answer, 0u);
    }
    EXPECT_EQ(modifies, 1);
    EXPECT_FALSE(driver.committedOnce);

    // Must undo the extension exactly: the program's name goes together with the semicolon before
    // it, and a list that held nothing but this name becomes empty again.
    app::RevokeSetupAccessToUserData();
    EXPECT_EQ(driver.entries[1].string4, list);
    EXPECT_EQ(driver.entries[2].string4, list);
  }
}

TEST_F(FileProtectorTest, RemoveAllReadsAndDeletesEntryZeroForEachEntryThenCommits) {
  driver.entries = {Entry(1, L"A", L"", L"*", L"a.exe"), Entry(2, L"B"), Entry(3, L"C", L"x", L"y", L"z")};
  EXPECT_TRUE(app::RemoveAllProtectionEntries());
  const DWORD tooSmall = app::kAfpBufferTooSmall;
  using R = std::tuple<DWORD, DWORD, DWORD>;
  // Each round works on index 0, since a deletion moves the next entry down; a rising index would
  // skip entries. A read takes two requests, one refused as too small and one with enough room.
  // Three entries therefore make 1 + 3 * 3 + 1 = 11 requests.
  const std::vector<R> expected = {
      R{app::kAfpEntryCount, 0, 0},
      R{app::kAfpGetEntry, 0, tooSmall}, R{app::kAfpGetEntry, 0, 0}, R{app::kAfpDeleteEntry, 0, 0},
      R{app::kAfpGetEntry, 0, tooSmall}, R{app::kAfpGetEntry, 0, 0}, R{app::kAfpDeleteEntry, 0, 0},
      R{app::kAfpGetEntry, 0, tooSmall}, R{app::kAfpGetEntry, 0, 0}, R{app::kAfpDeleteEntry, 0, 0},
      R{app::kAfpCommit, 0, 0},
  };
  EXPECT_EQ(Requests(), expected);
  for (const afptest::Request& r : driver.requests) EXPECT_TRUE(r.unicode);
  EXPECT_TRUE(driver.entries.empty());
  EXPECT_TRUE(driver.committedOnce);
  EXPECT_TRUE(driver.committed.empty());
}

TEST_F(FileProtectorTest, WithoutDevicesTheOperationsSendNothing) {
  // Has to be set before a client exists, because the devices are opened in its constructor.
  driver.present = false;
  driver.entries = {Entry(7, DataFilePattern(), L"", L"*", L"a.exe")};
  std::vector<ErrorEvent> errors;
  auto client = Client(&errors);
  EXPECT_FALSE(client->Success());
  EXPECT_FALSE(client->SuccessUnicode());
  EXPECT_EQ(client->NumEntries(), 0u);
  EXPECT_EQ(client->NumEntriesUnicode(), 0u);
  EXPECT_EQ(errors, (std::vector<ErrorEvent>{{false, 6, ERROR_INVALID_HANDLE}, {true, 6, ERROR_INVALID_HANDLE}}));
  client.reset();
  // With no device the count is 0, so there is nothing to remove, and that counts as success.
  EXPECT_TRUE(app::RemoveAllProtectionEntries());
  app::AllowSetupAccessToUserData();
  app::RevokeSetupAccessToUserData();
  EXPECT_TRUE(driver.requests.empty());
  EXPECT_EQ(driver.entries[0].string4, L"a.exe");
}

TEST_F(FileProtectorTest, SettingActiveToItsOwnValueSendsNothing) {
  std::vector<ErrorEvent> errors;
  AcceptDefaultPassword();
  auto client = Client(&errors);
  client->SetActive(false);
  client->SetActiveUnicode(false);
  EXPECT_TRUE(driver.requests.empty());
  client->SetActiveUnicode(true);
  client->SetActiveUnicode(true);
  client->SetActive(true);
  client->SetActive(false);
  using R = std::tuple<DWORD, DWORD, DWORD>;
  // Six calls make three requests, as the other three ask for the state already set. The tuples do
  // not name the device, so the state checks below tell that the Unicode device stayed active and
  // the ANSI one did not.
  EXPECT_EQ(Requests(), (std::vector<R>{R{app::kAfpActivate, 0, 0}, R{app::kAfpActivate, 0, 0},
                                        R{app::kAfpDeactivate, 0, 0}}));
  EXPECT_TRUE(client->ActiveUnicode());
  EXPECT_FALSE(client->Active());
  EXPECT_TRUE(driver.active[1]);
  EXPECT_TRUE(errors.empty());

  // A refused request leaves Active as it was and tells why; so does a later call that sends
  // nothing while the last request stands failed.
  client->SetPassword("wrong");
  client->SetActive(true);
  EXPECT_FALSE(client->Active());
  EXPECT_FALSE(client->Success());
  client->SetActive(false);
  EXPECT_EQ(errors, (std::vector<ErrorEvent>{{false, 7, ERROR_ACCESS_DENIED}, {false, 7, ERROR_ACCESS_DENIED}}));
}

// $E0050004: the strings grow to the lengths the driver asks for, within bounds.
TEST_F(FileProtectorTest, GetEntryGrowsItsStringsToTheDriversLengthsWithinBounds) {
  const std::wstring longText(300, L'p');
  AcceptDefaultPassword();
  driver.entries = {Entry(5, longText, L"", L"*", L"a.exe;b.exe", 1, 6)};
  auto client = Client();
  app::TAfpEntry entry;
  app::TAfpEntryBuffers none;
  ASSERT_TRUE(client->GetEntryUnicode(0, entry, none));
  EXPECT_EQ(entry.String1, longText);
  EXPECT_EQ(entry.String3, L"*");
  EXPECT_EQ(entry.String4, L"a.exe;b.exe");
  EXPECT_EQ(entry.Value1, 5u);
  EXPECT_EQ(entry.Flag, 1);
  EXPECT_EQ(entry.Value2, 6u);
  // The too-small answer to the first request gives the lengths, and the second request has the
  // room. A refusal made good in this way does not count as a failure, so no error is left.
  EXPECT_EQ(client->Error(), 0u);
  EXPECT_EQ(driver.requests.size(), 2u);

  std::vector<ErrorEvent> errors;
  client = Client(&errors);
  // One way for the driver to keep refusing, with the number of requests after which the client
  // must give up. A length past the bound ends the read at once; one exactly at the bound is
  // granted and asked for again until kMaxEntryReads is reached.
  struct Misbehaviour {
    const char* what;
    bool alwaysTooSmall;
    std::uint32_t claimedLength;
    std::size_t requests;
  } cases[] = {
      {"asks for more every time", true, 0, app::TQuibFileProtector::kMaxEntryReads},
      {"asks for a length past the bound", false, 0x40000000, 1},
      {"asks for the longest string allowed, then again", false, app::TQuibFileProtector::kMaxStringLength,
       app::TQuibFileProtector::kMaxEntryReads},
  };
  for (const Misbehaviour& c : cases) {
    SCOPED_TRACE(c.what);
    driver.alwaysTooSmall = c.alwaysTooSmall;
    driver.claimedLength = c.claimedLength;
    driver.requests.clear();
    errors.clear();
    // An old value, so that the check below sees a failed read empty the string instead of leaving
    // stale text behind.
    entry.String1 = L"old";
    EXPECT_FALSE(client->GetEntryUnicode(0, entry, none));
    EXPECT_EQ(driver.requests.size(), c.requests);
    EXPECT_EQ(entry.String1, L"");
    EXPECT_EQ(client->Error(), app::kAfpBufferTooSmall);
    EXPECT_FALSE(client->SuccessUnicode());
    EXPECT_EQ(errors, (std::vector<ErrorEvent>{{true, 4, app::kAfpBufferTooSmall}}));
  }
}

// The driver never learns of more room than the caller's descriptor and arrays have.
TEST_F(FileProtectorTest, ADescriptorLargerThanTheCallersBufferEndsTheRead) {
  FakeEntry e = Entry(5, L"A");
  e.descriptor.assign(20, 0xAB);
  e.count1 = 2;
  driver.entries = {e};
  AcceptDefaultPassword();
  auto client = Client();
  app::TAfpEntry entry;
  std::vector<std::uint8_t> small(8, 0), large(64, 0), array1(2 * 6, 0);
  // The caller owns these buffers, so unlike the strings they cannot be grown: the read ends after
  // one request and hands back the size needed, here 20 bytes where 8 were offered. An array
  // element takes 6 bytes, so array1 holds two.
  app::TAfpEntryBuffers buffers{small.data(), 8, array1.data(), 2, nullptr, 0};
  EXPECT_FALSE(client->GetEntryUnicode(0, entry, buffers));
  EXPECT_EQ(buffers.DescriptorLength, 20u);
  EXPECT_EQ(driver.requests.size(), 1u);
  EXPECT_EQ(small, std::vector<std::uint8_t>(8, 0));

  buffers = {large.data(), 64, array1.data(), 1, nullptr, 0};
  EXPECT_FALSE(client->GetEntryUnicode(0, entry, buffers));
  EXPECT_EQ(buffers.Count1, 2u);

  buffers = {large.data(), 64, array1.data(), 2, nullptr, 0};
  ASSERT_TRUE(client->GetEntryUnicode(0, entry, buffers));
  EXPECT_EQ(buffers.DescriptorLength, 20u);
  EXPECT_EQ(std::vector<std::uint8_t>(large.begin(), large.begin() + 20), e.descriptor);
  EXPECT_EQ(large[20], 0);
}

TEST_F(FileProtectorTest, ModifyTakesTheDescriptorsLengthFromTheSystemAndCountsItInTheTotal) {
  driver.entries = {Entry(5, L"A")};
  AcceptDefaultPassword();
  SECURITY_DESCRIPTOR sd;
  ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
  std::uint8_t arrays[5 * 6] = {};
  auto client = Client();
  const app::TAfpEntry entry{11, L"C:\\Data\\*", L"two", L"*", L"x.exe", 3, 12};
  // The descriptor's length is passed as 0, so the client has to find it. Both arrays share one
  // block: the first takes 2 * 6 = 12 bytes, so the second starts at arrays + 12 and its three
  // elements fill the remaining 18.
  ASSERT_TRUE(client->ModifyEntryUnicode(0, entry, app::TAfpEntryBuffers{&sd, 0, arrays, 2, arrays + 12, 3}));
  const app::TAfpEntryRequest& r = driver.lastModify;
  EXPECT_EQ(r.DescriptorLength, GetSecurityDescriptorLength(&sd));
  EXPECT_GT(r.DescriptorLength, 0u);
  // Five strings at two bytes a character, each with a terminator, then 96 fixed bytes, the
  // descriptor and five array elements of 6 bytes. Leaving out the password's characters and the
  // descriptor, that is 23 * 2 + 96 + 30 = 172.
  EXPECT_EQ(r.TotalSize, (9u + 3 + 1 + 5 + r.PasswordLength + 5) * 2 + 96 + r.DescriptorLength + 5 * 6);
  EXPECT_EQ(driver.entries[0].string1, L"C:\\Data\\*");
  EXPECT_EQ(driver.entries[0].value1, 11u);
  EXPECT_EQ(driver.entries[0].flag, 3);
  EXPECT_EQ(driver.entries[0].count2, 3u);
  EXPECT_EQ(driver.requests.back().index, 0u);
}

TEST_F(FileProtectorTest, AWrongPasswordIsRefusedAndReported) {
  driver.entries = {Entry(1, L"A")};
  std::vector<ErrorEvent> errors;
  auto client = Client(&errors);  // the component's default password; the driver wants the setup's
  DWORD count = 99;
  EXPECT_FALSE(client->GetEntryCountUnicode(count));
  EXPECT_EQ(count, 0u);
  app::TAfpEntry entry;
  app::TAfpEntryBuffers none;
  EXPECT_FALSE(client->GetEntryUnicode(0, entry, none));
  EXPECT_FALSE(client->DeleteEntryUnicode(0));
  EXPECT_EQ(errors, (std::vector<ErrorEvent>{{true, 6, ERROR_ACCESS_DENIED}, {true, 4, ERROR_ACCESS_DENIED},
                                             {true, 5, ERROR_ACCESS_DENIED}}));
  EXPECT_EQ(driver.entries.size(), 1u);
}

TEST_F(FileProtectorTest, ClearOnDestroyClearsEachDeviceWithItsPassword) {
  driver.entries = {Entry(1, L"A")};
  std::vector<ErrorEvent> errors;
  auto client = Client(&errors);
  // The clear is sent by the destructor with the client's default password, which the Unicode
  // device refuses, so the entry stays.
  client->SetClearOnDestroyUnicode(true);
  client.reset();
  EXPECT_EQ(errors, (std::vector<ErrorEvent>{{true, 9, ERROR_ACCESS_DENIED}}));
  EXPECT_EQ(driver.entries.size(), 1u);

  // The ANSI device accepts the default password. The fake keeps one set of entries for both
  // devices, so the entry seen above disappears through this one.
  client = Client(&errors);
  client->SetClearOnDestroy(true);
  client.reset();
  EXPECT_TRUE(driver.entries.empty());
  EXPECT_EQ(driver.requests.back().code, app::kAfpClearAll);
  EXPECT_FALSE(driver.requests.back().unicode);
}

// ---- Against the system ----

// Under Wine, as on a machine without the suite, the driver's devices do not exist.
TEST(FileProtectorSystem, WithoutTheDriverTheCountIsZeroAndTheOperationsDoNothing) {
  std::vector<DWORD> types;
  app::TQuibFileProtector client(nullptr);
  // Only the ANSI handler is set. The Unicode calls below fail as well, but their reports would go
  // to the other handler, so types ends up with the single 6 from NumEntries.
  client.OnError = [&](foundation::TObject*, DWORD type, DWORD code) {
    types.push_back(type);
    EXPECT_EQ(code, static_cast<DWORD>(ERROR_INVALID_HANDLE));
  };
  EXPECT_FALSE(client.Success());
  EXPECT_FALSE(client.SuccessUnicode());
  EXPECT_EQ(client.NumEntries(), 0u);
  EXPECT_EQ(client.NumEntriesUnicode(), 0u);
  DWORD count = 5;
  EXPECT_FALSE(client.GetEntryCountUnicode(count));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(client.CommitUnicode());
  EXPECT_EQ(types, std::vector<DWORD>{6});
  app::LoadProductConstants();
  EXPECT_TRUE(app::RemoveAllProtectionEntries());
  app::AllowSetupAccessToUserData();
  app::RevokeSetupAccessToUserData();
  app::FreeProductConstants();
}

// ---- Passwords in logs ----

// Every operation, successful and failing, with the debug log in a scratch file. Run by the test
// below as a process of its own, whose printed output is kept too.
TEST(FileProtectorLogProbe, RunEverything) {
  const char* log = std::getenv("AFP_LOG_PROBE");
  if (!log) GTEST_SKIP() << "run by PasswordsNeverAppearInAnyLog";
  foundation::SetDebugFileName(log);
  app::LoadProductConstants();
  {
    // Inside this block the fake answers. Once it is gone, the last removal below runs against the
    // system, so the log also sees the case without devices.
    FakeDriver driver;
    driver.ansiPassword = app::kProtectorDefaultPassword;
    driver.unicodePassword = app::kSetupProtectionPassword;
    driver.entries = {Entry(1, L"*\\" + foundation::AnsiToWide(app::AppDataSubPath()) + L"BioUser.ud5")};
    app::AllowSetupAccessToUserData();
    app::RevokeSetupAccessToUserData();
    app::RemoveAllProtectionEntries();
    // With its default password this client succeeds on the ANSI device and is refused on the
    // Unicode one. It is declared after the driver, so its destructor sends both clears while the
    // fake still answers.
    app::TQuibFileProtector client(nullptr);
    client.SetActive(true);
    client.SetActiveUnicode(true);
    client.SetClearOnDestroy(true);
    client.SetClearOnDestroyUnicode(true);
  }
  app::RemoveAllProtectionEntries();
  app::FreeProductConstants();
  foundation::WriteDebugStr("probe done");
}

TEST(FileProtectorLogs, PasswordsNeverAppearInAnyLog) {
  testsupport::ScratchDir dir("afp-logs");
  const std::string log = dir.File("debug.txt"), output = dir.File("output.txt");
  SetEnvironmentVariableA("AFP_LOG_PROBE", log.c_str());
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  // The filter picks the probe alone. Without it the child would come to this test too and start
  // another child.
  std::string commandLine = std::string("\"") + self + "\" --gtest_filter=FileProtectorLogProbe.*";
  // The child writes to this file through an inherited handle, which needs both the inheritable
  // attribute here and the TRUE for inheriting handles in CreateProcessA.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = si.hStdError = out;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
  // The child got its copy of the environment when it was created, so the variable can go at once.
  SetEnvironmentVariableA("AFP_LOG_PROBE", nullptr);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  CloseHandle(out);
  EXPECT_EQ(code, 0u);

  const std::string printed = testsupport::ReadText(output), logged = testsupport::ReadText(log);
  // An empty file holds no password either, so these two checks first prove that the probe ran and
  // that its log was written to the end.
  EXPECT_NE(printed.find("1 test"), std::string::npos) << printed;
  EXPECT_NE(logged.find("probe done"), std::string::npos);
  const std::wstring unicode = app::kSetupProtectionPassword;
  const std::string narrowUnicode(unicode.begin(), unicode.end());
  // The wide password could reach a file in two forms: narrowed to one byte a character, or as raw
  // two-byte characters, which a search for the narrow form would not find.
  const std::string wide(reinterpret_cast<const char*>(unicode.data()), unicode.size() * sizeof(wchar_t));
  for (const std::string& text : {printed, logged})
    for (const std::string& secret : {std::string(app::kProtectorDefaultPassword), narrowUnicode, wide})
      EXPECT_EQ(text.find(secret), std::string::npos);
}

}  // namespace
