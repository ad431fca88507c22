// What makes the real setup.exe stop, or go on, before or while it installs: an installed version,
// a second setup, a damaged or missing resource library, an older edition's uninstall key, and a
// run ended in the middle. Each in a private prefix with the display; the prefix's whole state
// shows what the run changed.
#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <future>
#include <thread>
#include <utility>

#include "foundation/RegLib.h"
#include "tests/app/SuiteRun.h"
#include "tests/support/EventKiller.h"

namespace {

using namespace suiterun;

constexpr char kSource[] = "C:\\Download\\Suite";
constexpr char kWindowClass[] = "TfrmSetupSenkora KX5100";

// A run that must change nothing: only what Wine changes by itself differs.
void ExpectUnchanged(const prefixstate::TState& Before, const std::string& What) {
  const prefixstate::TState changes = Differences(Before, Capture(), {});
  EXPECT_TRUE(changes.empty()) << What << " changed the prefix:\n" << prefixstate::Describe(changes);
}

bool Installed(const std::string& ProductName = kLongName) {
  return FileExists(InstallDir(ProductName) + "\\setup.exe") &&
         !foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", "").empty();
}

// The process ids of the running programs named Name.
std::vector<DWORD> ProcessesNamed(const char* Name) {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (lstrcmpiA(entry.szExeFile, Name) == 0) ids.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return ids;
}

// A window of another program the user was looking at, on a thread of its own that answers its
// messages while the test waits for the setups.
class TOtherWindow {
 public:
  TOtherWindow() {
    std::promise<HWND> made;
    std::future<HWND> window = made.get_future();
    thread_ = std::thread([this, &made] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = DefWindowProcA;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "SuiteRefusalsOtherWindow";
      RegisterClassA(&wc);
      thread_id_ = GetCurrentThreadId();
      made.set_value(CreateWindowExA(0, wc.lpszClassName, "Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     0, 0, 800, 600, nullptr, nullptr, wc.hInstance, nullptr));
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    });
    window_ = window.get();
  }
  TOtherWindow(const TOtherWindow&) = delete;
  TOtherWindow& operator=(const TOtherWindow&) = delete;
  ~TOtherWindow() {
    PostMessageA(window_, WM_CLOSE, 0, 0);
    PostThreadMessageA(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND Handle() const { return window_; }

 private:
  HWND window_ = nullptr;
  DWORD thread_id_ = 0;
  std::thread thread_;
};

// Upper lies above Lower among the top-level windows (read back from the window manager's order).
bool Above(HWND Upper, HWND Lower) {
  for (HWND w = GetWindow(Lower, GW_HWNDPREV); w != nullptr; w = GetWindow(w, GW_HWNDPREV))
    if (w == Upper) return true;
  return false;
}

// Puts Window in the foreground above Covered, as a user's click on it would, and checks that it
// stays there (a few seconds at most).
bool Cover(HWND Window, HWND Covered) {
  for (int i = 0; i < 100; ++i) {
    SetForegroundWindow(Window);
    if (GetForegroundWindow() == Window && Above(Window, Covered)) return true;
    Sleep(50);
  }
  return false;
}

// Waits (a few seconds at most) until Front is the foreground window and above Other.
bool ComesToTheFront(HWND Front, HWND Other) {
  for (int i = 0; i < 100; ++i) {
    if (GetForegroundWindow() == Front && Above(Front, Other)) return true;
    Sleep(50);
  }
  return false;
}

TEST(SuiteRefusals, AnInstalledVersionRefusesTheInstallationWithItsCode) {
  const std::string program = PrepareSource(kSource);
  ASSERT_EQ(static_cast<int>(RunSetup(program, "/s").ExitCode), 0);
  Restart();
  const prefixstate::TState before = Capture();
  const programrun::TRunResult again = RunSetup(program, "/s");
  ASSERT_TRUE(again.Ended);
  EXPECT_EQ(static_cast<int>(again.ExitCode), -114);
  EXPECT_TRUE(again.Boxes.empty());
  ExpectUnchanged(before, "the refused run");
}

TEST(SuiteRefusals, ASecondSetupBringsTheFirstToTheFrontAndEndsWithZero) {
  const std::string program = PrepareSource(kSource);
  const prefixstate::TState before = Capture();
  programrun::TRunResult second;
  HWND first = nullptr;
  bool covered = false, cameToTheFront = false;
  programrun::TRunOptions options;
  options.BoundMs = 60000;
  options.Step = [&](const PROCESS_INFORMATION& process) {
    if (second.Started) return;
    const std::vector<HWND> windows = programrun::WindowsOf(process.dwProcessId, kWindowClass);
    if (windows.empty()) return;
    first = windows.front();
    // The user has gone on to another program, whose window now covers the wizard. Once the
    // wizard has shown itself whole: a wizard still coming up on a loaded machine takes the
    // foreground back when its own activation arrives.
    WaitForInputIdle(process.hProcess, 10000);
    TOtherWindow other;
    covered = Cover(other.Handle(), first);
    programrun::TRunOptions bounded;
    bounded.BoundMs = 20000;
    second = RunSetup(program, "", bounded);
    cameToTheFront = ComesToTheFront(first, other.Handle());
    // The first one's wizard is left as the user would: its Cancel button.
    if (HWND cancel = programrun::FindChildByText(first, "&Cancel")) PostMessageA(cancel, BM_CLICK, 0, 0);
  };
  const programrun::TRunResult run = RunSetup(program, "", options);
  ASSERT_TRUE(second.Started) << "the first setup never showed its window";
  ASSERT_TRUE(covered) << "the other program's window never came above the wizard";
  EXPECT_TRUE(second.Ended);
  EXPECT_EQ(static_cast<int>(second.ExitCode), 0);
  EXPECT_TRUE(second.Boxes.empty());
  EXPECT_TRUE(cameToTheFront) << "the second setup did not bring the first one's window to the front";
  EXPECT_TRUE(run.Ended);
  EXPECT_EQ(static_cast<int>(run.ExitCode), 0);
  ExpectUnchanged(before, "the two setups left at their first page");
}

// A run of the program that the user may see refused: the wizard, should it come instead, is left
// with Cancel at once (so a run that is not refused ends too), the message boxes are answered.
programrun::TRunResult RunToBeRefused(const std::string& Program, const std::string& Args) {
  programrun::TRunOptions options;
  bool boxSeen = false, cancelled = false;
  options.BoundMs = 60000;
  options.OnDialog = [&](const programrun::TDialog& dialog) {
    boxSeen = true;
    programrun::DefaultAnswer(dialog);
  };
  options.Step = [&](const PROCESS_INFORMATION& process) {
    if (boxSeen || cancelled) return;
    for (HWND window : programrun::WindowsOf(process.dwProcessId, kWindowClass))
      if (HWND cancel = programrun::FindChildByText(window, "&Cancel")) {
        PostMessageA(cancel, BM_CLICK, 0, 0);
        cancelled = true;
      }
  };
  return RunSetup(Program, Args, options);
}

// The resource library is refused, silent ("/s /l": the code and a line of the script log, no
// box) or not (the message and the same code): nothing but the log is written.
// ProductName names the install folder, beside which the log is kept.
void ExpectLibraryRefused(const std::string& Program, const std::string& ProductName = kLongName) {
  const std::string dir = InstallDir(ProductName), log = dir + "Log.txt";
  const prefixstate::TAllowList logged = {
      {"file " + log, "the script log asked for with /l, beside the install folder"},
      {"dir " + dir.substr(0, dir.rfind('\\')), "the folder of the script log"}};
  const prefixstate::TState before = Capture();
  const programrun::TRunResult silent = RunToBeRefused(Program, "/s /l");
  ASSERT_TRUE(silent.Ended);
  EXPECT_EQ(static_cast<int>(silent.ExitCode), -106);
  EXPECT_TRUE(silent.Boxes.empty()) << silent.Boxes.front();
  EXPECT_NE(ReadFileBytes(log).find(" ErrorEvent: -106-Illegal signature: CustomRes.dll\r\n"),
            std::string::npos)
      << ReadFileBytes(log);
  const programrun::TRunResult interactive = RunToBeRefused(Program, "");
  ASSERT_TRUE(interactive.Ended);
  EXPECT_EQ(static_cast<int>(interactive.ExitCode), -106);
  ASSERT_EQ(interactive.Boxes.size(), 1u);
  EXPECT_EQ(interactive.Boxes[0].rfind("Installation|", 0), 0u) << interactive.Boxes[0];  // its caption
  EXPECT_NE(interactive.Boxes[0].find("|Illegal signature: CustomRes.dll|"), std::string::npos)
      << interactive.Boxes[0];
  const prefixstate::TState changes = Differences(before, Capture(), logged);
  EXPECT_TRUE(changes.empty()) << "the refused installations changed the prefix:\n"
                               << prefixstate::Describe(changes);
}

// Writes Bytes as the distribution folder's resource library.
void PlaceLibrary(const std::string& Bytes) {
  HANDLE file = CreateFileA((std::string(kSource) + "\\CustomRes.dll").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, Bytes.data(), static_cast<DWORD>(Bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// A library whose signature does not hold stops the installation, silent or not: one byte
// changed, cut short, or another library altogether.
TEST(SuiteRefusals, ADamagedResourceLibraryStopsTheInstallationSilentOrNot) {
  const std::string program = PrepareSource(kSource);
  const std::string signedLibrary = ReadFileBytes(std::string(kSource) + "\\CustomRes.dll");
  ASSERT_FALSE(signedLibrary.empty());
  std::string flipped = signedLibrary;
  flipped[flipped.size() / 2] ^= 0x20;
  const std::pair<const char*, std::string> libraries[] = {
      {"one byte changed", flipped},
      {"cut short", signedLibrary.substr(0, signedLibrary.size() - 1)},
      {"another library", ReadFileBytes(SystemDir() + "\\msimg32.dll")}};
  for (const auto& [what, bytes] : libraries) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(bytes.empty());
    ASSERT_NO_FATAL_FAILURE(PlaceLibrary(bytes));
    ASSERT_NO_FATAL_FAILURE(ExpectLibraryRefused(program));
    EXPECT_FALSE(Installed());
  }
}

// With nothing installed, an uninstallation, an upgrade or a repair is refused and changes
// nothing: silent with its code alone, at the wizard with the message that no installation was
// found and the same code (a repair would otherwise install the suite, an upgrade its uninstall
// entry, with the distribution folder as the install folder).
TEST(SuiteRefusals, NothingInstalledUninstallingOrRepairingChangesNothing) {
  const std::string program = PrepareSource(kSource);
  const prefixstate::TState before = Capture();
  for (const char* args : {"/u /s", "/m /s", "/g /s", "/u", "/m", "/g"}) {
    SCOPED_TRACE(args);
    const programrun::TRunResult run = RunToBeRefused(program, args);
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(static_cast<int>(run.ExitCode), -106);
    if (std::string(args).ends_with("/s")) {
      EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
    } else {
      ASSERT_EQ(run.Boxes.size(), 1u);
      EXPECT_EQ(run.Boxes[0].rfind(std::string(kLongName) + "|", 0), 0u) << run.Boxes[0];
      EXPECT_NE(run.Boxes[0].find("|Unable to find install information|"), std::string::npos) << run.Boxes[0];
    }
    ExpectUnchanged(before, args);
  }
}

// An older edition's uninstall key brings the question, in silent runs too. No goes on; Yes starts
// the control panel's program list and installs nothing.
class OlderEdition : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(foundation::WriteRegString(HKEY_LOCAL_MACHINE,
                                           std::string(kUninstallRoot) + "\\LTX820 Utility", "DisplayName",
                                           "LTX820 Utility"));
    program_ = PrepareSource(kSource);
  }
  programrun::TRunResult RunAnswering(int Answer) {
    programrun::TRunOptions options;
    options.OnDialog = [Answer](const programrun::TDialog& dialog) { programrun::Answer(dialog, Answer); };
    return RunSetup(program_, "/s", options);
  }
  std::string program_;
};

TEST_F(OlderEdition, NoGoesOnWithTheInstallation) {
  const programrun::TRunResult run = RunAnswering(IDNO);
  ASSERT_TRUE(run.Ended);
  ASSERT_EQ(run.Boxes.size(), 1u);
  EXPECT_EQ(run.Boxes[0].rfind("Installation|", 0), 0u) << run.Boxes[0];
  EXPECT_NE(run.Boxes[0].find("LTX820 Utility\r\n"), std::string::npos) << run.Boxes[0];
  EXPECT_EQ(static_cast<int>(run.ExitCode), 0);
  EXPECT_TRUE(Installed());
}

TEST_F(OlderEdition, YesStartsTheControlPanelAndInstallsNothing) {
  const prefixstate::TState before = Capture();
  const std::vector<DWORD> earlier = ProcessesNamed("rundll32.exe");
  const programrun::TRunResult run = RunAnswering(IDYES);
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Boxes.size(), 1u);
  EXPECT_NE(static_cast<int>(run.ExitCode), 0);
  EXPECT_FALSE(Installed());
  std::vector<DWORD> started = ProcessesNamed("rundll32.exe");
  std::erase_if(started, [&](DWORD id) { return std::count(earlier.begin(), earlier.end(), id) > 0; });
  EXPECT_EQ(started.size(), 1u) << "the control panel program was not started";
  for (DWORD id : started) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
  }
  // The control panel's program list may keep settings of its own; the suite left nothing.
  const prefixstate::TState changes =
      Differences(before, Capture(), {{"reg HKU\\*\\Software\\Wine\\*", "Wine's own"}});
  for (const auto& [entry, change] : changes)
    EXPECT_EQ(entry.find("Ysel"), std::string::npos) << entry << ": " << change;
}

// Without the resource library there is nothing whose signature could hold: refused as a damaged
// one, silent or not. The program then names itself by the short name: its script log lies
// beside the short name's install folder.
TEST(SuiteRefusals, WithoutTheResourceLibraryNothingIsInstalledSilentOrNot) {
  const std::string program = PrepareSource(kSource, TCustomRes::Missing);
  ASSERT_NO_FATAL_FAILURE(ExpectLibraryRefused(program, kShortName));
  EXPECT_FALSE(Installed(kShortName));
  EXPECT_FALSE(Installed(kLongName));
}

// Ended as a power cut would end it, the moment a file of the launcher component appears in the
// install folder, and run again: the prefix ends as after an uninterrupted installation.
TEST(SuiteRefusals, AnInstallationCutInTheMiddleAndRunAgainEndsAsAnUninterruptedOne) {
  const std::string program = PrepareSource(kSource);
  ASSERT_EQ(static_cast<int>(RunSetup(program, "/s").ExitCode), 0);
  const prefixstate::TState whole = Capture();
  Restart();
  ASSERT_EQ(static_cast<int>(RunSetup(InstallDir() + "\\setup.exe", "/u /s").ExitCode), 0);
  Restart();
  prefixstate::TEventKiller killer(prefixstate::TKillEvent::Appears(InstallDir(), "FPLaunch.exe"));
  programrun::TRunOptions options;
  bool targeted = false;
  options.Step = [&](const PROCESS_INFORMATION& process) {
    if (!std::exchange(targeted, true)) killer.Target(process.hProcess);
  };
  const programrun::TRunResult cut = RunSetup(program, "/s", options);
  ASSERT_TRUE(killer.Killed()) << "the run was not cut: " << killer.Seen();
  EXPECT_FALSE(cut.Ended && cut.ExitCode == 0);
  const programrun::TRunResult again = RunSetup(program, "/s");
  ASSERT_TRUE(again.Ended);
  EXPECT_EQ(static_cast<int>(again.ExitCode), 0);
  const prefixstate::TState changes = Differences(
      whole, Capture(),
      {{"file C:\\SuiteStandinRuns.log", "the stand-in programs' run log grows with every run"},
       {"file C:\\ProgramData\\*.lnk",
        "a shortcut keeps its target's file times, new with each installation"},
       {"reg HKU\\*\\Software\\Microsoft\\Internet Explorer*",
        "the uninstallation between the two set the browser's form-suggest values"},
       {"reg HKLM\\Software\\*VEMK\\Installer\\*\\Created : \"*-folders\"",
        "the install folder, left with the documents by the uninstallation between, existed before "
        "the second installation, which therefore did not create it"}});
  EXPECT_TRUE(changes.empty()) << prefixstate::Describe(changes);
}

}  // namespace
