// The running system's facts for TSetup, gathered once at construction.
#include <windows.h>

#include "engine/SetupWizard.h"
#include "engine/ShellFolder.h"
#include "foundation/RegLib.h"
#include "foundation/StrLib.h"
#include "foundation/WinLib.h"

namespace engine {

namespace {

// The program-files folder: under WOW64 the 32-bit one ("ProgramFiles(x86)"); on 32-bit Vista
// the registered ProgramFilesPath with the variable filled in; else the variable's value.
std::string GetProgramFilesDir() {
  const std::string registered =
      foundation::ReadRegStringEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                  "ProgramFilesPath", "C:\\Program Files", false, true);
  const std::string variable = foundation::IsWow64() ? "ProgramFiles(x86)" : "ProgramFiles";
  char buffer[255] = {};
  const DWORD length = GetEnvironmentVariableA(variable.c_str(), buffer, sizeof buffer);
  // Not set, or longer than the buffer: no value.
  const std::string value = (length > 0 && length < sizeof buffer) ? std::string(buffer, length) : std::string();
  if (foundation::GetWin32Version() == foundation::wvWinVista)
    return foundation::ReplaceAll("%" + variable + "%", value, registered);
  return value;
}

// The program's title as the error box shows it: the file name without its extension.
std::string ProgramTitle() {
  std::string name = foundation::FileNamePart(foundation::ProgramPath(), "\\/:");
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
  env.ProgramPath = foundation::ProgramPath();
  env.ProgramDir = foundation::FolderOfPath(env.ProgramPath);
  env.ProgramPathW = foundation::ProgramPathW();
  env.ProgramDirW = foundation::FolderOfPath(env.ProgramPathW);
  env.Version = foundation::GetWin32Version();
  env.ShowMessage = ShowSetupMessage;
  env.SpecialFolder = GetSpecialFolderPath;
  env.AskYesNoCancel = [](const std::string& Text, const std::string& Caption) {
    return MessageBoxA(nullptr, Text.c_str(), Caption.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
  };
  return env;
}

}  // namespace engine
