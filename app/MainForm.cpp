#include "app/MainForm.h"

#include "app/FileProtector.h"
#include "app/ProductConstants.h"
#include "app/components/ComponentRegistration.h"
#include "app/components/StatusHooks.h"
#include "classlib/Forms.h"
#include "devices/AES1610.h"
#include "devices/AES1610PBA.h"
#include "engine/EngineTexts.h"
#include "engine/Journal.h"
#include "engine/ResultCodes.h"
#include "foundation/DebugLib.h"
#include "foundation/RegLib.h"

namespace app {

using classlib::TObject;

namespace {

constexpr int kWelcomeBitmap = 161;  // welcome and finish pages
constexpr int kFormBanner = 119;
constexpr int kFrameFooter = 160;

// The name the wizard's product label always shows, with the model line below it; a line feed
// before the carriage return, as the suite has always written it.
constexpr char kProductDisplayName[] = "Ysel Palvenor fingerprint solution\n\rKX5100A 5.0.1.2";
constexpr char kInstallCaption[] = "Ysel Palvenor fingerprint solution > Installation";
constexpr char kUninstallCaption[] = "Ysel Palvenor fingerprint solution > Uninstallation";

classlib::TFont SuiteFont(bool Bold) {
  classlib::TFont font;
  font.SetCharset(DEFAULT_CHARSET);
  font.SetColor(classlib::clWindowText);
  font.SetHeight(-12);
  font.SetName("Microsoft Sans Serif");
  font.SetBold(Bold);
  return font;
}

// The units in the order that fixes the script order and the layout of "Setup.bin".
void RegisterSuiteComponents(engine::TSetup& Setup) {
  for (const TComponentUnit* unit : SuiteComponents())
    RegisterComponentUnit(Setup, *unit);  // refused only for a file name registered twice, which no table has
}

// A refused run's exit code: its ResultCode, never 0.
int RefusalCode(int ResultCode) { return ResultCode != engine::rcSuccess ? ResultCode : engine::rcNotRun; }

}  // namespace

engine::TSetupProperties SetupFormProperties() {
  using namespace foundation;
  engine::TSetupProperties p;
  p.ModifyEnabled = true;
  p.RebootOption = engine::roDependOption;
  p.AutoRoolback = true;  // the stored property's name, misspelt
  for (TWin32Version v : {wvWin2000P, wvWin2000S, wvWin2000A, wvWin2000D, wvWinXPH, wvWinXPP, wvWin2003S,
                          wvWin2003W, wvWin2003E, wvWin2003D, wvWinVista, wvWinXP64, wvWinVista64})
    p.AcceptOS.Include(v);
  p.ButtonWidth = 120;
  p.ButtonHeight = 21;
  p.Compressed = false;
  p.ProductFolder.assign(1, ' ');  // one blank; assigned so, GCC 12 warns wrongly on " " here
  p.ProductVersion = "1.0.0.0";
  p.ViewPage = {engine::spWelcome, engine::spLicense, engine::spSelectFolder, engine::spInstall,
                engine::spFinish};
  p.ActivePage = engine::spWelcome;
  p.EnableLeftLogo = true;
  p.ShowBanner = false;
  p.ShowFooter = false;
  p.ProductFont = SuiteFont(true);
  p.AllowUnInstall = true;
  p.Provider.assign(1, ' ');
  p.Color = classlib::clBtnFace;
  p.Font = SuiteFont(false);
  p.Reboot = true;
  return p;
}

TfrmSetup::TfrmSetup(classlib::TComponent* Owner) : TfrmBaseForm(Owner, true) {
  ReadFormResource();
  PreRunActions.VerifyResourceLibrary = [] { return VerifyResourceLibrarySignature(CustomResPath()); };
  PreRunActions.ShowError = [this](const std::string& Text, const std::string& Caption) {
    MessageBoxA(Handle(), Text.c_str(), Caption.c_str(), MB_OK);
  };
  PreRunActions.AskYesNo = [this](const std::string& Text, const std::string& Caption) {
    return MessageBoxA(Handle(), Text.c_str(), Caption.c_str(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
  };
  PreRunActions.StartProgram = StartWithOwnConsole;
  PreRunActions.AllowSetupAccessToUserData = AllowSetupAccessToUserData;
  PreRunActions.BeforeInstall = FPDriverBeforeInstall;
  PreRunActions.LoadText = engine::LoadEngineText;
  PreRunActions.ProductInstalled = [this] {
    return !foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", "").empty() ||
           engine::journal::KeyExists(setup->SetupLogPath());
  };
  PreRunActions.LogRefusal = [this](const std::string& Text) {
    if (setup->Switches().LogLevel < engine::llLines) return;
    // As the engine logs a failure: the code the refused run ends with, and why.
    foundation::SetDebugFileName(setup->ScriptLogPath());
    foundation::WriteDebugStr("ErrorEvent: " + std::to_string(engine::rcNotRun) + "-" + Text);
  };
  PreRunActions.ProductName = ProductFullName();
}

void TfrmSetup::ReadFormResource() {
  SetName("frmSetup");
  SetCaption("frmSetup");
  SetClientSize(619, 480);
  imgBanner->SetBounds(0, 0, 619, 59);
  imgBanner->SetAlign(classlib::TAlign::alTop);
  imgFooter->SetBounds(0, 56, 619, 48);
  imgFooter->SetVisible(false);
  pnlBody->SetBounds(0, 59, 619, 407);
  // Streaming creates the installer, which builds its frame and reads the command line; its
  // events are bound before its stored properties are read, which already fire one of them.
  setup = &classlib::CreateOwned<engine::TSetup>(*this);
  setup->SetName("Setup");
  setup->SetParent(pnlBody);
  setup->SetBounds(0, 0, 619, 410);
  BindSetupEvents();
  setup->ReadProperties(SetupFormProperties());
}

void TfrmSetup::BindSetupEvents() {
  setup->Surface().SetOnGetLicense([this](TObject* s, foundation::TStringList& t) { SetupGetLicense(s, t); });
  setup->Events.OnBeforeCopy = [this](TObject* s, int id, std::string& f, bool& c) { SetupBeforeCopy(s, id, f, c); };
  setup->Events.OnBeforeExecute = [this](TObject* s, int id, bool& c) { SetupBeforeExecute(s, id, c); };
  setup->Events.OnGetStatus = [this](TObject* s, int id, std::string& t) { SetupGetStatus(s, id, t); };
  setup->Events.OnDone = [this](TObject* s) { SetupDone(s); };
  setup->Events.OnError = [this](TObject* s, int id, int mode, int code) { SetupError(s, id, mode, code); };
  setup->Events.OnGetVersion = [this](TObject* s, std::string& v) { SetupGetVersion(s, v); };
  setup->Events.OnGetDescription = [this](TObject* s, const std::string& p, classlib::TStaticText* d) {
    SetupGetDescription(s, p, d);
  };
  setup->Events.OnBeforePageChange = [this](TObject* s, const std::string& f, const std::string& t, bool& c) {
    SetupBeforePageChange(s, f, t, c);
  };
  setup->Events.OnGetImage = [this](TObject* s, const std::string& p, engine::TBitmpKind k, classlib::TImage*& i) {
    SetupGetImage(s, p, k, i);
  };
  setup->Events.OnBtnClick = [this](TObject* s, engine::TButtonStatus b, const std::string& p, std::string& t) {
    SetupBtnClick(s, b, p, t);
  };
}

void TfrmSetup::CreateFingerprintComponents() {
  if (AES1610) return;
  AES1610 = &devices::CreateAES1610Device(*this);
  PreBoot = &classlib::CreateOwned<devices::TAES1610PBA>(*this);
  PreBoot->SetFPVcl(AES1610);
}

void TfrmSetup::LoadPictures() {
  HINSTANCE module = GetModuleHandleA(nullptr);
  classlib::TBitmap welcome;
  welcome.SetHandle(LoadBitmapA(module, MAKEINTRESOURCEA(kWelcomeBitmap)));
  setup->Surface().SetWelcomeBitmap(welcome);
  setup->Surface().SetFinishBitmap(welcome);
  LoadBannerBitmaps(module, MAKEINTRESOURCEA(kFormBanner), nullptr);
  setup->Surface().ButtonPanelBitmap().SetHandle(LoadBitmapA(module, MAKEINTRESOURCEA(kFrameFooter)));
}

void TfrmSetup::FormCreate(TObject* Sender) {
  TfrmBaseForm::FormCreate(Sender);
  SetColor(classlib::clWhite);
  setup->SetDataFile("Setup.bin");
  imgFooter->SetTop(0);
  imgFooter->SetHeight(0);
  imgFooter->SetVisible(false);
  setup->Surface().SetButtonWidth(99);
  setup->Surface().SetButtonHeight(26);
  setup->Surface().SetFrameLayout(185, 365, 48, 413);
  if (setup->SetupMode() == engine::smInstalling) SetCaption(kInstallCaption);
  if (setup->SetupMode() == engine::smUninstalling) SetCaption(kUninstallCaption);
  // The 64-bit libraries are registered as files of the real system folder, which this 32-bit
  // program reaches under WOW64 only with the redirection off: the engine turns it off for their
  // copy and removal.
  RegisterSuiteComponents(*setup);
  if (setup->SetupMode() == engine::smUninstalling) {
    HelpKeyword = "inst_un.htm";
    CreateFingerprintComponents();
  } else {
    HelpKeyword = "inst_in.htm";
  }
  setup->Surface().Font().SetName("Microsoft Sans Serif");
  setup->Settings.ModifyEnabled = false;
  setup->SetNameSuffix("");
  // Each of the first four recomputes the default install folder or the product label.
  setup->SetProvider(MakerName());
  setup->Settings.ProductName = ProductFullName();
  setup->SetProductVersion(kProductVersion);
  setup->SetProductFolder(ProductFullName());
  setup->SetProductDisplayName(kProductDisplayName);
  setup->Surface().SetColor(Color());
  if (!setup->Switches().Silent) LoadPictures();
  setup->Surface().StyleButtons();
  try {
    if (!setup->Execute()) LoopExitCode = RefusalCode(setup->ResultCode());
  } catch (const classlib::ECreateWindowError&) {
    ExitCode = setup->ResultCode();  // without its windows the run cannot begin, silent or not
    return;
  } catch (const std::exception& e) {
    // Reported as an error of the form's creation; a silent run shows nothing.
    if (!setup->Switches().Silent) classlib::ShowMessageBox(e.what(), Caption(), MB_OK | MB_ICONSTOP);
    LoopExitCode = RefusalCode(setup->ResultCode());
  }
  if (setup->Switches().Silent) ExitCode = setup->ResultCode();
}

void TfrmSetup::FormPaint(TObject*) { setup->Surface().RedrawButtons(); }

LRESULT TfrmSetup::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = TfrmBaseForm::WndProc(message, wParam, lParam);
  if (message == WM_PAINT) FormPaint(this);
  return result;
}

}  // namespace app
