// Entry point of the setup program.
#include <windows.h>

#include <string>

#include "engine/SetupWizard.h"
#include "foundation/LibrarySearch.h"

namespace {

// Writes a line to the console the program was started from, if any.
void Report(const std::string& line) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  std::string text = line + "\r\n";
  WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string OnOff(bool on) { return on ? "on" : "off"; }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  foundation::NarrowLibrarySearch();
  Report("setup: library search narrowed to the system folder");
  // The installer component reads the command line and the system when it is created.
  engine::TSetup setup(nullptr);
  Report("setup: Windows version " + std::string(foundation::Win32VersionName(setup.WindowsVersion())));
  Report("setup: mode " + std::string(engine::SetupModeName(setup.SetupMode())) + ", silent " +
         OnOff(setup.IsSilent()) + ", force " + OnOff(setup.IsForced()) + ", script log level " +
         std::to_string(setup.LogLevel()));
  Report("setup: program-files folder " + setup.ProgramFilesDir() + ", system folder " + setup.SystemDir());
  return 0;
}
