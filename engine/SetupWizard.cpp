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

// Takes off one backslash at most, so that joining with "\" gives a single separator: "C:\Apps\"
// becomes "C:\Apps", and "C:\" becomes "C:".
std::string WithoutTrailingBackslash(std::string path) {
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

// The install folder the frame offers: the provider's folder under the programs folder, and the
// product's folder in it.
std::string DefaultInstallDir(const std::string& ProgramFiles, const std::string& Provider,
                              const std::string& Folder) {
  return ProgramFiles + "\\" + Provider + "\\" + Folder;
}

}  // namespace

TSetup::TSetup(classlib::TComponent* Owner) : TSetup(Owner, CurrentSetupEnvironment()) {}

TSetup::TSetup(classlib::TComponent* Owner, TSetupEnvironment Environment, TMacroTable& Macros)
    : classlib::TWinControl(Owner),
      environment_(std::move(Environment)),
      macros_(Macros),
      frame_(&classlib::CreateOwned<TSetupUI>(*this, environment_.ProgramFilesDir, environment_.SystemDir)),
      surface_(*frame_),
      run_({[this] { return lines_.ExecuteLine(); }, [this] { return setupMode_; },
            [this](int Mode) { SetMode(Mode); }, [this](int Mode) { return JournalKeyOf(Mode); },
            [this](bool LineFailed) { lines_.RollbackBegins(LineFailed); }},
           journal::RegistryStore()),
      // The line run by the package table's reading of the line at CmdID.
      lines_({[this] { return LineNotes(); },
              [this] { return !ExecuteAction(Package().Action(static_cast<std::size_t>(CmdID()))).Ended; },
              [this] { return setupMode_ == smUninstalling; }, [this](bool Reboot) { SetReboot(Reboot); }}) {
  SetBounds(0, 0, 520, 400);
  progress_ = frame_;
  frame_->SetParent(this);
  frame_->SetAlign(classlib::TAlign::alClient);
  frameHost_ = ConnectFrame(*this);
  surface_.SetButtonHeight(21);
  surface_.SetButtonWidth(120);
  programFilesDir_ = WithoutTrailingBackslash(environment_.ProgramFilesDir);
  // The fields only: the frame's page list stays as it is until ViewPage is set.
  viewPage_ = TSetupPageSet{spWelcome, spLicense, spSelectFolder, spInstall, spFinish};
  tempDir_ = environment_.WindowsDir + "\\Temp\\";
  SetProvider("Tessarine");
  SetProductVersion("1.0.0.0");
  setupMode_ = smInstalling;
  switches_ = ParseSetupSwitches(environment_.Args);
  setupMode_ = switches_.Mode;
  nameSuffix_.clear();
}

TSetup::~TSetup() = default;

void TSetup::ReadProperties(const TSetupProperties& Values) {
  classlib::LoadComponent(*this, [&] {
    Settings.ModifyEnabled = Values.ModifyEnabled;
    Settings.RebootOption = Values.RebootOption;
    Settings.AutoRoolback = Values.AutoRoolback;
    Settings.AcceptOS = Values.AcceptOS;
    surface_.SetButtonWidth(Values.ButtonWidth);
    surface_.SetButtonHeight(Values.ButtonHeight);
    Settings.Compressed = Values.Compressed;
    SetDataFile(Values.DataFile);
    Settings.ProductName = Values.ProductName;
    SetProductDisplayName(Values.ProductDisplayName);
    SetProductFolder(Values.ProductFolder);
    SetProductVersion(Values.ProductVersion);
    SetViewPage(Values.ViewPage);
    SetActivePage(Values.ActivePage);
    Settings.EnableLeftLogo = Values.EnableLeftLogo;
    if (Values.WelcomeBitmap) surface_.SetWelcomeBitmap(*Values.WelcomeBitmap);
    if (Values.FinishBitmap) surface_.SetFinishBitmap(*Values.FinishBitmap);
    if (Values.BannerBitmap) surface_.SetBannerBitmap(*Values.BannerBitmap);
    if (Values.FooterBitmap) surface_.SetFooterBitmap(*Values.FooterBitmap);
    surface_.SetShowBanner(Values.ShowBanner);
    surface_.SetShowFooter(Values.ShowFooter);
    if (Values.ProductFont) surface_.SetProductFont(*Values.ProductFont);
    Settings.AllowUnInstall = Values.AllowUnInstall;
    SetProvider(Values.Provider);
    if (Values.Color) surface_.SetColor(*Values.Color);
    if (Values.Font) surface_.SetFont(*Values.Font);
    SetReboot(Values.Reboot);
    Settings.CompatableVersion = Values.CompatableVersion;
  });
}

void TSetup::Loaded() {
  if (auto* form = dynamic_cast<classlib::TForm*>(Parent())) frame_->Font().SetName(form->Font().Name());
  classlib::TWinControl::Loaded();
  if (!frame_->Flow.Pages.Empty() && frame_->OnGetDescription)
    frame_->OnGetDescription(this, 0, frame_->WelcomeDescription());
}

std::string TSetup::SetupLogPath() const { return JournalKeyOf(setupMode_); }

std::string TSetup::JournalKeyOf(int Mode) const {
  if (SetupModeName(Mode).empty()) return {};
  return JournalKeyPath(Settings.ProductName, productVersion_, Mode);
}

std::string TSetup::RebootMarkerPath() const {
  return environment_.WindowsDir + "\\" + Settings.ProductName + productVersion_;
}

// The folder is dropped because StartLoader passes this name together with the running program's
// folder: "D:\Build\data.bin" is kept as "data.bin".
void TSetup::SetDataFile(const std::string& Value) {
  dataFile_ = foundation::FileNamePart(Value);
}

void TSetup::SetProductDisplayName(std::string Value) {
  productDisplayName_ = std::move(Value);
  frame_->SetProductCaption(nameSuffix_.empty() ? productDisplayName_
                                                : productDisplayName_ + " " + nameSuffix_);
}

void TSetup::SetProductVersion(std::string Value) {
  productVersion_ = std::move(Value);
  frame_->SetProductCaption(Settings.ProductName + " " + productVersion_);
}

void TSetup::SetProvider(std::string Value) {
  if (Value.empty()) return;
  provider_ = std::move(Value);
  frame_->TargetDir = DefaultInstallDir(programFilesDir_, provider_, productFolder_);
}

void TSetup::SetProductFolder(std::string Value) {
  if (Value.empty()) return;
  productFolder_ = std::move(Value);
  frame_->TargetDir = DefaultInstallDir(programFilesDir_, provider_, productFolder_);
}

bool TSetup::Reboot() const { return frame_->Reboot; }
void TSetup::SetReboot(bool Value) { frame_->Reboot = Value; }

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

// The value is stored in any case, but the sheet is brought to the front only at design time and
// only when the page is in the page set.
void TSetup::SetActivePage(TSetupPage Value) {
  activePage_ = Value;
  if (Designing() && viewPage_.Contains(Value))
    frame_->SetActiveSheet(frame_->Sheets()[static_cast<std::size_t>(Value)]);
}

std::string TSetup::ProgramFolder() const { return WithoutTrailingBackslash(environment_.ProgramDir); }

// While installing, the macro is renewed at each call, so a folder changed in the frame takes
// effect at once. In the other modes the stored value is returned as it is, so it must have been
// set before.
std::string TSetup::GetInstallDir() {
  if (setupMode_ == smInstalling) macros_.SetBuiltIn(bmInstallDir, WithoutTrailingBackslash(frame_->TargetDir));
  return macros_.BuiltIn(bmInstallDir);
}

}  // namespace engine
