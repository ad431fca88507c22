// Times one program inside the prefix, so that starting Wine itself from Linux is not counted:
// the command line, one argument, is started as it stands, and the time from just before its
// start to its end is printed in milliseconds with its exit code.
//   time_run COMMAND-LINE                 "<ms> <exit code>"
//   time_run --first-page COMMAND-LINE    "<ms>" when the program's first page is painted: a
//                                         window shown with a button to go on, nothing of it or
//                                         of its visible controls left to paint, and the program
//                                         idle; then it is ended. A window without a button (the
//                                         "verifying installer" box NSIS shows while it checks
//                                         itself for long) is not a page.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

double Milliseconds(const LARGE_INTEGER& From) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart - From.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct TPaintCheck {
  DWORD Process;
  bool Shown = false;
  bool Button = false;
  bool Pending = false;
};

BOOL CALLBACK CheckChild(HWND Window, LPARAM Param) {
  auto& check = *reinterpret_cast<TPaintCheck*>(Param);
  if (!IsWindowVisible(Window)) return TRUE;
  if (GetUpdateRect(Window, nullptr, FALSE)) check.Pending = true;
  char name[16] = {};
  if (GetClassNameA(Window, name, sizeof name) && lstrcmpiA(name, "Button") == 0) check.Button = true;
  return TRUE;
}

BOOL CALLBACK CheckTopLevel(HWND Window, LPARAM Param) {
  auto& check = *reinterpret_cast<TPaintCheck*>(Param);
  DWORD process = 0;
  GetWindowThreadProcessId(Window, &process);
  RECT rect{};
  if (process != check.Process || !IsWindowVisible(Window) || !GetWindowRect(Window, &rect) ||
      rect.right <= rect.left || rect.bottom <= rect.top)
    return TRUE;
  check.Shown = true;
  if (GetUpdateRect(Window, nullptr, FALSE)) check.Pending = true;
  EnumChildWindows(Window, CheckChild, Param);
  return TRUE;
}

bool FirstPagePainted(const PROCESS_INFORMATION& Info) {
  TPaintCheck check{Info.dwProcessId};
  EnumWindows(CheckTopLevel, reinterpret_cast<LPARAM>(&check));
  return check.Shown && check.Button && !check.Pending && WaitForInputIdle(Info.hProcess, 0) == 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const bool firstPage = argv && argc == 3 && std::wcscmp(argv[1], L"--first-page") == 0;
  if (!argv || argc != (firstPage ? 3 : 2)) {
    std::fprintf(stderr, "usage: time_run [--first-page] COMMAND-LINE\n");
    return 2;
  }
  std::wstring cmd = argv[argc - 1];
  LocalFree(argv);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    std::fprintf(stderr, "time_run: cannot start %ls (error %lu)\n", cmd.c_str(), GetLastError());
    return 2;
  }
  if (firstPage) {
    // Two looks in a row: a window painted once and then changed is not yet the page.
    int painted = 0;
    while (painted < 2) {
      if (WaitForSingleObject(info.hProcess, 1) == WAIT_OBJECT_0) {
        std::fprintf(stderr, "time_run: the program ended before its first page\n");
        return 1;
      }
      painted = FirstPagePainted(info) ? painted + 1 : 0;
    }
    std::printf("%.1f\n", Milliseconds(start));
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, INFINITE);
  } else {
    WaitForSingleObject(info.hProcess, INFINITE);
    const double ms = Milliseconds(start);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    std::printf("%.1f %ld\n", ms, static_cast<long>(code));
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return 0;
}
