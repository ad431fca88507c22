// A small setup program for a test product: the installer engine and its wizard, configured
// for a package of two files, so that installs, repairs and removals can be run end to end.
//
// Test settings come from environment variables, read only by this program:
//   DEMO_FAIL=1            the script ends with a line that fails
//   DEMO_NO_ROLLBACK=1     a failing line is not rolled back
//   DEMO_REBOOT=1          the run asks for a restart at the end
//   DEMO_FREE_CLUSTERS=n   the install drive reports n free clusters of 4 KB
//   DEMO_THROW_DONE=1      the engine's OnDone handler raises an error
//   DEMO_SLOW=1            every status line stays for a second (the Install page can be seen)
#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "classlib/Application.h"
#include "classlib/Forms.h"
#include "engine/InstallRun.h"
#include "engine/SetupWizard.h"
#include "engine/wizard/SetupForm.h"
#include "foundation/LibrarySearch.h"
#include "foundation/WizardButtonStyle.h"
#include "tests/engine/WizardDemoPackage.h"

namespace {

using namespace engine;

bool EnvFlag(const char* name) {
  const char* value = std::getenv(name);
  return value && std::string(value) == "1";
}

DWORD g_freeClusters = 0;

BOOL WINAPI FakeDiskFreeSpace(LPCSTR, LPDWORD sectors, LPDWORD bytes, LPDWORD freeClusters, LPDWORD total) {
  *sectors = 8;
  *bytes = 512;
  *freeClusters = g_freeClusters;
  *total = g_freeClusters;
  return TRUE;
}

void Configure(TSetup& setup) {
  TSetupProperties props;
  props.DataFile = "Setup.bin";
  props.ProductName = wizarddemo::kProductName;
  props.ProductDisplayName = wizarddemo::kProductName;
  props.ProductFolder = "Demo Suite";
  props.ProductVersion = wizarddemo::kVersion;
  props.Provider = wizarddemo::kProvider;
  props.ModifyEnabled = false;
  props.AutoRoolback = !EnvFlag("DEMO_NO_ROLLBACK");
  props.Reboot = EnvFlag("DEMO_REBOOT");
  for (int v = foundation::wvWin2000P; v < foundation::kWin32VersionCount; ++v)
    props.AcceptOS.Include(static_cast<foundation::TWin32Version>(v));
  setup.ReadProperties(props);

  std::vector<std::string> lines = wizarddemo::ScriptLines();
  if (EnvFlag("DEMO_FAIL")) lines.push_back(wizarddemo::kFailingLine);
  std::vector<std::string> names;
  std::vector<std::int32_t> sizes;
  for (const auto& file : wizarddemo::Files()) {
    names.push_back(file.name);
    sizes.push_back(file.size);
  }
  setup.RegisterComponent(lines, names, sizes);

  setup.Surface().SetOnGetLicense([](foundation::TObject*, foundation::TStringList& texts) {
    texts.Add("Demo Suite licence agreement");
    texts.Add("");
    texts.Add("This test product may be installed and removed freely.");
  });
  if (EnvFlag("DEMO_SLOW")) {
    setup.Events.OnGetStatus = [](foundation::TObject*, int, std::string&) {
      const DWORD end = GetTickCount() + 1000;
      while (GetTickCount() < end) {
        classlib::Application().ProcessMessages();
        Sleep(20);
      }
    };
  }
  if (EnvFlag("DEMO_THROW_DONE")) setup.Events.OnDone = [](foundation::TObject*) { throw std::runtime_error("done failed"); };

  TSetupUI& frame = setup.Frame();
  frame.Font().SetName("Microsoft Sans Serif");
  frame.Font().SetHeight(-12);
  frame.WelcomeImg->Picture().LoadFromResourceName(GetModuleHandleA(nullptr), "WELCOMEIMG");
  frame.FinishImg->Picture().LoadFromResourceName(GetModuleHandleA(nullptr), "WELCOMEIMG");
  frame.acFootImg->Picture().LoadFromResourceName(GetModuleHandleA(nullptr), "FOOTERIMG");
  for (classlib::TButton* button : {frame.btnBack, frame.btnNext, frame.btnCancel})
    foundation::StyleWizardButton(*button);
}

// Builds the form with the engine on it and runs the setup; the process exit code.
int RunSetup() {
  classlib::TForm form(nullptr, true);
  form.SetCaption("Demo Suite Setup");
  form.SetClientSize(619, 458);  // banner 45, pages 365, buttons 48
  TSetup& setup = classlib::CreateOwned<TSetup>(form);
  setup.SetParent(&form);
  setup.SetAlign(classlib::TAlign::alClient);
  Configure(setup);
  try {
    setup.CreateWindows();
  } catch (const classlib::ECreateWindowError&) {
    // Nothing has happened yet; silent or not, the run ends with the engine's code.
    return setup.ResultCode();
  }
  classlib::Application().SetMainWindow(form.Handle());
  form.Show();
  bool started = false;
  try {
    started = setup.Execute();
  } catch (const std::exception& e) {
    if (!setup.Switches().Silent) classlib::ShowMessageBox(e.what(), "Demo Suite Setup", MB_OK | MB_ICONSTOP);
    started = false;
  }
  if (setup.Switches().Silent) return setup.ResultCode();
  if (started) classlib::Application().Run();
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  foundation::NarrowLibrarySearch();
  CoInitialize(nullptr);
  if (const char* clusters = std::getenv("DEMO_FREE_CLUSTERS")) {
    g_freeClusters = static_cast<DWORD>(std::strtoul(clusters, nullptr, 10));
    InstallRunApi().GetDiskFreeSpaceA = FakeDiskFreeSpace;
  }
  const int code = RunSetup();
  CoUninitialize();
  return code;
}
