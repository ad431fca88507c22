/*
 * Starts a child process and polls it from the calling thread about every 50 ms until it exits or
 * its time bound runs out. Each pass enumerates the child's visible dialogs, records those not
 * seen before and hands them to the option callbacks; the default one answers by posting messages,
 * so the loop never blocks on a box. With a debug callback, waiting for debug events replaces
 * waiting on the process handle. The window searches pass a local variable's address through
 * LPARAM to their enumeration callbacks.
 */
#include "tests/support/ProgramRun.h"

#include <cstdlib>
#include <set>

namespace programrun {

namespace {

std::string WindowText(HWND Window) {
  // Text past 1023 characters is cut; the zeroed buffer turns a failed read into an empty string.
  char text[1024] = {};
  GetWindowTextA(Window, text, sizeof text);
  return text;
}

BOOL CALLBACK AppendChildText(HWND Child, LPARAM Text) {
  *reinterpret_cast<std::string*>(Text) += WindowText(Child) + "|";
  return TRUE;
}

struct TWindowSearch {
  DWORD Pid;
  std::string ClassName;
  std::vector<HWND> Found;
};

BOOL CALLBACK CollectWindow(HWND Window, LPARAM Search) {
  auto* search = reinterpret_cast<TWindowSearch*>(Search);
  DWORD owner = 0;
  GetWindowThreadProcessId(Window, &owner);
  char cls[256] = {};
  GetClassNameA(Window, cls, sizeof cls);
  // Class names compare case-sensitively here, while MatchText ignores case.
  if (owner == search->Pid && IsWindowVisible(Window) &&
      (search->ClassName.empty() || search->ClassName == cls))
    search->Found.push_back(Window);
  return TRUE;
}

struct TTextSearch {
  std::string Text;
  std::string ClassName;
  HWND Found = nullptr;
};

BOOL CALLBACK MatchText(HWND Window, LPARAM Search) {
  auto* search = reinterpret_cast<TTextSearch*>(Search);
  char cls[256] = {};
  GetClassNameA(Window, cls, sizeof cls);
  if (IsWindowVisible(Window) && WindowText(Window) == search->Text &&
      (search->ClassName.empty() || lstrcmpiA(search->ClassName.c_str(), cls) == 0)) {
    search->Found = Window;
    // FALSE stops the enumeration, so the first match is kept.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::vector<HWND> WindowsOf(DWORD Pid, const std::string& ClassName) {
  TWindowSearch search{Pid, ClassName, {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

std::vector<TDialog> DialogsOf(DWORD Pid) {
  std::vector<TDialog> dialogs;
  for (HWND window : WindowsOf(Pid, "#32770")) {
    TDialog dialog{window, WindowText(window) + "|"};
    // This also visits nested children. A box "Setup" with children "OK" and "Done", met in that
    // order, gives "Setup|OK|Done|".
    EnumChildWindows(window, AppendChildText, reinterpret_cast<LPARAM>(&dialog.Text));
    dialogs.push_back(dialog);
  }
  return dialogs;
}

HWND FindChildByText(HWND Top, const std::string& Text, const std::string& ClassName) {
  TTextSearch search{Text, ClassName};
  EnumChildWindows(Top, MatchText, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

void Answer(const TDialog& Dialog, int Id) {
  PostMessageA(Dialog.Window, WM_COMMAND, static_cast<WPARAM>(Id), 0);
}

// Posts all three without waiting; once one closes the box, the rest have no window left to act
// on.
void DefaultAnswer(const TDialog& Dialog) {
  Answer(Dialog, IDOK);
  Answer(Dialog, IDNO);
  PostMessageA(Dialog.Window, WM_CLOSE, 0, 0);
}

TRunResult Run(const std::string& CommandLine, const TRunOptions& Options) {
  TRunResult result;
  // The child inherits a copy of this process's environment, so the variables must be set before
  // CreateProcessA and can go right after it.
  for (const auto& [name, value] : Options.Env) SetEnvironmentVariableA(name.c_str(), value.c_str());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string line = CommandLine;
  result.Started = CreateProcessA(
      nullptr, line.data(), nullptr, nullptr, FALSE, Options.OnDebugEvent ? DEBUG_ONLY_THIS_PROCESS : 0,
      nullptr, Options.Folder.empty() ? nullptr : Options.Folder.c_str(), &startup, &process);
  for (const auto& [name, value] : Options.Env) SetEnvironmentVariableA(name.c_str(), nullptr);
  if (!result.Started) return result;
  std::set<HWND> seen;
  const DWORD start = GetTickCount();
  DWORD looked = start;
  // Unsigned subtraction survives the wrap of GetTickCount: from 0xFFFFFFF0 to 0x10 is 0x20, or 32
  // ms.
  while (GetTickCount() - start < Options.BoundMs) {
    if (Options.OnDebugEvent) {
      // Debug events as they come; the windows still about every 50 ms.
      DEBUG_EVENT event{};
      if (WaitForDebugEvent(&event, 50)) {
        const DWORD status = Options.OnDebugEvent(event);
        // The child stays suspended until this call, even at its exit event, so it must come
        // before the break.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
          result.Ended = true;
          break;
        }
        // Drains a burst of events without enumerating windows for each one.
        if (GetTickCount() - looked < 50) continue;
      }
      looked = GetTickCount();
    } else if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) {
      result.Ended = true;
      break;
    }
    for (const TDialog& dialog : DialogsOf(process.dwProcessId)) {
      if (!seen.insert(dialog.Window).second) continue;
      result.Boxes.push_back(dialog.Text);
      if (Options.OnDialog) Options.OnDialog(dialog);
    }
    if (Options.Step) Options.Step(process);
  }
  if (!result.Ended) {
    // A program still under this thread's debugging could not end before its exit was passed on.
    if (Options.OnDebugEvent) DebugActiveProcessStop(process.dwProcessId);
    TerminateProcess(process.hProcess, 99);
  }
  // TerminateProcess returns before the process is gone, so the exit code is read after this wait.
  WaitForSingleObject(process.hProcess, 10000);
  GetExitCodeProcess(process.hProcess, &result.ExitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

void Screenshot(const std::string& Name) {
  const char* dir = std::getenv("WIZARD_SHOTS");
  if (!dir) return;
  const std::string request = std::string(dir) + "\\" + Name + ".req",
                    done = std::string(dir) + "\\" + Name + ".done";
  Sleep(1200);  // let the page paint (the first one also waits for the window to come up)
  HANDLE file = CreateFileA(request.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  // Waits about 10 s at most (100 times 100 ms), then returns even without an answer.
  for (int i = 0; i < 100 && GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
}

}  // namespace programrun
