// Runs of the wizard demo for tests that compare the whole state of a private prefix before and
// after: the silent install and uninstall, the restart, and where the demo puts things.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/engine/WizardDemoRun.h"
#include "tests/support/PrefixCapture.h"

namespace wizarddemo {

using Env = std::vector<std::pair<std::string, std::string>>;
using Started = std::function<void(const PROCESS_INFORMATION&)>;

constexpr DWORD kStateBoundMs = 60000;
// The folder the demo is started from; made before the state before is taken.
inline const std::string kStateSource = "C:\\demo-state";

// The default install folder of a silent run, and the installed copy of the program.
inline std::string DefaultInstallDir() {
  char folder[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("ProgramFiles(x86)", folder, MAX_PATH))
    GetEnvironmentVariableA("ProgramFiles", folder, MAX_PATH);
  return std::string(folder) + "\\" + kProvider + "\\" + kProductName;
}
inline std::string InstalledProgram() { return DefaultInstallDir() + "\\DemoSetup.exe"; }

// The folder the engine writes its temporary files into.
inline std::string EngineTempDir() {
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  return std::string(windows) + "\\Temp";
}

// The journal key of a mode of the demo ("Installing", "Uninstalling"), below HKLM.
inline std::string JournalKey(const std::string& mode) {
  return std::string("SOFTWARE\\VEMK\\Installer\\") + kProductName + "\\" + kVersion + "\\" + mode;
}

inline RunResult SilentRun(const std::string& program, const std::string& switches, const Env& env = {},
                           const Started& started = nullptr) {
  std::string cmd(1, '"');
  cmd.append(program).append("\" ").append(switches);
  return RunProgram(
      cmd, env, kStateBoundMs, [](const PROCESS_INFORMATION&) {}, started);
}

// The silent install from the source folder (made fresh with a package of PackageSize bytes,
// the right size when negative).
inline RunResult SilentInstall(const Env& env = {}, const Started& started = nullptr, long packageSize = -1,
                               const std::string& switches = "/s") {
  return SilentRun(PrepareSource(kStateSource, packageSize), switches, env, started);
}

// The silent uninstall, started as the uninstall entry starts it: the installed copy with "/u".
inline RunResult SilentUninstall(const Started& started = nullptr, const std::string& switches = "/u /s") {
  return SilentRun(InstalledProgram(), switches, {}, started);
}

// The restart: Wine's "wineboot -r" carries out what was scheduled for it.
inline bool Restart() {
  return RunProgram("wineboot.exe -r", {}, kStateBoundMs, [](const PROCESS_INFORMATION&) {}).ended;
}

// Files of the state under the engine's temporary names: "name~" and sixteen hex digits, and
// its links' "~" and sixteen hex digits ".lnk".
inline std::vector<std::string> TemporaryFiles(const prefixstate::TState& state) {
  std::vector<std::string> files = prefixstate::Matching(state, "file *~????????????????");
  for (std::string& link : prefixstate::Matching(state, "file *\\~????????????????.lnk"))
    files.push_back(link);
  return files;
}

}  // namespace wizarddemo
