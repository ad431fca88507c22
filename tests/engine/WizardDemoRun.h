// Runs the wizard demo as its own process, as a user or a silent run would, with a watchdog,
// and watches for message boxes it shows.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/WizardDemoPackage.h"
#include "tests/support/TestFiles.h"

namespace wizarddemo {

// The folder of this test program (the demo is built beside it), with a trailing backslash.
inline std::string OwnFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s = path;
  return s.substr(0, s.find_last_of('\\') + 1);
}

// A source folder as a user downloads it: the setup program and its package data file.
inline std::string PrepareSource(const std::string& folder, long packageSize = -1) {
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string program = folder + "\\DemoSetup.exe";
  CopyFileA((OwnFolder() + "wizard_demo.exe").c_str(), program.c_str(), FALSE);
  std::size_t total = 0;
  for (const auto& f : Files()) total += static_cast<std::size_t>(f.size);
  if (packageSize >= 0) total = static_cast<std::size_t>(packageSize);
  std::string bytes(total, '\0');
  for (std::size_t i = 0; i < total; ++i) bytes[i] = PackageByte(i);
  HANDLE h = CreateFileA((folder + "\\Setup.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
  return program;
}

struct RunResult {
  bool ended = false;        // ended by itself within the bound
  DWORD exitCode = 0;
  std::vector<std::string> boxes;  // texts of the message boxes seen
};

struct DialogSearch {
  DWORD pid;
  std::vector<std::pair<HWND, std::string>> found;
};

inline BOOL CALLBACK CollectChildText(HWND child, LPARAM text) {
  char buf[512] = {};
  GetWindowTextA(child, buf, sizeof buf);
  *reinterpret_cast<std::string*>(text) += std::string(buf) + "|";
  return TRUE;
}

inline BOOL CALLBACK CollectDialog(HWND window, LPARAM search) {
  auto* s = reinterpret_cast<DialogSearch*>(search);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char cls[64] = {};
  GetClassNameA(window, cls, sizeof cls);
  if (owner == s->pid && std::string(cls) == "#32770" && IsWindowVisible(window)) {
    std::string text;
    EnumChildWindows(window, CollectChildText, reinterpret_cast<LPARAM>(&text));
    s->found.push_back({window, text});
  }
  return TRUE;
}

// Visible windows of class "#32770" (dialog boxes) of process Pid, with their texts.
inline std::vector<std::pair<HWND, std::string>> DialogsOf(DWORD pid) {
  DialogSearch search{pid, {}};
  EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Starts CommandLine with the variables Env set, and waits at most BoundMs for its end. While it
// runs, Step is called every 50 ms with the process (for driving a wizard). A message box is
// noted and closed; a process that outlives the bound is ended and reported as not ended.
// Started, when set, gets the process before its first instruction runs.
template <class StepFn>
RunResult RunProgram(const std::string& commandLine, const std::vector<std::pair<std::string, std::string>>& env,
                     DWORD boundMs, StepFn step,
                     const std::function<void(const PROCESS_INFORMATION&)>& started = nullptr) {
  for (const auto& [name, value] : env) SetEnvironmentVariableA(name.c_str(), value.c_str());
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::string cmd = commandLine;
  RunResult result;
  const BOOL created = CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, started ? CREATE_SUSPENDED : 0,
                                      nullptr, nullptr, &si, &pi);
  for (const auto& [name, value] : env) SetEnvironmentVariableA(name.c_str(), nullptr);
  if (!created) return result;
  if (started) {
    started(pi);
    ResumeThread(pi.hThread);
  }
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < boundMs) {
    if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) {
      result.ended = true;
      break;
    }
    for (const auto& [dialog, text] : DialogsOf(pi.dwProcessId)) {
      result.boxes.push_back(text);
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      PostMessageA(dialog, WM_COMMAND, IDNO, 0);
      PostMessageA(dialog, WM_CLOSE, 0, 0);
    }
    step(pi);
  }
  if (!result.ended) TerminateProcess(pi.hProcess, 99);
  WaitForSingleObject(pi.hProcess, 5000);
  GetExitCodeProcess(pi.hProcess, &result.exitCode);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return result;
}

using testsupport::Exists;

}  // namespace wizarddemo
