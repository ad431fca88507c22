// The real setup.exe driven from the keyboard alone under the display: key strokes go through the
// system's input queue (SendInput), as a user's do, and every page is read back from the window
// (which control has the focus, which option is selected, which buttons are there) and
// photographed when the test runner asks for pictures (tests/engine/wizard-screens.sh). Then
// closing the window on each page, by WM_CLOSE and by Alt+F4: the run ends as Cancel ends it,
// waits while the install step runs, and on the Finish page is Finish; each leaves the whole
// prefix as the run it stands for.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "foundation/RegLib.h"
#include "tests/app/SuiteRun.h"
#include "tests/engine/MsiStandin.h"
#include "tests/support/TestFiles.h"

namespace {

using namespace suiterun;
using programrun::Screenshot;

constexpr char kSource[] = "C:\\Download\\Suite";
constexpr char kWindowClass[] = "TfrmSetupSenkora KX5100";
constexpr char kWelcome[] =
    "Please follow the installation procedure. Before installation, plug in the fingerprint device and close "
    "all other applications.";

struct TKey {
  WORD Vk;
  bool Shift = false;
  bool Alt = false;
};
const TKey kTab{VK_TAB}, kBackTab{VK_TAB, true}, kEnter{VK_RETURN}, kEscape{VK_ESCAPE}, kSpace{VK_SPACE},
    kUp{VK_UP}, kDown{VK_DOWN}, kPageDown{VK_NEXT}, kHome{VK_HOME}, kAltF4{VK_F4, false, true};
TKey Alt(char Letter) { return {static_cast<WORD>(Letter), false, true}; }

bool Until(const std::function<bool()>& Done);

// Key strokes of Key into the system's input queue: modifiers down, the key down and up,
// modifiers up.
void SendKeys(TKey Key) {
  std::vector<INPUT> inputs;
  const auto add = [&](WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  if (Key.Alt) add(VK_MENU, false);
  if (Key.Shift) add(VK_SHIFT, false);
  add(Key.Vk, false);
  add(Key.Vk, true);
  if (Key.Shift) add(VK_SHIFT, true);
  if (Key.Alt) add(VK_MENU, true);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Types Key into the window Top, once Top is in the foreground and the active window of its
// thread: keys that come before go to no window. (Asked to come to the front only when it is not:
// each request deactivates and activates it again, and a key amid that finds no active window.)
void Press(HWND Top, TKey Key) {
  EXPECT_TRUE(Until([&] {
    if (GetForegroundWindow() != Top) SetForegroundWindow(Top);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetForegroundWindow() == Top && GetGUIThreadInfo(GetWindowThreadProcessId(Top, nullptr), &info) &&
           info.hwndActive == Top;
  })) << "the window never came to the front";
  SendKeys(Key);
}

// Waits until Done holds, at most 10 seconds; whether it came.
bool Until(const std::function<bool()>& Done) {
  for (int i = 0; i < 500; ++i) {
    if (Done()) return true;
    Sleep(20);
  }
  return Done();
}

std::string TextOf(HWND Window) {
  char text[512] = {};
  // A window of another process tells its text only when asked by message.
  SendMessageA(Window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// The window of Top's thread that has the focus.
HWND FocusOf(HWND Top) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(Top, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

std::string ClassOf(HWND Window) {
  char name[64] = {};
  GetClassNameA(Window, name, sizeof name);
  return name;
}

// What the page shows now, read back from the window: the focused control ("Edit" for the memo,
// else its text) and the selected options.
std::string Focused(HWND Top) {
  HWND focus = FocusOf(Top);
  if (!focus) return "(none)";
  return ClassOf(focus) == "Edit" ? "Edit" : TextOf(focus);
}
bool Checked(HWND Top, const std::string& Option) {
  HWND radio = programrun::FindChildByText(Top, Option);
  return radio && SendMessageA(radio, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
bool Shown(HWND Top, const std::string& Text) { return programrun::FindChildByText(Top, Text) != nullptr; }
bool Enabled(HWND Top, const std::string& Text) {
  HWND control = programrun::FindChildByText(Top, Text);
  return control && IsWindowEnabled(control);
}

// For a failure's message: the foreground window, and the window's thread's active and focused
// windows.
std::string Diagnose(HWND Top) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(Top, nullptr), &info);
  char text[200];
  snprintf(text, sizeof text, " (foreground %p, window %p, active %p, focus %p)",
           static_cast<void*>(GetForegroundWindow()), static_cast<void*>(Top),
           static_cast<void*>(info.hwndActive), static_cast<void*>(info.hwndFocus));
  return text;
}

// Presses Key and waits until the window shows Expected as its focused control.
void PressAndFocus(HWND Top, TKey Key, const std::string& Expected) {
  Press(Top, Key);
  EXPECT_TRUE(Until([&] { return Focused(Top) == Expected; }))
      << "focus on \"" << Focused(Top) << "\", not \"" << Expected << "\"" << Diagnose(Top);
}
// Presses Key and waits until Option is selected and has the focus.
void PressAndSelect(HWND Top, TKey Key, const std::string& Option) {
  Press(Top, Key);
  EXPECT_TRUE(Until([&] { return Checked(Top, Option) && Focused(Top) == Option; }))
      << "\"" << Option << "\" not selected with the focus; focus on \"" << Focused(Top) << "\"";
}

// One page: wait until Text shows, take the page's picture, then type at it.
struct TPage {
  std::string WaitFor;
  std::string Shot;
  std::function<void(HWND Top)> Keys;
  std::function<bool(HWND Top)> Ready = nullptr;  // when set, also waited for
};

// Runs Program Args and types the pages in order; each page's work runs once the page shows.
struct TDrive {
  std::vector<TPage> Pages;
  std::size_t Done = 0;
  programrun::TRunResult Run(const std::string& Program, const std::string& Args) {
    programrun::TRunOptions options;
    options.BoundMs = 120000;
    options.Step = [&](const PROCESS_INFORMATION& process) {
      if (Done >= Pages.size()) return;
      const std::vector<HWND> windows = programrun::WindowsOf(process.dwProcessId, kWindowClass);
      if (windows.empty() || !Shown(windows.front(), Pages[Done].WaitFor)) return;
      if (Pages[Done].Ready && !Pages[Done].Ready(windows.front())) return;
      const TPage& page = Pages[Done++];
      SCOPED_TRACE(page.Shot);
      if (!page.Shot.empty()) Screenshot(page.Shot);
      page.Keys(windows.front());
    };
    return RunSetup(Program, Args, options);
  }
};

// The licence page as it is entered: Reject selected and Next disabled; then the memo scrolls
// from the keyboard, and Up selects Accept, which enables Next.
void AcceptLicenseByKeys(HWND Top, const std::string& Shot) {
  EXPECT_TRUE(Checked(Top, "Reject"));
  EXPECT_FALSE(Enabled(Top, "&Next"));
  Press(Top, kEnter);  // Next is disabled: nothing happens
  PressAndFocus(Top, kTab, "Edit");
  EXPECT_TRUE(Shown(Top, "License agreement"));
  HWND memo = FocusOf(Top);
  const auto firstLine = [&] { return SendMessageA(memo, EM_GETFIRSTVISIBLELINE, 0, 0); };
  // Entered again, the licence keeps its place: Home first.
  Press(Top, kHome);
  EXPECT_TRUE(Until([&] { return firstLine() == 0; })) << firstLine();
  for (int i = 0; i < 3; ++i) Press(Top, kDown);
  EXPECT_TRUE(Until([&] { return firstLine() == 3; })) << firstLine();
  Press(Top, kPageDown);
  EXPECT_TRUE(Until([&] { return firstLine() > 5; })) << firstLine();
  Press(Top, kUp);
  PressAndFocus(Top, kTab, "Reject");  // the group's stop is its selected option
  PressAndSelect(Top, kUp, "Accept");
  EXPECT_TRUE(Until([&] { return Enabled(Top, "&Next"); }));
  if (!Shot.empty()) Screenshot(Shot);
}

// On the Finish page: Back and Next are gone, "now" is selected; Tab reaches the options and
// Down selects "later".
void ChooseRestartLater(HWND Top, const std::string& Shot) {
  EXPECT_FALSE(Shown(Top, "&Back"));
  EXPECT_FALSE(Shown(Top, "&Next"));
  EXPECT_TRUE(Checked(Top, "Restart the computer now"));
  PressAndFocus(Top, kTab, "Restart the computer now");
  PressAndSelect(Top, kDown, "Restart the computer later");
  if (!Shot.empty()) Screenshot(Shot);
}

// The installation up to the Finish page by keys (pages Welcome, License, SelectFolder), with
// Finish as the last page's work.
std::vector<TPage> InstallPages(const std::string& Prefix, std::function<void(HWND)> Finish) {
  return {
      {kWelcome, Prefix.empty() ? "" : Prefix + "01-welcome",
       [Prefix](HWND top) {
         PressAndFocus(top, kTab, "&Next");  // Back is disabled: not a stop
         PressAndFocus(top, kTab, "&Cancel");
         if (!Prefix.empty()) Screenshot(Prefix + "02-welcome-cancel-focused");
         PressAndFocus(top, kTab, "&Next");  // round again
         PressAndFocus(top, kBackTab, "&Cancel");
         PressAndFocus(top, kBackTab, "&Next");
         Press(top, kSpace);  // presses the focused Next
       }},
      {"License agreement", Prefix.empty() ? "" : Prefix + "03-license",
       [Prefix](HWND top) {
         AcceptLicenseByKeys(top, Prefix.empty() ? "" : Prefix + "04-license-accepted");
         Press(top, kEnter);
       }},
      {"Select destination folder", Prefix.empty() ? "" : Prefix + "05-folder",
       [](HWND top) {
         PressAndFocus(top, kTab, "...");
         // Back to the licence, which is entered anew, and forward again.
         Press(top, Alt('B'));
         EXPECT_TRUE(Until([&] { return Shown(top, "License agreement") && Checked(top, "Reject"); }));
         AcceptLicenseByKeys(top, "");
         Press(top, Alt('N'));
         EXPECT_TRUE(Until([&] { return Shown(top, "Select destination folder"); }));
         Press(top, kEnter);
       }},
      {"Installation successful!", Prefix.empty() ? "" : Prefix + "06-finish", std::move(Finish)},
  };
}

// Where the changes of the keyboard installation are kept for the closing test, which runs in
// a prefix of its own (drive Z: is the Linux root); empty when not set.
std::string ReferencePath() { return testsupport::UnixToDos("SUITE_KEYS_REFERENCE"); }

class SuiteKeyboard : public testing::Test {
 protected:
  void SetUp() override { Restart(); }
};

TEST_F(SuiteKeyboard, AUserInstallsRepairsAndRemovesTheSuiteWithKeysOnly) {
  ASSERT_TRUE(setuptest::InstallMsiStandin());  // the Modify page's radio texts
  const std::string program = PrepareSource(kSource);
  const prefixstate::TState before = CaptureState();
  TDrive install{InstallPages("k", [](HWND top) {
    ChooseRestartLater(top, "k07-finish-later");
    Press(top, kEnter);  // the default button: Finish
  })};
  programrun::TRunResult run = install.Run(program, "");
  ASSERT_TRUE(run.Ended) << "stopped after page " << install.Done;
  EXPECT_EQ(install.Done, install.Pages.size());
  EXPECT_EQ(static_cast<int>(run.ExitCode), 0);
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  const std::string dir = InstallDir();
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE,
                                      std::string(kUninstallRoot) + "\\Ysel " + kLongName + " 5.0.1.2",
                                      "UninstallString", ""),
            "\"" + dir + "\\setup.exe\" /u");
  if (const std::string reference = ReferencePath(); !reference.empty()) {
    ASSERT_TRUE(testsupport::WriteText(reference,
                                       prefixstate::ToText(Differences(before, CaptureState(), RunToRun()))));
  }
  Restart();

  // A repair through the Modify page by its access keys and arrows puts back a missing file.
  DeleteFileA((dir + "\\SysSet.exe").c_str());
  TDrive repair{{
      {"&Next", "k08-repair-welcome", [](HWND top) { Press(top, kEnter); }},
      {"Re&pair", "k09-repair-modify",
       [](HWND top) {
         EXPECT_TRUE(Checked(top, "Re&pair"));
         PressAndSelect(top, Alt('R'), "&Remove");
         PressAndSelect(top, Alt('P'), "Re&pair");
         PressAndSelect(top, kDown, "&Remove");
         PressAndSelect(top, kUp, "Re&pair");
         PressAndFocus(top, kTab, "&Back");
         Press(top, kEnter);  // the focused Back: to the Welcome page
         EXPECT_TRUE(Until([&] { return !Shown(top, "Re&pair"); }));
         Press(top, Alt('N'));
       }},
      {"Re&pair", "", [](HWND top) { Press(top, kEnter); }},
      {"Repair successfully", "k10-repair-finish",
       [](HWND top) {
         ChooseRestartLater(top, "");
         Press(top, Alt('F'));
       }},
  }};
  run = repair.Run(dir + "\\setup.exe", "/m");
  ASSERT_TRUE(run.Ended) << "stopped after page " << repair.Done;
  EXPECT_EQ(repair.Done, repair.Pages.size());
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  EXPECT_TRUE(ReadFileBytes(dir + "\\SysSet.exe") == StandinBytes("SysSet.exe"));
  Restart();

  TDrive uninstall{{
      {"Follow the instructions to proceed with uninstallation.", "k11-uninstall-welcome",
       [](HWND top) { Press(top, Alt('N')); }},
      {"Uninstallation successful!", "k12-uninstall-finish",
       [](HWND top) {
         ChooseRestartLater(top, "");
         PressAndFocus(top, kTab, "&Finish");
         Screenshot("k13-uninstall-finish-focused");
         Press(top, kSpace);
       }},
  }};
  run = uninstall.Run(dir + "\\setup.exe", "/u");
  ASSERT_TRUE(run.Ended) << "stopped after page " << uninstall.Done;
  EXPECT_EQ(uninstall.Done, uninstall.Pages.size());
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  EXPECT_TRUE(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", "").empty());
  EXPECT_FALSE(FileExists(dir + "\\SysSet.exe"));
}

enum class TEnd { Escape, WmClose, AltF4 };
const char* Name(TEnd End) {
  return End == TEnd::Escape ? "Escape" : End == TEnd::WmClose ? "WM_CLOSE" : "Alt+F4";
}

void EndBy(HWND Top, TEnd End) {
  if (End == TEnd::WmClose)
    PostMessageA(Top, WM_CLOSE, 0, 0);
  else
    Press(Top, End == TEnd::Escape ? kEscape : kAltF4);
}

// The pages of a run up to the page numbered Page (0: the first), ended there by End.
std::vector<TPage> EndedOnPage(std::vector<TPage> Pages, std::size_t Page, TEnd End) {
  Pages.resize(Page + 1);
  Pages.back().Keys = [End](HWND top) { EndBy(top, End); };
  return Pages;
}

// A run ended on a page by Escape (the Cancel button), by WM_CLOSE and by Alt+F4: each run ends
// by itself with the same exit code, no message, and the prefix changed as after the Escape run.
void ExpectClosingIsCancel(const std::string& Program, const std::string& Args,
                           const std::vector<TPage>& Pages, std::size_t Page) {
  const prefixstate::TState before = CaptureState();
  std::string cancelled;
  DWORD cancelCode = 0;
  for (TEnd end : {TEnd::Escape, TEnd::WmClose, TEnd::AltF4}) {
    SCOPED_TRACE(Args + " page " + Pages[Page].WaitFor.substr(0, 30) + ", " + Name(end));
    TDrive drive{EndedOnPage(Pages, Page, end)};
    const programrun::TRunResult run = drive.Run(Program, Args);
    ASSERT_TRUE(run.Ended) << "stopped after page " << drive.Done;
    EXPECT_EQ(drive.Done, Page + 1);
    EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
    const std::string changes = prefixstate::Describe(Differences(before, CaptureState(), RunToRun()));
    if (end == TEnd::Escape) {
      cancelled = changes;
      cancelCode = run.ExitCode;
      continue;
    }
    EXPECT_EQ(run.ExitCode, cancelCode);
    EXPECT_EQ(changes, cancelled);
  }
}

// Closing the window on every page of an installation and a repair is Cancel there; closed while
// the install step runs, the run goes on; closed on the Finish page, it is Finish.
TEST_F(SuiteKeyboard, ClosingTheWindowIsCancelOnEveryPageAndFinishOnTheLast) {
  ASSERT_TRUE(setuptest::InstallMsiStandin());
  const std::string program = PrepareSource(kSource);
  const std::vector<TPage> install = InstallPages("", nullptr);
  for (std::size_t page = 0; page < 3; ++page)
    ASSERT_NO_FATAL_FAILURE(ExpectClosingIsCancel(program, "", install, page));

  // While the install step runs, the Cancel button is disabled, and closing does nothing: the run
  // goes on to the Finish page, where closing is Finish.
  const prefixstate::TState before = CaptureState();
  std::vector<TPage> pages = InstallPages("", [](HWND top) {
    ChooseRestartLater(top, "");
    PostMessageA(top, WM_CLOSE, 0, 0);
  });
  // Closed while the install step runs, by both ways: Enter on the folder page starts the step,
  // and once its Cancel button is disabled the program's thread is held while the close and
  // Alt+F4 come, so that both come while the step runs.
  pages[2].Keys = [](HWND top) {
    HWND cancel = programrun::FindChildByText(top, "&Cancel");
    ASSERT_NE(cancel, nullptr);
    Press(top, kEnter);
    bool held = false;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 30000;) {
      if (IsWindowEnabled(cancel)) {
        Sleep(1);
        continue;
      }
      HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(top, nullptr));
      ASSERT_NE(thread, nullptr);
      SuspendThread(thread);
      if (!IsWindowEnabled(cancel)) {
        held = true;
        PostMessageA(top, WM_CLOSE, 0, 0);
        SendKeys(kAltF4);
      }
      ResumeThread(thread);
      CloseHandle(thread);
      break;
    }
    EXPECT_TRUE(held) << "the install step was over before it could be held";
  };
  TDrive closed{pages};
  const programrun::TRunResult run = closed.Run(program, "");
  ASSERT_TRUE(run.Ended) << "stopped after page " << closed.Done;
  EXPECT_EQ(closed.Done, closed.Pages.size());
  EXPECT_EQ(static_cast<int>(run.ExitCode), 0);
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  const prefixstate::TState changes = Differences(before, CaptureState(), RunToRun());
  // The same as the keyboard installation's Finish: the uninstall entry written, the restart
  // marker of "later" left for the restart.
  if (const std::string reference = ReferencePath(); !reference.empty()) {
    EXPECT_EQ(prefixstate::Describe(changes),
              prefixstate::Describe(prefixstate::FromText(testsupport::ReadText(reference))));
  }
  EXPECT_FALSE(foundation::ReadRegString(HKEY_LOCAL_MACHINE,
                                         std::string(kUninstallRoot) + "\\Ysel " + kLongName + " 5.0.1.2",
                                         "UninstallString", "")
                   .empty());
  Restart();

  // The Modify page of a repair.
  const std::vector<TPage> repair = {
      {"&Next", "", [](HWND top) { Press(top, kEnter); }},
      {"Re&pair", "", nullptr},
  };
  ASSERT_NO_FATAL_FAILURE(ExpectClosingIsCancel(InstallDir() + "\\setup.exe", "/m", repair, 1));
}

}  // namespace
