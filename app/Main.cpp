// Entry point of the setup program: the units start in the order in which each follows the units
// it uses, the single-instance guard, the one form and the message loop; the units end in the
// reverse order on every way out, the silent one and the second setup's included.
#include <objbase.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/FileProtector.h"
#include "app/MainForm.h"
#include "app/NavigationSettings.h"
#include "app/ProductConstants.h"
#include "app/Skin.h"
#include "classlib/Application.h"
#include "classlib/Forms.h"
#include "devices/DeviceUnits.h"
#include "engine/ResultCodes.h"
#include "foundation/LibrarySearch.h"
#include "signature/bigint/HITSupport.h"
#include "signature/cipher/AES.h"
#include "signature/cipher/CryptixStartup.h"
#include "signature/registry/AlgorithmRegistry.h"
#include "signature/rsa/RSARegistration.h"

namespace {

// The started units' ends, run last started first when the sequence goes out of scope.
class TUnitSequence {
 public:
  TUnitSequence() = default;
  TUnitSequence(const TUnitSequence&) = delete;
  TUnitSequence& operator=(const TUnitSequence&) = delete;
  ~TUnitSequence() {
    for (auto end = ends_.rbegin(); end != ends_.rend(); ++end) (*end)();
  }
  // Runs Start; End (when given) runs at the sequence's end.
  void Start(const std::function<void()>& Start, std::function<void()> End = nullptr) {
    Start();
    if (End) ends_.push_back(std::move(End));
  }

 private:
  std::vector<std::function<void()>> ends_;
};

// The one setup that runs owns this mutex, in the global namespace: the installation is the
// machine's, whichever session starts a second setup.
constexpr char kSingleSetupMutex[] = "Global\\TfrmSetupSenkora KX5100";
// How long a second setup waits for the running one's window, which a setup started a moment
// earlier has not made yet.
constexpr DWORD kFirstWindowWaitMs = 10000;
constexpr DWORD kFirstWindowPollMs = 50;

// Brings the running setup's window to the front: true when there is one.
bool BringToFront() {
  HWND running = FindWindowA(app::kSetupWindowClass, nullptr);
  if (running == nullptr) return false;
  SetForegroundWindow(running);
  return true;
}

// Brings the running setup's window to the front once it exists; gives up after the wait, or
// when the running setup ends first (the mutex comes free).
void BringRunningSetupToFront(HANDLE Mutex) {
  for (DWORD waited = 0; waited < kFirstWindowWaitMs; waited += kFirstWindowPollMs) {
    if (BringToFront()) return;
    const DWORD wait = WaitForSingleObject(Mutex, kFirstWindowPollMs);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
      ReleaseMutex(Mutex);
      return;
    }
  }
}

// True when another setup runs: it holds the single-setup mutex, and its window comes to the
// front. Otherwise this setup takes the mutex for its whole run (the process's end lets it go);
// a mutex left by a setup that ended without letting it go (WAIT_ABANDONED) is this one's.
// Without a mutex the window alone decides.
bool CheckSingleInstance() {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, kSingleSetupMutex);
  if (mutex == nullptr) return BringToFront();
  const DWORD wait = WaitForSingleObject(mutex, 0);
  if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) return false;
  BringRunningSetupToFront(mutex);
  CloseHandle(mutex);
  return true;
}

int RunSetup() {
  TUnitSequence units;
  units.Start([] {
    signature::RegisterCryptixAlgorithms();
    signature::RegisterAESCipher();
  });
  units.Start(app::LoadProductConstants, app::FreeProductConstants);
  units.Start(app::ActivateEmbeddedSkin, app::FreeEmbeddedSkin);
  units.Start(devices::InitializeDeviceUnits, devices::FinalizeDeviceUnits);
  units.Start(signature::HITStartup, signature::HITShutdown);
  // The registries, the cipher library's and the RSA unit's, are freed together.
  units.Start(signature::RegisterRSAAlgorithms, signature::FreeCryptixRegistries);
  units.Start(app::InitSecurityDescriptorLength);
  units.Start(app::RegisterNavUpdateMessage);
  // Before any window of this process exists, and before anything changes the system.
  if (CheckSingleInstance()) return 0;

  units.Start([] { CoInitialize(nullptr); }, CoUninitialize);
  std::unique_ptr<app::TfrmSetup> form = classlib::CreateForm<app::TfrmSetup>(nullptr);
  if (form->ExitCode) return *form->ExitCode;
  try {
    classlib::Application().SetMainWindow(form->Handle());
    form->Show();
  } catch (const classlib::ECreateWindowError&) {
    return engine::rcNotRun;  // without its windows the run cannot go on
  }
  classlib::Application().Run();
  return form->LoopExitCode;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // First of all: no library of the program's folder may be loaded by any later step.
  foundation::NarrowLibrarySearch();
  return RunSetup();
}
