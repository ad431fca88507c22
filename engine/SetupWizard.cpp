// TSetup's construction and its published properties, among them those kept in the frame.
#include "engine/SetupWizard.h"

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "engine/Journal.h"
#include "engine/wizard/SetupForm.h"
#include "foundation/StrLib.h"

namespace engine {

namespace {

std::string WithoutTrailingBackslash(std::string path) {
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace

TSetup::TSetup(classlib::TComponent* Owner) : TSetup(Owner, CurrentSetupEnvironment()) {}

TSetup::TSetup(classlib::TComponent* Owner, TSetupEnvironment Environment, TMacroTable& Macros)
    : classlib::TWinControl(Owner),
      environment_(std::move(Environment)),
      macros_(Macros),
      run_({[this] { return lines_.ExecuteLine(); }, [this] { return setupMode_; },
            [this](int Mode) { SetMode(Mode); }, [this](int Mode) { return JournalKeyOf(Mode); },
            [this](bool LineFailed) { lines_.RollbackBegins(LineFailed); }},
           journal::RegistryStore()),
      // The line run by the package table's reading of the line at CmdID.
      lines_({[this] { return LineNotes(); },
              [this] { return !ExecuteAction(Package().Action(static_cast<std::size_t>(CmdID()))).Ended; },
              [this] { return setupMode_ == smUninstalling; }, [this](bool Reboot) { SetReboot(Reboot); }}) {
  SetBounds(0, 0, 520, 400);
  frame_ = &classlib::CreateOwned<TSetupUI>(*this, environment_.ProgramFilesDir, environment_.SystemDir);
  progress_ = frame_;
  frame_->SetParent(this);
  frame_->SetAlign(classlib::TAlign::alClient);
  ConnectFrame();
  SetButtonHeight(21);
  SetButtonWidth(120);
  programFilesDir_ = WithoutTrailingBackslash(environment_.ProgramFilesDir);
  // The fields only: the frame's page list stays as it is until ViewPage is set.
  showBanner_ = true;
  showFooter_ = true;
  viewPage_ = TSetupPageSet{spWelcome, spLicense, spSelectFolder, spInstall, spFinish};
  tempDir_ = environment_.WindowsDir + "\\Temp\\";
  allowUnInstall_ = true;
  SetProvider("Tessarine");
  SetProductVersion("1.0.0.0");
  setupMode_ = smInstalling;
  modifyEnabled_ = true;
  const TSetupSwitches switches = ParseSetupSwitches(environment_.Args);
  setupMode_ = switches.Mode;
  silent_ = switches.Silent;
  force_ = switches.Force;
  logLevel_ = switches.LogLevel;
  nameSuffix_.clear();
}

TSetup::~TSetup() = default;

void TSetup::ReadProperties(const TSetupProperties& Values) {
  classlib::LoadComponent(*this, [&] {
    SetModifyEnabled(Values.ModifyEnabled);
    SetRebootOption(Values.RebootOption);
    SetAutoRoolback(Values.AutoRoolback);
    SetAcceptOS(Values.AcceptOS);
    SetButtonWidth(Values.ButtonWidth);
    SetButtonHeight(Values.ButtonHeight);
    SetCompressed(Values.Compressed);
    SetDataFile(Values.DataFile);
    SetProductName(Values.ProductName);
    SetProductDisplayName(Values.ProductDisplayName);
    SetProductFolder(Values.ProductFolder);
    SetProductVersion(Values.ProductVersion);
    SetViewPage(Values.ViewPage);
    SetActivePage(Values.ActivePage);
    SetEnableLeftLogo(Values.EnableLeftLogo);
    if (Values.WelcomeBitmap) SetWelcomeBitmap(*Values.WelcomeBitmap);
    if (Values.FinishBitmap) SetFinishBitmap(*Values.FinishBitmap);
    if (Values.BannerBitmap) SetBannerBitmap(*Values.BannerBitmap);
    if (Values.FooterBitmap) SetFooterBitmap(*Values.FooterBitmap);
    SetShowBanner(Values.ShowBanner);
    SetShowFooter(Values.ShowFooter);
    if (Values.ProductFont) SetProductFont(*Values.ProductFont);
    SetAllowUnInstall(Values.AllowUnInstall);
    SetProvider(Values.Provider);
    if (Values.Color) SetColor(*Values.Color);
    if (Values.Font) SetFont(*Values.Font);
    SetReboot(Values.Reboot);
    SetCompatableVersion(Values.CompatableVersion);
  });
}

void TSetup::Loaded() {
  if (auto* form = dynamic_cast<classlib::TForm*>(Parent())) frame_->Font().SetName(form->Font().Name());
  classlib::TWinControl::Loaded();
  if (!frame_->Flow.Pages.Empty()) FrameGetDescription(this, 0, frame_->WelcomeDescription());
}

std::string TSetup::SetupLogPath() const { return JournalKeyOf(setupMode_); }

std::string TSetup::JournalKeyOf(int Mode) const {
  if (SetupModeName(Mode).empty()) return {};
  return JournalKeyPath(productName_, productVersion_, Mode);
}

std::string TSetup::RebootMarkerPath() const { return environment_.WindowsDir + "\\" + productName_ + productVersion_; }

int TSetup::ButtonWidth() const { return frame_->ButtonWidth; }
void TSetup::SetButtonWidth(int Value) { frame_->ButtonWidth = Value; }
int TSetup::ButtonHeight() const { return frame_->ButtonHeight; }
void TSetup::SetButtonHeight(int Value) { frame_->ButtonHeight = Value; }

void TSetup::SetDataFile(const std::string& Value) {
  dataFile_ = foundation::FileNamePart(Value);
}

void TSetup::UpdateProductLabel(const std::string& Caption) { frame_->SetProductCaption(Caption); }

void TSetup::SetProductDisplayName(std::string Value) {
  productDisplayName_ = std::move(Value);
  UpdateProductLabel(nameSuffix_.empty() ? productDisplayName_ : productDisplayName_ + " " + nameSuffix_);
}

void TSetup::SetProductVersion(std::string Value) {
  productVersion_ = std::move(Value);
  UpdateProductLabel(productName_ + " " + productVersion_);
}

void TSetup::SetProvider(std::string Value) {
  if (Value.empty()) return;
  provider_ = std::move(Value);
  ApplyDefaultInstallDir();
}

void TSetup::SetProductFolder(std::string Value) {
  if (Value.empty()) return;
  productFolder_ = std::move(Value);
  ApplyDefaultInstallDir();
}

void TSetup::ApplyDefaultInstallDir() {
  frame_->TargetDir = programFilesDir_ + "\\" + provider_ + "\\" + productFolder_;
}

classlib::TBitmap& TSetup::WelcomeBitmap() { return frame_->Picture(TSetupUI::fpWelcome); }
void TSetup::SetWelcomeBitmap(const classlib::TBitmap& Value) { frame_->SetPicture(TSetupUI::fpWelcome, Value); }
classlib::TBitmap& TSetup::FinishBitmap() { return frame_->Picture(TSetupUI::fpFinish); }
void TSetup::SetFinishBitmap(const classlib::TBitmap& Value) { frame_->SetPicture(TSetupUI::fpFinish, Value); }
classlib::TBitmap& TSetup::BannerBitmap() { return frame_->Picture(TSetupUI::fpBanner); }
void TSetup::SetBannerBitmap(const classlib::TBitmap& Value) { frame_->SetPicture(TSetupUI::fpBanner, Value); }
classlib::TBitmap& TSetup::FooterBitmap() { return frame_->Picture(TSetupUI::fpFooter); }
void TSetup::SetFooterBitmap(const classlib::TBitmap& Value) { frame_->SetPicture(TSetupUI::fpFooter, Value); }
classlib::TBitmap& TSetup::ButtonPanelBitmap() { return frame_->Picture(TSetupUI::fpButtonPanel); }

void TSetup::SetFrameLayout(int WelcomeWidth, int WelcomeHeight, int ButtonPanelHeight, int FrameHeight) {
  frame_->SetFrameLayout(WelcomeWidth, WelcomeHeight, ButtonPanelHeight, FrameHeight);
}

void TSetup::StyleButtons() { frame_->StyleButtons(); }
void TSetup::RedrawButtons() { frame_->RedrawButtons(); }

void TSetup::SetShowBanner(bool Value) {
  showBanner_ = Value;
  frame_->SetBannerVisible(Value);
}

void TSetup::SetShowFooter(bool Value) {
  showFooter_ = Value;
  frame_->SetFooterVisible(Value);
}

classlib::TFont& TSetup::ProductFont() { return frame_->ProductFont(); }
void TSetup::SetProductFont(const classlib::TFont& Value) { frame_->ProductFont().Assign(Value); }

classlib::TColor TSetup::Color() const { return frame_->Color(); }
void TSetup::SetColor(classlib::TColor Value) { frame_->SetFrameColor(Value); }

classlib::TFont& TSetup::Font() { return frame_->Font(); }
void TSetup::SetFont(const classlib::TFont& Value) { frame_->SetFrameFont(Value); }

bool TSetup::Reboot() const { return frame_->Reboot; }
void TSetup::SetReboot(bool Value) { frame_->Reboot = Value; }

const TBeforeGetTextsEvent& TSetup::OnGetLicense() const { return frame_->BeforeGetLicense; }
void TSetup::SetOnGetLicense(TBeforeGetTextsEvent Handler) { frame_->BeforeGetLicense = std::move(Handler); }

void TSetup::SetViewPage(TSetupPageSet Value) {
  frame_->Flow.Pages.Clear();
  const auto& sheets = frame_->Sheets();
  for (int page = spWelcome; page <= spFinish; ++page) {
    if (!Value.Contains(static_cast<TSetupPage>(page))) continue;
    classlib::TComponent* sheet = sheets[static_cast<std::size_t>(page)];
    frame_->Flow.Pages.AddObject(sheet->Name().substr(2), sheet);
  }
  viewPage_ = Value;
}

void TSetup::SetActivePage(TSetupPage Value) {
  activePage_ = Value;
  if (Designing() && viewPage_.Contains(Value))
    frame_->SetActiveSheet(frame_->Sheets()[static_cast<std::size_t>(Value)]);
}

std::string TSetup::ProgramFolder() const { return WithoutTrailingBackslash(environment_.ProgramDir); }

std::string TSetup::GetInstallDir() {
  if (setupMode_ == smInstalling) macros_.SetBuiltIn(bmInstallDir, WithoutTrailingBackslash(frame_->TargetDir));
  return macros_.BuiltIn(bmInstallDir);
}

}  // namespace engine
