// The main form's answers to the installer's events.
#include <windows.h>

#include "app/FileProtector.h"
#include "app/MainForm.h"
#include "app/NavigationSettings.h"
#include "app/ProductConstants.h"
#include "app/ProgramPath.h"
#include "app/UninstallCleanup.h"
#include "app/components/StatusHooks.h"
#include "classlib/StdCtrls.h"
#include "devices/AES1610PBA.h"
#include "engine/EngineTexts.h"
#include "foundation/FileLib.h"
#include "foundation/RegLib.h"
#include "foundation/StrLib.h"
#include "foundation/WinLib.h"
#include "resources/TextIds.h"

namespace app {

using classlib::TObject;

namespace {

constexpr int kWizardBanner = 143;

bool RunsUnderWow64() {
  try {
    return foundation::IsWow64();
  } catch (const std::exception&) {
    return false;  // the query itself failed: taken as a 32-bit system
  }
}

}  // namespace

// The empty last argument is the answer when the product key holds no version, so a first
// installation reports an empty string.
void TfrmSetup::SetupGetVersion(TObject*, std::string& Version) {
  Version = foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "Version", "");
}

void TfrmSetup::SetupBeforeExecute(TObject*, int, bool& CanExec) {
  CanExec = app::SetupBeforeExecute(setup->SetupMode(), setup->Switches().Silent, PreRunActions);
}

void TfrmSetup::SetupGetDescription(TObject*, const std::string& PageName, classlib::TStaticText* Desc) {
  const int mode = setup->SetupMode();
  // In any other mode, a repair for instance, the label keeps the text it has.
  if (Desc == nullptr || (mode != engine::smInstalling && mode != engine::smUninstalling)) return;
  const bool installing = mode == engine::smInstalling;
  if (PageName == "Welcome")
    Desc->SetCaption(
        engine::LoadEngineText(installing ? IDS_WELCOME_INSTALL_DESC : IDS_WELCOME_UNINSTALL_DESC));
  else if (PageName == "Finish")
    Desc->SetCaption(
        engine::LoadEngineText(installing ? IDS_FINISH_INSTALL_DESC : IDS_FINISH_UNINSTALL_DESC));
}

void TfrmSetup::SetupBeforePageChange(TObject*, const std::string&, const std::string&, bool&) {}

void TfrmSetup::SetupGetImage(TObject*, const std::string&, engine::TBitmpKind Kind,
                              classlib::TImage*& Image) {
  if (Kind != engine::ikBanner || Image == nullptr || setup->Switches().Silent) return;
  Image->Picture().SetHandle(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kWizardBanner)));
  Image->PictureChanged();
}

void TfrmSetup::SetupGetLicense(TObject*, foundation::TStringList& Texts) {
  // At most IDS_LICENSE_PIECES consecutive text ids are read. A piece that is exactly "{NO}" ends
  // the licence early and is not added itself: with it at offset 3, Texts gains the pieces at
  // offsets 0 to 2.
  for (int i = 0; i < IDS_LICENSE_PIECES; ++i) {
    std::string piece = engine::LoadEngineText(IDS_LICENSE_FIRST + i);
    if (piece == "{NO}") break;
    piece = foundation::ReplaceAll("{CName1}", LoadCustomResString(IDS_COMPANY_NAME_1), piece);
    piece = foundation::ReplaceAll("{CName2}", LoadCustomResString(IDS_COMPANY_NAME_2), piece);
    Texts.Add(piece);
  }
}

void TfrmSetup::SetupBtnClick(TObject*, engine::TButtonStatus, const std::string&, std::string&) {}

void TfrmSetup::SetupBeforeCopy(TObject*, int, std::string&, bool& CanExec) { CanExec = true; }

void TfrmSetup::SetupGetStatus(TObject*, int, std::string& Status) {
  RunStatusHooks(*setup, Status);
  Status.clear();  // the hooks did the work: the wizard shows no text for these lines
}

// An uninstallation that fails must not leave the setup's file name among the processes allowed to
// touch the protected user data. No exception may leave here either, as the installer is already
// handling an error.
void TfrmSetup::SetupError(TObject*, int, int, int) {
  if (setup->SetupMode() != engine::smUninstalling) return;
  try {
    RevokeSetupAccessToUserData();
  } catch (...) {
    // Without the driver nothing was given: nothing to take back.
  }
}

// The mode is read now, not remembered from the start, because a repair run can turn into an
// uninstallation on the way.
void TfrmSetup::SetupDone(TObject*) {
  if (setup->SetupMode() == engine::smInstalling) InstallDone();
  if (setup->SetupMode() == engine::smUninstalling) UninstallDone();
}

void TfrmSetup::InstallDone() {
  const std::string installDir = setup->GetInstallDir();
  // From the program's folder by its wide path, whatever code page the folder's name lies in.
  foundation::CopyFolderW(foundation::AnsiToWide(installDir), ProgramFolderW() + L"\\doc", L"*", L"", -1);
  if (foundation::ReadRegInteger(HKEY_CURRENT_USER, kNavigationKey, "NavigationMode", -1) == -1)
    SetNavParam(1, 0, true, "");
  std::string command(1, '"');  // built by appending: GCC 12 warns wrongly on "..." + string here
  command += installDir;
  command += "\\Int15DriverSetup.exe\"";
  command += RunsUnderWow64() ? " x64" : " x86";
  setup->Script().RunProgram(command, true, -1, SW_SHOWNORMAL);
}

void TfrmSetup::UninstallDone() {
  // A repair run that became an uninstallation on the Modify page has no fingerprint
  // components yet: made now, the pre-boot store is cleared as in a "/u" run.
  CreateFingerprintComponents();
  // PreBoot is set by the call above, which returns at once when the components exist, so the
  // cleanup has to come after it.
  RunUninstallCleanup(setup->GetInstallDir(), AppDataSubPath(), PreBoot);
}

void TfrmSetup::SetupGetInstallDir(TObject*, std::string& InstallDir) {
  if (setup->SetupMode() == engine::smUninstalling)
    InstallDir = foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", "");
}

}  // namespace app
