// The navigation settings against the real registry of a private prefix, each case proven by a
// before/after snapshot of the whole user hive and the machine's software hive in both views,
// with a real top-level window that receives the broadcast update message.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/NavigationSettings.h"
#include "tests/support/RegistrySnapshot.h"

namespace {

using testsupport::DwordText;

constexpr UINT kSentinel = WM_APP + 7;

// A top-level window of this thread that counts the update messages it receives.
class Listener {
 public:
  Listener() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "NavigationListener";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                              nullptr);
  }
  ~Listener() { DestroyWindow(window_); }
  HWND window() const { return window_; }
  // The update messages that arrived since the last call: every message posted before now is
  // taken, up to a sentinel posted behind them.
  int Received() {
    received = 0;
    PostMessageA(window_, kSentinel, 0, 0);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == kSentinel) break;
      DispatchMessageA(&msg);
    }
    return received;
  }
  static int received;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 0 && message == app::NavUpdateMessage()) {
      EXPECT_EQ(wParam, 0u);
      EXPECT_EQ(lParam, 0);
      ++received;
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  HWND window_;
};
int Listener::received = 0;

const std::string kNav = "[32]HKCU\\Software\\Authentec\\AT75\\Navigation";

struct NavCase {
  const char* what;
  BYTE kind;
  int value;
  bool notify;
  const char* subKey;
  bool result;
  std::vector<std::string> changes;  // the whole difference the call makes, in the 32-bit view
  int messages;
};

TEST(NavigationSettings, EachKindAgainstTheRegistryWithABroadcastListener) {
  Listener listener;
  ASSERT_NE(listener.window(), nullptr);
  app::RegisterNavUpdateMessage();
  ASSERT_NE(app::NavUpdateMessage(), 0u);
  // The key does not exist yet: the first write creates it, in the user's hive only.
  const std::string scrolling = kNav + "\\Scrolling mode";
  const std::string tooLong(300, 'm');
  const NavCase cases[] = {
      {"mode, announced", 1, 0, true, "", true,
       {"+ key [32]HKCU\\Software\\Authentec", "+ key [32]HKCU\\Software\\Authentec\\AT75", "+ key " + kNav,
        "+ value " + kNav + ",NavigationMode = " + DwordText(0)},
       1},
      {"sensitivity of a mode, not announced", 2, 5, false, "Scrolling mode", true,
       {"+ key " + scrolling, "+ value " + scrolling + ",MotionSensitivity = " + DwordText(5)}, 0},
      {"an unknown kind", 6, 1, true, "Scrolling mode", false, {}, 0},
      {"the temporary mode after a per-mode write: the navigation key again", 4, 3, true, "Slow scrolling mode", true,
       {"+ value " + kNav + ",TempMode = " + DwordText(3)}, 1},
      // "/" is no separator of key names: one key of that name.
      {"repeat delay of another mode, announced", 3, 250, true, "Page up/Page down mode", true,
       {"+ key " + kNav + "\\Page up/Page down mode",
        "+ value " + kNav + "\\Page up/Page down mode,KeyRepeatDelay = " + DwordText(250)},
       1},
      {"second mode of a mode key that exists", 5, 2, false, "Scrolling mode", true,
       {"+ value " + scrolling + ",NavSecondMode = " + DwordText(2)}, 0},
      // Longer than a key name may be: the user's write and the machine's both fail.
      {"a mode neither hive takes, announced", 2, 7, true, tooLong.c_str(), false, {}, 0},
  };
  // The machine's hive is never written while the user's is writable.
  const testsupport::RegistrySnapshot machineBefore = testsupport::SnapMachineSoftware();
  for (const NavCase& c : cases) {
    SCOPED_TRACE(c.what);
    const testsupport::RegistrySnapshot before = testsupport::SnapUserHive();
    EXPECT_EQ(app::SetNavParam(c.kind, c.value, c.notify, c.subKey), c.result);
    // The user's hive is shared by both views: each change shows in each.
    std::vector<std::string> expected;
    for (REGSAM view : testsupport::RegistryViews())
      for (std::string change : c.changes) expected.push_back(change.replace(change.find("[32]"), 4, testsupport::ViewTag(view)));
    std::vector<std::string> actual = testsupport::Diff(before, testsupport::SnapUserHive());
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(listener.Received(), c.messages);
  }
  EXPECT_EQ(testsupport::Diff(machineBefore, testsupport::SnapMachineSoftware()), std::vector<std::string>{});
}

}  // namespace
