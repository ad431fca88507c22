// The running system's facts for TSetup, gathered once at construction.
#include <windows.h>

#include "engine/SetupWizard.h"
#include "engine/ShellFolder.h"
#include "foundation/WinLib.h"

namespace engine {

namespace {

std::string ModuleFileName() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length < MAX_PATH ? length : MAX_PATH);
}

// The program's title as the error box shows it: the file name without its extension.
std::string ProgramTitle() {
  std::string name = ModuleFileName();
  const std::size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

void ShowSetupMessage(HWND Owner, TSetupMessageKind Kind, const std::string& Text, const std::string& Caption) {
  if (Kind == mkError)
    MessageBoxA(Owner, Text.c_str(), ProgramTitle().c_str(), MB_OK | MB_ICONSTOP);
  else
    MessageBoxA(Owner, Text.c_str(), Caption.c_str(), MB_OK);
}

}  // namespace

TSetupEnvironment CurrentSetupEnvironment() {
  TSetupEnvironment env;
  std::vector<std::string> words = SplitCommandLine(GetCommandLineA());
  if (!words.empty()) env.Args.assign(words.begin() + 1, words.end());
  env.ProgramFilesDir = GetProgramFilesDir();
  env.SystemDir = foundation::GetSystemDir();
  env.WindowsDir = foundation::GetWindowsDir();
  const std::string program = ModuleFileName();
  const std::size_t slash = program.rfind('\\');
  env.ProgramDir = slash == std::string::npos ? std::string() : program.substr(0, slash);
  env.Version = foundation::GetWin32Version();
  env.ShowMessage = ShowSetupMessage;
  env.SpecialFolder = GetSpecialFolderPath;
  env.AskYesNoCancel = [](const std::string& Text, const std::string& Caption) {
    return MessageBoxA(nullptr, Text.c_str(), Caption.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
  };
  return env;
}

}  // namespace engine
