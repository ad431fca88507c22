// The start-up checks of TSetup, in the order a run makes them, each refusal with its result
// code and its text.
#include "engine/StartupChecks.h"

#include <windows.h>

#include "classlib/Application.h"
#include "engine/EngineTexts.h"
#include "engine/Journal.h"
#include "engine/SetupWizard.h"
#include "foundation/FileLib.h"
#include "foundation/PatternList.h"
#include "foundation/RegLib.h"
#include "resources/TextIds.h"

namespace engine {

bool TStartupChecks::Run() {
  TSetup& setup = setup_;
  if (!setup.Settings.AcceptOS.Contains(setup.Environment().Version)) {
    setup.SetResultCode(rcUnsupportedOS);
    ShowStartupText(mkError, IDS_UNSUPPORTED_OS);
    return false;
  }
  if (!CheckInstalledVersion() || !CheckInstallFolder()) return false;
  if (setup.SetupMode() >= smInstalling && setup.SetupMode() <= smRepairing &&
      foundation::PathExists(setup.RebootMarkerPath(), false)) {
    setup.SetResultCode(rcRestartPending);
    ShowStartupText(mkRestartPending, IDS_RESTART_NEEDED);
    return false;
  }
  bool canExec = true;
  if (setup.Events.OnBeforeExecute) setup.Events.OnBeforeExecute(&setup, setup.CmdID(), canExec);
  setup.SetResultCode(rcNotRun);
  return canExec;
}

bool TStartupChecks::CheckInstalledVersion() {
  TSetup& setup = setup_;
  installedVersion_ = foundation::ReadRegStringEx(
      HKEY_LOCAL_MACHINE, "SOFTWARE\\" + setup.Provider() + "\\" + setup.Settings.ProductName, "Version", "",
      false, true);
  if (setup.SetupMode() != smInstalling) return true;
  if (setup.Events.OnGetVersion) setup.Events.OnGetVersion(&setup, installedVersion_);
  if (installedVersion_.empty()) return true;
  int c = CompareVersions(setup.ProductVersion(), installedVersion_);
  if (!foundation::MatchesPatternList(installedVersion_, setup.Settings.CompatableVersion, false)) c = 0;
  if (c > 0) {
    setup.SetMode(smUpgrading);
    return true;
  }
  // An install of this version that was interrupted resumes even though it has already written
  // the installed version.
  if (journal::KeyExists(setup.JournalKeyOf(smInstalling))) return true;
  setup.SetResultCode(rcVersionInstalled);
  ShowStartupText(mkError, c == 0 ? IDS_UNINSTALL_OLD_FIRST : IDS_LATEST_INSTALLED);
  return false;
}

bool TStartupChecks::CheckInstallFolder() {
  TSetup& setup = setup_;
  if (setup.SetupMode() == smInstalling) {
    std::string dir = setup.GetInstallDir();
    if (setup.Events.OnGetInstallDir) setup.Events.OnGetInstallDir(&setup, dir);
    setup.Macros().SetBuiltIn(bmInstallDir, dir);
    setup.SetTargetDir(dir);
    return true;
  }
  if (setup.SetupMode() > smRepairing) return true;
  std::string dir = setup.ProgramFolder();
  if (setup.Events.OnGetInstallDir) setup.Events.OnGetInstallDir(&setup, dir);
  setup.Macros().SetBuiltIn(bmInstallDir, dir);
  if (foundation::PathExists(dir, true)) return true;
  setup.SetResultCode(rcNoInstallFolder);
  ShowStartupText(mkError, IDS_NO_INSTALL_INFO);
  return false;
}

void TStartupChecks::ShowStartupText(TSetupMessageKind Kind, int TextId) {
  const TSetup& setup = setup_;
  const auto& show = setup.environment_.ShowMessage;
  if (setup.Switches().Silent || !show) return;
  // The restart box belongs to the engine's window, when it has one; the error box to none.
  HWND owner = Kind == mkRestartPending && setup.HandleAllocated() ? setup.Handle() : nullptr;
  show(owner, Kind, LoadEngineText(TextId), setup.Settings.ProductName);
}

void TStartupChecks::RefuseStart() {
  setup_.DisableNext();
  classlib::Application().RequestClose();
}

}  // namespace engine
