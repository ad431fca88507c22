// The wizard frame's navigation: page preparation, Back and Next, the Install and Finish pages,
// the Cancel button, the private message and the silent run's walk through the flow.
#include <windows.h>

#include "classlib/Application.h"
#include "foundation/Exception.h"
#include "engine/EngineTexts.h"
#include "engine/wizard/SetupForm.h"
#include "engine/ResultCodes.h"
#include "foundation/WinLib.h"
#include "resources/TextIds.h"

namespace engine {

using namespace classlib;

namespace {

bool AcceptableFolder(const std::string& folder) { return folder.find(',') == std::string::npos; }

// Result texts by Mode mod 4: {failure, success}.
constexpr int kResultTexts[4][2] = {{IDS_INSTALL_FAILED, IDS_INSTALL_SUCCEEDED}, {IDS_UNINSTALL_FAILED, IDS_UNINSTALL_SUCCEEDED}, {IDS_UPGRADE_FAILED, IDS_UPDATE_SUCCEEDED}, {IDS_REPAIR_FAILED, IDS_REPAIR_SUCCEEDED}};

}  // namespace

int TSetupUI::InsertPageAfter(std::string_view AfterName, const std::string& NewName, TWinControl* Sheet) {
  if (Flow.Pages.IndexOf(AfterName) < 0) return -1;
  TTabSheet& sheet = CreateOwned<TTabSheet>(*FPages);
  sheet.SetName("ts" + NewName);
  sheet.SetTabVisible(false);
  sheet.SetPageControl(FPages);
  Sheet->SetAlign(TAlign::alClient);
  Sheet->SetParent(&sheet);
  return Flow.InsertAfter(AfterName, NewName, &sheet);
}

void TSetupUI::Start(int Mode) {
  this->Mode = Mode;
  StartTexts(Mode);
  Flow.Current = 0;
  FPages->SetActivePage(tsWelcome);
  AdjustJapaneseFonts();
  if (Host && Host->LeftLogo()) AddLeftLogos();
  pnBtnsResize();  // the buttons' texts and fonts are final now
  ArrangeControls();
  ShowPage(0, 0);
}

void TSetupUI::StartTexts(int Mode) {
  switch (Mode) {
    case smUninstalling:
      lblWelcome->SetCaption(LoadEngineText(IDS_THANK_YOU));
      lblProc->SetCaption(LoadEngineText(IDS_UNINSTALLING) + "...");
      lblNext->SetCaption(LoadEngineText(IDS_NEXT_TO_UNINSTALL));
      lblFinish->SetCaption(LoadEngineText(IDS_UNINSTALL_SUCCEEDED));
      break;
    case smUpgrading:
      lblProc->SetCaption(LoadEngineText(IDS_UPDATING) + "...");
      lblNext->SetCaption(LoadEngineText(IDS_NEXT_TO_UPDATE));
      break;
    case smRepairing:
      tsModify->SetVisible(true);
      InsertPageAfter("Welcome", "Modify", tsModify);
      lblNext->SetCaption(LoadEngineText(IDS_NEXT_TO_MAINTAIN));
      break;
    case smWizard:
      Finished = true;
      lblNext->SetCaption("");
      break;
    default:
      break;
  }
}

bool TSetupUI::ShowPage(int FromIdx, int ToIdx) {
  // A move outside the page list is refused.
  if (ToIdx < 0 || ToIdx >= static_cast<int>(Flow.Pages.Count())) return false;
  bool canChange = true;
  if (BeforePageChange) BeforePageChange(this, FromIdx, ToIdx, canChange);
  if (!canChange) return false;
  const std::string name = Flow.PageName(ToIdx);
  TStaticText* desc = nullptr;
  PreparePage(name, ToIdx, desc);
  // A failed run's Finish page keeps the failure text that its button shows too: what an
  // application says of the page tells of a run that went through.
  if (OnGetDescription && !(name == "Finish" && !Finished)) {
    OnGetDescription(this, ToIdx, desc);
    if (desc) desc->Invalidate();
  }
  auto* sheet = dynamic_cast<TTabSheet*>(Flow.Pages.Objects(static_cast<std::size_t>(ToIdx)));
  if (sheet) {
    FPages->SetActivePage(sheet);
    ContentImage->SetParent(sheet);
    ContentImage->Picture().SetHandle(nullptr);
    ContentImage->SendToBack();
  }
  if (AfterPageChange) AfterPageChange(this, ToIdx);
  return true;
}

void TSetupUI::PreparePage(const std::string& Name, int ToIdx, TStaticText*& Desc) {
  if (Name == "Welcome") {
    btnBack->SetEnabled(false);
  } else if (Name == "Modify") {
    if (OnGetDescription) {
      OnGetDescription(this, ToIdx, UpdateMsg);
      OnGetDescription(this, ToIdx, RepairMsg);
    }
    if (Host) UninstallMsg->SetCaption(Host->ExpandText(UninstallMsg->Caption()));
    Desc = UninstallMsg;
  } else if (Name == "License") {
    foundation::TStringList lines;
    if (BeforeGetLicense) BeforeGetLicense(this, lines);
    memLicense->SetText(lines.Text());
    rbReject->SetChecked(true);
    btnNext->SetEnabled(false);
    Desc = lblContract;
  } else if (Name == "SelectFolder") {
    lblTar->SetCaption(TargetDir);
    Desc = lblSelectDir;
  } else if (Name == "Install") {
    Desc = lblProc;
  } else if (Name == "Finish") {
    PrepareFinishPage();
    Desc = lblFinish;
  }
}

void TSetupUI::PrepareFinishPage() {
  lblFinish->SetCaption(LoadEngineText(ResultTextId(Finished)));
  btnBack->SetVisible(false);
  btnNext->SetVisible(false);
  btnNext->SetDefault(false);
  btnCancel->SetDefault(true);
  btnCancel->SetCaption(Finished ? LoadEngineText(IDS_FINISH) : LoadEngineText(ResultTextId(false)));
  pnBtnsResize();  // a failure text may need a wider button
  lbPleaseRestart->SetVisible(Reboot);
  rdYesToRestart->SetVisible(Reboot);
  rdNotToRestart->SetVisible(Reboot);
  btnCancel->SetEnabled(true);
}

int TSetupUI::ResultTextId(bool success) const {
  return kResultTexts[((Mode % 4) + 4) % 4][success ? 1 : 0];
}

std::string TSetupUI::GetResultText() const {
  return Finished ? LoadEngineText(IDS_FINISHED) : LoadEngineText(ResultTextId(false));
}

void TSetupUI::MoveNext(TObject* Sender) {
  // Script lines split their arguments at ",": a folder with one cannot be installed to. The
  // wizard stays on the folder page (a silent run ends there as a failure).
  if (Flow.CurrentName() == "SelectFolder" && !AcceptableFolder(TargetDir)) {
    FailSilentRun();
    return;
  }
  TargetPage = Flow.NextTarget();
  if (OnBtnClick) OnBtnClick(Sender, bsNext, Flow.CurrentName(), TargetPage);
  GoNext();
  if (FPages->ActivePage() == tsInstall && RunInstallPage()) EndInstallPage();
}

void TSetupUI::GoNext() {
  btnBack->SetEnabled(true);
  btnNext->SetEnabled(Flow.HasNext());
  const int to = Flow.IndexOf(TargetPage);
  if (ShowPage(Flow.Current, to)) Flow.Current = to;
}

void TSetupUI::btnBackClick(TObject* Sender) {
  TargetPage = Flow.PreviousTarget();
  if (OnBtnClick) OnBtnClick(Sender, bsPrevious, Flow.CurrentName(), TargetPage);
  GoBack();
}

void TSetupUI::GoBack() {
  btnBack->SetEnabled(Flow.Current > 1);
  btnNext->SetEnabled(true);
  const int to = Flow.IndexOf(TargetPage);
  if (ShowPage(Flow.Current, to)) Flow.Current = to;
}

bool TSetupUI::RunInstallPage() {
  btnCancel->SetEnabled(false);
  btnBack->SetEnabled(false);
  btnNext->SetEnabled(false);
  try {
    if (OnInstall) OnInstall(this, Finished);
  } catch (...) {
    // The install step ended with an error: Cancel stays available so that the user can
    // leave, and the error goes on to the error display. A silent run shows nothing and ends
    // here with the code of the failing step.
    btnCancel->SetEnabled(true);
    Finished = false;
    if (!FailSilentRun()) throw;
    return false;
  }
  btnNext->SetVisible(Flow.HasNext());
  btnCancel->SetEnabled(true);
  return true;
}

bool TSetupUI::FailSilentRun() {
  if (!Host || !Host->Silent()) return false;
  // Ended as the Cancel button ends a failed run: reported as bsCancel, so that the engine ends
  // the run's journal and nothing of the run stays behind.
  try {
    std::string target;
    if (OnBtnClick) OnBtnClick(btnCancel, bsCancel, Flow.CurrentName(), target);
  } catch (...) {
    // The run ends all the same.
  }
  Host->SignalFinish(Host->RunResult() != rcSuccess ? Host->RunResult() : rcNotRun);
  silentEnded_ = true;
  Application().Terminate();
  return true;
}

void TSetupUI::EndInstallPage() {
  if (Flow.HasFinish()) {
    MoveNext(btnNext);
    return;
  }
  btnCancel->SetCaption(GetResultText());
  pnBtnsResize();
  lblProc->SetCaption(LoadEngineText(ResultTextId(Finished)));
  // Without a Finish page nothing else would end a silent run.
  if (Host && Host->Silent()) EndSilentRun();
}

void TSetupUI::EndSilentRun() {
  Host->SignalFinish(Finished ? rcSuccess : Host->RunResult());
  silentEnded_ = true;
  Application().Terminate();
}

void TSetupUI::EndRun(TObject* Sender) {
  TargetPage.clear();
  const std::string page = Flow.CurrentName();
  const bool last = Flow.IsLast();
  if (OnBtnClick) OnBtnClick(Sender, last && Finished ? bsFinish : bsCancel, page, TargetPage);
  if (Reboot && page == "Finish") {
    if (rdYesToRestart->Checked()) {
      st->UseRunningSystem();
      st->Execute();
    } else if (rdNotToRestart->Checked() && Mode != smWizard) {
      WriteRebootMarker();
    }
  }
  if (!TargetPage.empty()) return;
  if (Host && Host->Silent()) {
    EndSilentRun();
    return;
  }
  Application().Terminate();
}

void TSetupUI::WriteRebootMarker() {
  if (!Host) return;
  const std::string path = Host->RebootMarkerPath();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A silent run goes on to its end; the user sees why the click did not end the program.
    if (Host->Silent()) return;
    throw foundation::Exception(foundation::GetSysErrorText(static_cast<int>(GetLastError())) + " " + path);
  }
  CloseHandle(file);
  MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

void TSetupUI::rbAcceptClick(TObject*) { btnNext->SetEnabled(rbAccept->Checked()); }

void TSetupUI::btnBrowseClick(TObject*) {
  if (!fdTar->Execute()) return;
  const std::string folder = fdTar->GetDirectory();
  if (folder.size() <= 3 || !AcceptableFolder(folder)) return;
  TargetDir = folder;
  lblTar->SetCaption(folder);
}

void TSetupUI::rbUpdateClick(TObject* Sender) {
  auto* radio = dynamic_cast<TControl*>(Sender);
  if (!radio) return;
  Mode = radio->Tag();
  if (Host) Host->SetMode(radio->Tag());
}

LRESULT TSetupUI::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWmClickControl) {
    WMClickControl(wParam);
    return 0;
  }
  return TFrame::WndProc(message, wParam, lParam);
}

void TSetupUI::WMClickControl(WPARAM wParam) {
  // Only a control inside this frame is clicked.
  HWND window = reinterpret_cast<HWND>(wParam);
  if (!window || !IsChild(Handle(), window)) return;
  TWinControl* control = TWinControl::FromHandle(window);
  if (!control) return;
  try {
    control->Click();
  } catch (...) {
  }
}

void TSetupUI::WalkSilently() {
  // A frame whose top control has no window (an engine on no form) is not walked: nothing but
  // the engine's own signal ends such a run.
  const TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  if (!top->HandleAllocated()) return;
  while (!silentEnded_) {
    const int page = Flow.Current;
    try {
      if (Flow.CurrentName() == "Finish") {
        // Nobody answers the page's question: the restart is left for later.
        rdYesToRestart->SetChecked(false);
        rdNotToRestart->SetChecked(true);
        EndRun(btnCancel);
      } else {
        MoveNext(btnNext);
      }
    } catch (...) {
      // Whatever stops the walk, a silent run ends as a failure without a message.
      if (!FailSilentRun()) throw;
    }
    // A page that stays (its change refused, its button sent elsewhere) holds the run there.
    if (Flow.Current == page) return;
  }
}

}  // namespace engine
