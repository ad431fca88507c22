/*
 * Tests TShutdown without shutting anything down. The component makes its system calls through the
 * table returned by ShutdownApi(); the fixture fills that table with fakes, which write each call
 * and its arguments into a Recorder reached through g_rec. A test sets the options, runs Execute()
 * and then compares the recorded calls. The fakes are plain functions without a context argument,
 * which is why the Recorder has to be reached through a global.
 */
#include "engine/Shutdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

// Records every call the component makes instead of making it.
struct Recorder {
  std::vector<std::string> calls;
  // Makes the privilege lookup fail, which Execute() must report while still going on.
  bool lookupFails = false;
  // Goes up on open and down on close, so 0 after a run means that each opened token was closed.
  int tokensOpen = 0;
  std::string machine, message;
  DWORD timeout = 0;
  BOOL force = FALSE, reboot = FALSE;
  BOOL suspend = FALSE, powerForce = FALSE;
  // Starts at a value that no test expects, because 0 is a real result: it is the flag value for
  // logging off.
  UINT exitFlags = 0xFFFF;
  int exits = 0;
  bool abortAnswer = false;
  // How long the fake box stays open handling messages; at 0 it returns at once.
  DWORD boxPumpMs = 0;
};
Recorder* g_rec = nullptr;

BOOL WINAPI FakeOpenProcessToken(HANDLE, DWORD access, PHANDLE token) {
  g_rec->calls.push_back("OpenProcessToken " + std::to_string(access));
  *token = reinterpret_cast<HANDLE>(0x1234);
  ++g_rec->tokensOpen;
  return TRUE;
}
BOOL WINAPI FakeLookup(LPCSTR, LPCSTR name, PLUID) {
  g_rec->calls.push_back(std::string("Lookup ") + name);
  return !g_rec->lookupFails;
}
// Notes the attributes and the buffer length, the two arguments a caller can easily get wrong.
BOOL WINAPI FakeAdjust(HANDLE, BOOL, PTOKEN_PRIVILEGES state, DWORD length, PTOKEN_PRIVILEGES,
                       PDWORD) {
  g_rec->calls.push_back("Adjust " + std::to_string(state->Privileges[0].Attributes) + " " +
                         std::to_string(length));
  return TRUE;
}
BOOL WINAPI FakeClose(HANDLE) {
  --g_rec->tokensOpen;
  return TRUE;
}
// Copies the texts, so they can still be compared after the caller's buffers are gone. Both
// pointers must be non-null.
BOOL WINAPI FakeInitiate(LPSTR machine, LPSTR message, DWORD timeout, BOOL force, BOOL reboot) {
  g_rec->calls.push_back("InitiateSystemShutdown");
  g_rec->machine = machine;
  g_rec->message = message;
  g_rec->timeout = timeout;
  g_rec->force = force;
  g_rec->reboot = reboot;
  return TRUE;
}
BOOL WINAPI FakePower(BOOL suspend, BOOL force) {
  g_rec->calls.push_back("SetSystemPowerState");
  g_rec->suspend = suspend;
  g_rec->powerForce = force;
  return TRUE;
}
BOOL WINAPI FakeExit(UINT flags, DWORD) {
  g_rec->calls.push_back("ExitWindowsEx");
  g_rec->exitFlags = flags;
  ++g_rec->exits;
  return TRUE;
}
void WINAPI FakeQuit(int) { g_rec->calls.push_back("PostQuitMessage"); }
// Plays the modal message box. A timer set by the component ticks only if its thread handles
// messages, so the loop dispatches them until the time is up, as a real box would. The result true
// means that Abort was pressed.
bool FakeBox(const std::string& message, bool allowAbort) {
  g_rec->calls.push_back(std::string("Box ") + (allowAbort ? "abort " : "none ") + message);
  DWORD end = GetTickCount() + g_rec->boxPumpMs;
  while (GetTickCount() < end) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(10);
  }
  return g_rec->abortAnswer;
}

