// The wizard frame's navigation: page preparation, Back and Next, the Install and Finish pages,
// the Cancel button, the private messages and the silent run's advance.
#include <windows.h>

#include "classlib/Application.h"
#include "foundation/Exception.h"
#include "engine/EngineTexts.h"
#include "engine/wizard/SetupForm.h"
#include "engine/SetupWizard.h"
#include "foundation/WinLib.h"
#include "resources/TextIds.h"

namespace engine {

using namespace classlib;

namespace {

bool AcceptableFolder(const std::string& folder) { return folder.find(',') == std::string::npos; }

// Result texts by Mode mod 4: {failure, success}.
constexpr int kResultTexts[4][2] = {{IDS_INSTALL_FAILED, IDS_INSTALL_SUCCEEDED}, {IDS_UNINSTALL_FAILED, IDS_UNINSTALL_SUCCEEDED}, {IDS_UPGRADE_FAILED, IDS_UPDATE_SUCCEEDED}, {IDS_REPAIR_FAILED, IDS_REPAIR_SUCCEEDED}};

}  // namespace

int TSetupUI::IndexOfPage(std::string_view Name) const {
  for (std::size_t i = 0; i < PageList.Count(); ++i)
    if (PageList.Strings(i) == Name) return static_cast<int>(i);
  return -1;
}

bool TSetupUI::HasNextPage() const { return PageIndex <= static_cast<int>(PageList.Count()) - 2; }

std::string TSetupUI::PageName(int Idx) const {
  if (Idx < 0 || Idx >= static_cast<int>(PageList.Count())) return {};
  return PageList.Strings(static_cast<std::size_t>(Idx));
}

int TSetupUI::InsertPageAfter(std::string_view AfterName, const std::string& NewName, TWinControl* Sheet) {
  const int idx = PageList.IndexOf(AfterName);
  if (idx < 0) return idx;
  TTabSheet& sheet = CreateOwned<TTabSheet>(*FPages);
  sheet.SetName("ts" + NewName);
  sheet.SetTabVisible(false);
  sheet.SetPageControl(FPages);
  Sheet->SetAlign(TAlign::alClient);
  Sheet->SetParent(&sheet);
  PageList.Insert(static_cast<std::size_t>(idx) + 1, NewName, &sheet);
  return idx;
}

void TSetupUI::Start(int Mode) {
  this->Mode = Mode;
  StartTexts(Mode);
  PageIndex = 0;
  FPages->SetActivePage(tsWelcome);
  AdjustJapaneseFonts();
  if (Setup && Setup->EnableLeftLogo()) AddLeftLogos();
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
  if (ToIdx < 0 || ToIdx >= static_cast<int>(PageList.Count())) return false;
  bool canChange = true;
  if (BeforePageChange) BeforePageChange(this, FromIdx, ToIdx, canChange);
  if (!canChange) return false;
  const std::string name = PageName(ToIdx);
  TStaticText* desc = nullptr;
  PreparePage(name, ToIdx, desc);
  // A failed run's Finish page keeps the failure text that its button shows too: what an
  // application says of the page tells of a run that went through.
  if (OnGetDescription && !(name == "Finish" && !Finished)) {
    OnGetDescription(this, ToIdx, desc);
    if (desc) desc->Invalidate();
  }
  auto* sheet = dynamic_cast<TTabSheet*>(PageList.Objects(static_cast<std::size_t>(ToIdx)));
  if (sheet) {
    FPages->SetActivePage(sheet);
    ContentImage->SetParent(sheet);
    ContentImage->Picture().SetHandle(nullptr);
    ContentImage->SendToBack();
  }
  if (AfterPageChange) AfterPageChange(this, ToIdx);
  if (Setup && Setup->IsSilent() && name != "Install" && HandleAllocated())
    PostMessageA(Handle(), kWmAutoAdvance, static_cast<WPARAM>(FromIdx), static_cast<LPARAM>(ToIdx));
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
    if (Setup) {
      // The product's own name first: the macro table may not know it.
      std::string text = UninstallMsg->Caption();
      for (std::size_t at; (at = text.find("{ProductName}")) != std::string::npos;)
        text.replace(at, 13, Setup->ProductName());
      UninstallMsg->SetCaption(Setup->ExpandMacros(text));
    }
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

void TSetupUI::btnNextClick(TObject* Sender) {
  // Script lines split their arguments at ",": a folder with one cannot be installed to. The
  // wizard stays on the folder page (a silent run ends there as a failure).
  if (PageName(PageIndex) == "SelectFolder" && !AcceptableFolder(TargetDir)) {
    FailSilentRun();
    return;
  }
  TargetPage = PageName(PageIndex + 1);
  if (OnBtnClick) OnBtnClick(Sender, bsNext, PageName(PageIndex), TargetPage);
  GoNext();
  if (FPages->ActivePage() == tsInstall && RunInstallPage()) EndInstallPage();
}

void TSetupUI::GoNext() {
  btnBack->SetEnabled(true);
  btnNext->SetEnabled(HasNextPage());
  const int to = IndexOfPage(TargetPage);
  if (ShowPage(PageIndex, to)) PageIndex = to;
}

void TSetupUI::btnBackClick(TObject* Sender) {
  TargetPage = PageName(PageIndex - 1);
  if (OnBtnClick) OnBtnClick(Sender, bsPrevious, PageName(PageIndex), TargetPage);
  GoBack();
}

void TSetupUI::GoBack() {
  btnBack->SetEnabled(PageIndex > 1);
  btnNext->SetEnabled(true);
  const int to = IndexOfPage(TargetPage);
  if (ShowPage(PageIndex, to)) PageIndex = to;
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
  btnNext->SetVisible(HasNextPage());
  btnCancel->SetEnabled(true);
  return true;
}

bool TSetupUI::FailSilentRun() {
  if (!Setup || !Setup->IsSilent()) return false;
  // Ended as the Cancel button ends a failed run: reported as bsCancel, so that the engine ends
  // the run's journal and nothing of the run stays behind.
  try {
    std::string target;
    if (OnBtnClick) OnBtnClick(btnCancel, bsCancel, PageName(PageIndex), target);
  } catch (...) {
    // The run ends all the same.
  }
  Setup->SignalFinish(Setup->ResultCode != rcSuccess ? Setup->ResultCode : rcNotRun);
  Application().Terminate();
  return true;
}

void TSetupUI::EndInstallPage() {
  if (HasFinishPage()) {
    btnNext->Click();
    return;
  }
  btnCancel->SetCaption(GetResultText());
  pnBtnsResize();
  lblProc->SetCaption(LoadEngineText(ResultTextId(Finished)));
  // Without a Finish page nothing else would end a silent run.
  if (Setup && Setup->IsSilent()) EndSilentRun();
}

void TSetupUI::EndSilentRun() {
  Setup->SignalFinish(Finished ? rcSuccess : Setup->ResultCode);
  Application().Terminate();
}

void TSetupUI::btnCancelClick(TObject* Sender) {
  TargetPage.clear();
  const std::string page = PageName(PageIndex);
  const bool last = PageIndex == static_cast<int>(PageList.Count()) - 1;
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
  if (Setup && Setup->IsSilent()) {
    EndSilentRun();
    return;
  }
  Application().Terminate();
}

void TSetupUI::WriteRebootMarker() {
  if (!Setup) return;
  const std::string path = Setup->RebootMarkerPath();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A silent run goes on to its end; the user sees why the click did not end the program.
    if (Setup->IsSilent()) return;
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
  if (Setup) Setup->SetMode(radio->Tag());
}

LRESULT TSetupUI::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWmClickControl) {
    WMClickControl(wParam);
    return 0;
  }
  if (message == kWmAutoAdvance) {
    WMAutoAdvance(lParam);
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

void TSetupUI::WMAutoAdvance(LPARAM lParam) {
  if (lParam < 0 || lParam >= static_cast<LPARAM>(PageList.Count())) return;
  try {
    if (PageName(static_cast<int>(lParam)) != "Finish") {
      btnNext->Click();
      return;
    }
    rdYesToRestart->SetChecked(false);
    rdNotToRestart->SetChecked(true);
    btnCancel->Click();
  } catch (...) {
    // Whatever stops the advance, a silent run ends as a failure without a message.
    if (!FailSilentRun()) throw;
  }
}

}  // namespace engine
