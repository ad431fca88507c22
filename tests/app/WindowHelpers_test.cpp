// The window helpers on real windows: a window of this process and stand-in programs whose
// windows carry the classes of well-known programs and of the suite. Run in a private prefix, so
// that no window of another test carries the same class.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/WindowHelpers.h"

namespace {

constexpr DWORD kClosedByMessage = 3;  // SuiteWindow's exit code after WM_CLOSE

struct Program {
  PROCESS_INFORMATION info{};
  HWND window = nullptr;
  ~Program() {
    if (info.hProcess) {
      TerminateProcess(info.hProcess, 9);
      CloseHandle(info.hProcess);
      CloseHandle(info.hThread);
    }
  }
  // The exit code once the program has ended; STILL_ACTIVE when it runs on after 30 s.
  DWORD ExitCode() const {
    WaitForSingleObject(info.hProcess, 30000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info.hProcess, &code);
    return code;
  }
};

// Starts SuiteWindow with a window of ClassName and waits until that window exists.
void StartWindowProgram(const std::string& className, Program& program) {
  std::string commandLine = std::string("\"") + SUITE_WINDOW_EXE + "\" \"" + className + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  ASSERT_TRUE(CreateProcessA(SUITE_WINDOW_EXE, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &si, &program.info))
      << GetLastError();
  for (int i = 0; i < 3000 && !program.window; ++i) {
    HWND window = FindWindowA(className.c_str(), nullptr);
    DWORD owner = 0;
    if (window) GetWindowThreadProcessId(window, &owner);
    if (window && owner == program.info.dwProcessId)
      program.window = window;
    else if (WaitForSingleObject(program.info.hProcess, 10) == WAIT_OBJECT_0)
      break;
  }
  ASSERT_NE(program.window, nullptr) << "no window of class " << className;
}

struct WindowCase {
  const char* className;
  bool askedToClose;  // else its process is ended with exit code 0
};

const WindowCase kCases[] = {
    {"OpusApp", true},
    {"ExploreWClass", true},
    {"Outlook Express Browser Class", true},
    {"CabinetWClass", true},
    {"rctrl_renwnd32", true},
    {"CABINETWCLASS", true},
    {"TfrmAboutSenkora KX5100", false},
    {"TfrmPwdBankSenkora KX5100", false},
    {"TFPLaunchSenkora KX5100", false},
    {"CabinetWClass2", false},
    {"Cabinet", false},
};

TEST(CloseAppWindow, AsksWellKnownProgramsToCloseAndEndsTheOthers) {
  for (const WindowCase& c : kCases) {
    SCOPED_TRACE(c.className);
    Program program;
    StartWindowProgram(c.className, program);
    if (!program.window) continue;
    EXPECT_TRUE(app::CloseAppWindow(program.window));
    EXPECT_EQ(program.ExitCode(), c.askedToClose ? kClosedByMessage : 0u);
  }
}

LRESULT CALLBACK CountCloses(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    SetWindowLongPtrA(window, GWLP_USERDATA, GetWindowLongPtrA(window, GWLP_USERDATA) + 1);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// An Explorer folder window of this very process: asked to close, and this process lives on.
TEST(CloseAppWindow, AnExplorerWindowOfThisProcessGetsOnlyTheCloseRequest) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = CountCloses;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "CabinetWClass";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND window = CreateWindowExA(0, "CabinetWClass", "Folder", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(app::CloseAppWindow(window));
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 1);
  EXPECT_TRUE(IsWindow(window));  // closing is the program's own choice
  DestroyWindow(window);
  UnregisterClassA("CabinetWClass", wc.hInstance);
}

// A window or process that is gone already: nothing happens, nothing is raised.
TEST(CloseAppWindow, AWindowOrProcessThatIsGoneChangesNothing) {
  Program program;
  StartWindowProgram("TfrmBackupSenkora KX5100", program);
  ASSERT_NE(program.window, nullptr);
  const DWORD processId = program.info.dwProcessId;
  app::KillProcessById(processId);
  EXPECT_EQ(program.ExitCode(), 0u);
  EXPECT_TRUE(app::CloseAppWindow(program.window));
  app::KillProcessById(processId);
  app::KillProcessById(0);
  EXPECT_TRUE(app::CloseAppWindow(nullptr));
}

}  // namespace
