// Entry point of the setup program.
#include <windows.h>

#include <string>

#include "classlib/Forms.h"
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
  classlib::TForm form(nullptr, true);
  // The installer component reads the command line and the system when it is created.
  engine::TSetup& setup = classlib::CreateOwned<engine::TSetup>(form);
  setup.SetParent(&form);
  setup.SetAlign(classlib::TAlign::alClient);
  Report("setup: Windows version " + std::string(foundation::Win32VersionName(setup.WindowsVersion())));
  Report("setup: mode " + std::string(engine::SetupModeName(setup.SetupMode())) + ", silent " +
         OnOff(setup.IsSilent()) + ", force " + OnOff(setup.IsForced()) + ", script log level " +
         std::to_string(setup.LogLevel()));
  Report("setup: program-files folder " + setup.ProgramFilesDir() + ", system folder " + setup.SystemDir());
  try {
    setup.CreateWindows();
  } catch (const classlib::ECreateWindowError& e) {
    // Silent or not, a setup without its windows ends at once with the engine's code.
    Report("setup: " + e.Message());
    return setup.ResultCode;
  }
  return 0;
}
