// TSetup's side of its wizard frame: the answers to the frame's events (page changes, page
// descriptions, buttons, the Install page), and the frame steps of the start of a run.
#include <windows.h>

#include "classlib/ExtCtrls.h"
#include "engine/Journal.h"
#include "engine/SetupWizard.h"
#include "engine/wizard/SetupForm.h"

namespace engine {

void TSetup::FrameGetDescription(TObject*, int PageIdx, classlib::TStaticText* Desc) {
  if (!OnGetDescription) return;
  if (PageIdx < 0 || static_cast<std::size_t>(PageIdx) >= frame_->PageList.Count()) return;
  OnGetDescription(this, frame_->PageList.Strings(static_cast<std::size_t>(PageIdx)), Desc);
}

void TSetup::FrameBeforePageChange(TObject*, int FromIdx, int ToIdx, bool& CanChange) {
  if (ToIdx == frame_->IndexOfPage("SelectFolder"))
    frame_->btnBrowse->SetEnabled(!journal::Read(SetupLogPath(), "SelectFolder").has_value());
  if (OnBeforePageChange) OnBeforePageChange(this, PageNameOf(FromIdx), PageNameOf(ToIdx), CanChange);
}

void TSetup::FrameAfterPageChange(TObject*, int Idx) {
  const std::string name = PageNameOf(Idx);
  classlib::TBitmap banner;
  if (banner.LoadFromResourceName(GetModuleHandleA(nullptr), name)) {
    frame_->BannerImg->Picture().Assign(banner);
    frame_->BannerImg->PictureChanged();
  }
  if (OnGetImage) {
    OnGetImage(this, name, ikBanner, frame_->BannerImg);
    OnGetImage(this, name, ikFooter, frame_->FooterImg);
    OnGetImage(this, name, ikContent, frame_->ContentImage);
  }
  if (OnAfterPageChange) OnAfterPageChange(this, LastPageName, name);
}

void TSetup::FrameBtnClick(TObject* Sender, TButtonStatus Button, const std::string& PageName,
                           std::string& TargetPageName) {
  if (OnBtnClick) OnBtnClick(Sender, Button, PageName, TargetPageName);
  LastPageName = PageName;
  if (Button == bsFinish) WriteUninstallEntry();
  switch (Button) {
    case bsNext:
      journal::Write(SetupLogPath(), PageName, "DONE");
      break;
    case bsPrevious:
      journal::Erase(SetupLogPath(), TargetPageName);
      break;
    default:
      // Only this product's journals go; other products keep theirs.
      EndJournals();
      break;
  }
}

std::string TSetup::PageNameOf(int Idx) const {
  if (Idx < 0 || static_cast<std::size_t>(Idx) >= frame_->PageList.Count()) return {};
  return frame_->PageList.Strings(static_cast<std::size_t>(Idx));
}

void TSetup::DoInstall(TObject*, bool& Result) {
  try {
    Result = RunInstall();
  } catch (...) {
    CompleteInstall();
    throw;
  }
  CompleteInstall();
}

void TSetup::CompleteInstall() {
  EndInstallRun();
  frame_->lblProc->SetCaption(frame_->GetResultText());
  if (ResultCode != rcSuccess) return;
  if (OnDone) OnDone(this);
  if (!frame_->HasFinishPage() && AskForRestart()) {
    TShutdown& st = *frame_->st;
    st.UseRunningSystem();
    WriteUninstallEntry();
    st.Execute();
  }
}


void TSetup::ShowFirstSheet() { frame_->SetActiveSheet(frame_->Sheets()[0]); }

void TSetup::RemoveInstallingPages() {
  for (const char* page : {"License", "SelectFolder", "Style"}) {
    const int index = frame_->IndexOfPage(page);
    if (index >= 0) frame_->PageList.Delete(static_cast<std::size_t>(index));
  }
}

void TSetup::DisableNext() { frame_->SetNextEnabled(false); }

void TSetup::SetTargetDir(const std::string& Dir) { frame_->TargetDir = Dir; }

void TSetup::StartWizard() { frame_->Start(setupMode_); }

}  // namespace engine