// The entries are matched by position, so their order must follow the members of ShutdownCalls.
ShutdownCalls FakeCalls() {
  return {FakeOpenProcessToken, FakeLookup, FakeAdjust, FakeClose, FakeInitiate,
          FakePower,            FakeExit,   FakeQuit,   FakeBox};
}

// Installs the fakes before each test and puts the real calls back afterwards. The fakes use g_rec
// unchecked, so none may run outside a test. Tests reset the record by assigning to rec, which
// keeps its address and so keeps g_rec valid.
class ShutdownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_rec = &rec;
    ShutdownApi() = FakeCalls();
  }
  void TearDown() override {
    ShutdownApi() = SystemShutdownCalls();
    g_rec = nullptr;
  }
  Recorder rec;
};

// Construction looks up the computer's name but must make none of the recorded calls.
TEST_F(ShutdownTest, ANewComponentTargetsThisComputerOnTheNtFamily) {
  TShutdown st(nullptr);
  EXPECT_EQ(st.OperatingSystem, TShOs::shWinNT);
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  GetComputerNameA(name, &size);
  EXPECT_EQ(st.NTMachineName, name);
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(ShutdownTest, ARestartOnTheNtFamilyEnablesThePrivilegeAndAsksForTheNamedComputer) {
  TShutdown st(nullptr);
  st.Options = {shoReboot};
  st.NTMachineName = "BOX";
  EXPECT_TRUE(st.Execute());
  // The whole list is compared, so an additional call fails as well. In "Adjust 2 16", 2 is
  // SE_PRIVILEGE_ENABLED and 16 is the size of TOKEN_PRIVILEGES with one entry: 4 for the count, 8
  // for the LUID and 4 for the attributes.
  const std::vector<std::string> expected = {
      "OpenProcessToken " + std::to_string(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY),
      "Lookup SeShutdownPrivilege", "Adjust 2 16", "InitiateSystemShutdown"};
  EXPECT_EQ(rec.calls, expected);
  EXPECT_EQ(rec.tokensOpen, 0);  // the token is closed again
  EXPECT_EQ(rec.machine, "BOX");
  EXPECT_EQ(rec.message, "");
  EXPECT_EQ(rec.timeout, 0u);
  EXPECT_FALSE(rec.force);
  EXPECT_TRUE(rec.reboot);
  EXPECT_EQ(st.ExitFlags(), static_cast<UINT>(EWX_REBOOT));
}

// Execute() returns false for the failed privilege, yet the shutdown request is still its last
// call. The long texts would reveal a fixed-size buffer that cuts them off.
TEST_F(ShutdownTest, APrivilegeFailureIsReportedButTheRequestIsMadeWithWholeTexts) {
  rec.lookupFails = true;
  TShutdown st(nullptr);
  st.Options = {shoReboot, shoForce};
  st.MessageString = std::string(500, 'm');
  st.NTMachineName = std::string(200, 'n');
  st.TimeOut = 30;
  EXPECT_FALSE(st.Execute());
  EXPECT_EQ(rec.calls.back(), "InitiateSystemShutdown");
  EXPECT_EQ(rec.message, std::string(500, 'm'));
  EXPECT_EQ(rec.machine, std::string(200, 'n'));
  EXPECT_EQ(rec.timeout, 30u);
  EXPECT_TRUE(rec.force);
}

// The flags are sums of the EWX values: shutdown 1 and power off 8 give 9, reboot 2 and force 4
// give 6, and logging off is 0. On the NT family these requests end with PostQuitMessage, on
// Windows 95 with ExitWindowsEx itself.
TEST_F(ShutdownTest, OptionsChooseTheCallAndItsFlags) {
  const struct {
    TShutdownOptions options;
    TShOs os;
    const char* lastCall;
    UINT flags;
  } cases[] = {
      {{shoLogoff}, TShOs::shWinNT, "PostQuitMessage", 0},
      {{shoShutdown, shoPoweroff}, TShOs::shWinNT, "PostQuitMessage", 9},
      {{shoReboot, shoForce}, TShOs::shWin95, "ExitWindowsEx", 6},
      {{shoShutdown}, TShOs::shWin95, "ExitWindowsEx", 1},
      {{shoHibernate}, TShOs::shWinNT, "SetSystemPowerState", 0},
  };
  for (const auto& c : cases) {
    rec = Recorder{};
    TShutdown st(nullptr);
    st.OperatingSystem = c.os;
    st.Options = c.options;
    EXPECT_TRUE(st.Execute());
    ASSERT_FALSE(rec.calls.empty());
    EXPECT_EQ(rec.calls.back(), c.lastCall);
    EXPECT_EQ(st.ExitFlags(), c.flags);
    // A power-state request makes no ExitWindowsEx call, so exitFlags would still hold its
    // starting value.
    if (std::string(c.lastCall) != "SetSystemPowerState") {
      EXPECT_EQ(rec.exitFlags, c.flags);
    }
  }
  // Logging off on the NT family: ExitWindowsEx then the end of the message loop.
  rec = Recorder{};
  TShutdown logoff(nullptr);
  logoff.Options = {shoLogoff};
  logoff.Execute();
  // Stops the test on a shorter list, where the unsigned size() - 2 would wrap round to a huge
  // index.
  ASSERT_GE(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[rec.calls.size() - 2], "ExitWindowsEx");
}

// Both options end in the same call, and its first argument tells them apart: TRUE suspends, FALSE
// hibernates. shoForce travels separately as the second argument.
TEST_F(ShutdownTest, SuspendAndHibernateSetThePowerState) {
  const struct {
    TShutdownOptions options;
    BOOL suspend, force;
  } cases[] = {{{shoHibernate}, FALSE, FALSE}, {{shoSuspend, shoForce}, TRUE, TRUE},
               {{shoSuspend}, TRUE, FALSE}};
  for (const auto& c : cases) {
    rec = Recorder{};
    TShutdown st(nullptr);
    st.Options = c.options;
    st.Execute();
    EXPECT_EQ(rec.calls.back(), "SetSystemPowerState");
    EXPECT_EQ(rec.suspend, c.suspend);
    EXPECT_EQ(rec.powerForce, c.force);
  }
}

TEST_F(ShutdownTest, TheWindows9xDelayFiresWhileTheBoxIsOpenAndAbortStopsIt) {
  TShutdown st(nullptr);
  st.OperatingSystem = TShOs::shWin95;
  st.Options = {shoReboot};
  st.TimeOut = 1;
  st.AllowAbort = true;
  st.MessageString = "going down";

  // Abort answered at once: nothing happens.
  rec.abortAnswer = true;
  // The box returns before the one-second timer can tick, so no exit is recorded. An aborted run
  // still counts as success.
  EXPECT_TRUE(st.Execute());
  EXPECT_EQ(rec.exits, 0);
  EXPECT_EQ(rec.calls.back(), "Box abort going down");

  // The box stays open past the delay: the timer restarts Windows from inside it; Abort then
  // stops further ticks.
  rec.boxPumpMs = 1600;
  // The box handles messages for 1600 ms against a delay of 1000 ms, which leaves room for at
  // least one tick.
  EXPECT_TRUE(st.Execute());
  EXPECT_GE(rec.exits, 1);
  EXPECT_EQ(rec.exitFlags, static_cast<UINT>(EWX_REBOOT));
  int exits = rec.exits;
  // Handles messages for longer than one timer interval, so a timer that was still running would
  // raise the count.
  DWORD end = GetTickCount() + 1500;
  while (GetTickCount() < end) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(10);
  }
  EXPECT_EQ(rec.exits, exits);

  // Without Abort the box offers no button.
  rec = Recorder{};
  st.AllowAbort = false;
  st.TimeOut = 5;
  // The reset record closes the box at once, well before the five-second delay, and so the box is
  // still the last call.
  st.Execute();
  EXPECT_EQ(rec.calls.back(), "Box none going down");
}

}  // namespace
