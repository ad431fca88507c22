// TfrmSetup: the program's only form. It hosts the installer component, whose wizard frame fills
// its body, turns the generic installer into this product's setup (layout, package data file, the
// ten components in their fixed order, the fingerprint components an uninstallation needs, the
// branding) and answers the installer's events: the installed version, the page descriptions and
// the banner, the licence, the status lines, errors, the pre-run checks and the work after a run.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <optional>
#include <string>

#include "app/BaseForm.h"
#include "app/PreRunChecks.h"
#include "engine/SetupWizard.h"

namespace devices {
class TAES1610;
class TAES1610PBA;
}  // namespace devices

namespace app {

// The window class by which a second setup finds the running one.
inline constexpr char kSetupWindowClass[] = "TfrmSetupSenkora KX5100";

class TfrmSetup : public TfrmBaseForm {
 public:
  // Made with classlib::CreateForm: the constructor reads the form resource (the installer is
  // created, its eleven events bound, then its stored properties read), and FormCreate runs once
  // the form is complete.
  explicit TfrmSetup(classlib::TComponent* Owner);

  std::string GetCustomClassName() override { return kSetupWindowClass; }

  // The installer component, named "Setup"; owned by the form.
  engine::TSetup* setup = nullptr;
  // The fingerprint components of an uninstallation (owned by the form); null otherwise.
  devices::TAES1610* AES1610 = nullptr;
  devices::TAES1610PBA* PreBoot = nullptr;
  // Set when the run has ended inside FormCreate (a silent run, or one without its windows): the
  // process's exit code. The program then tears its units down and ends with it.
  std::optional<int> ExitCode;
  // The exit code once the wizard's message loop has ended: 0, or, for a run the engine refused
  // to start (its checks, the pre-run checks, a missing package data file), the refusal's
  // non-zero ResultCode, so that a caller never takes a refusal for success.
  int LoopExitCode = 0;
  // What the pre-run checks reach outside themselves; bound to the real ones by the constructor.
  TPreRunActions PreRunActions;

  // Published handlers.
  void FormCreate(classlib::TObject* Sender) override;
  // Redraws the wizard buttons in their own style after the form was painted.
  void FormPaint(classlib::TObject* Sender);
  void SetupGetVersion(classlib::TObject* Sender, std::string& Version);
  void SetupBeforeExecute(classlib::TObject* Sender, int CmdID, bool& CanExec);
  void SetupGetDescription(classlib::TObject* Sender, const std::string& PageName,
                           classlib::TStaticText* Desc);
  void SetupBeforePageChange(classlib::TObject* Sender, const std::string& FromPage,
                             const std::string& ToPage, bool& CanChange);
  void SetupGetImage(classlib::TObject* Sender, const std::string& PageName, engine::TBitmpKind Kind,
                     classlib::TImage*& Image);
  void SetupGetLicense(classlib::TObject* Sender, foundation::TStringList& Texts);
  void SetupBtnClick(classlib::TObject* Sender, engine::TButtonStatus Button, const std::string& PageName,
                     std::string& TargetPageName);
  void SetupBeforeCopy(classlib::TObject* Sender, int CmdID, std::string& FileName, bool& CanExec);
  void SetupGetStatus(classlib::TObject* Sender, int CmdID, std::string& Status);
  void SetupError(classlib::TObject* Sender, int CmdID, int SetupMode, int ErrorCode);
  void SetupDone(classlib::TObject* Sender);
  // Bound to no event: when uninstalling, the install folder from the product key.
  void SetupGetInstallDir(classlib::TObject* Sender, std::string& InstallDir);

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ReadFormResource();
  void BindSetupEvents();
  void CreateFingerprintComponents();
  // The wizard's pictures: the welcome and finish image, the banner and the button panel. A
  // silent run shows none of them and loads none.
  void LoadPictures();
  void InstallDone();
  void UninstallDone();
};

// The installer's stored properties as the form resource gives them.
engine::TSetupProperties SetupFormProperties();

}  // namespace app
#endif
