// TSetup's side of its wizard frame: the answers to the frame's events (page changes, page
// descriptions, buttons, the Install page), and the frame steps of the start of a run.
#include <windows.h>

#include "classlib/ExtCtrls.h"
#include "engine/Journal.h"
#include "engine/SetupWizard.h"
#include "engine/wizard/SetupForm.h"

namespace engine {

namespace {

// The engine as its frame sees it.
class TFrameHost final : public TWizardHost {
 public:
  explicit TFrameHost(TSetup& Setup) : setup_(Setup) {}
  bool LeftLogo() const override { return setup_.Settings.EnableLeftLogo; }
  bool Silent() const override { return setup_.IsSilent(); }
  std::string ExpandText(const std::string& Text) const override {
    // The product's own name first: the macro table may not know it.
    std::string text = Text;
    for (std::size_t at; (at = text.find("{ProductName}")) != std::string::npos;)
      text.replace(at, 13, setup_.Settings.ProductName);
    return setup_.ExpandMacros(text);
  }
  int RunResult() const override { return setup_.ResultCode(); }
  void SignalFinish(int Code) override { setup_.SignalFinish(Code); }
  std::string RebootMarkerPath() const override { return setup_.RebootMarkerPath(); }
  void SetMode(int Mode) override { setup_.SetMode(Mode); }

 private:
  TSetup& setup_;
};

// The page marks in this product's journal: a page done has the value "DONE" under its name.
class TJournalPageMarks final : public TPageMarks {
 public:
  explicit TJournalPageMarks(TSetup& Setup)
      : setup_(Setup), journal_(journal::RegistryStore(), Setup.SetupLogPath()) {}
  void MarkDone(const std::string& Page) override { journal_.MarkPageDone(Page); }
  void Unmark(const std::string& Page) override { journal_.ForgetPage(Page); }
  // Only this product's journals go; other products keep theirs.
  void EndJournals() override { setup_.EndJournals(); }
  bool IsDone(const std::string& Page) const override { return journal_.PageDone(Page); }

 private:
  TSetup& setup_;
  TJournal journal_;
};

TPageMove MoveOf(TButtonStatus Button) {
  if (Button == bsNext) return TPageMove::Next;
  if (Button == bsPrevious) return TPageMove::Back;
  return TPageMove::End;
}

}  // namespace

void TSetup::ConnectFrame() {
  frameHost_ = std::make_unique<TFrameHost>(*this);
  frame_->Host = frameHost_.get();
  frame_->OnGetDescription = [this](TObject* Sender, int PageIdx, classlib::TStaticText* Desc) {
    FrameGetDescription(Sender, PageIdx, Desc);
  };
  frame_->OnInstall = [this](TObject* Sender, bool& Result) { DoInstall(Sender, Result); };
  frame_->BeforePageChange = [this](TObject* Sender, int From, int To, bool& CanChange) {
    FrameBeforePageChange(Sender, From, To, CanChange);
  };
  frame_->AfterPageChange = [this](TObject* Sender, int Idx) { FrameAfterPageChange(Sender, Idx); };
  frame_->OnBtnClick = [this](TObject* Sender, TButtonStatus Button, const std::string& Page, std::string& Target) {
    FrameBtnClick(Sender, Button, Page, Target);
  };
}

void TSetup::FrameGetDescription(TObject*, int PageIdx, classlib::TStaticText* Desc) {
  if (!Events.OnGetDescription) return;
  if (PageIdx < 0 || static_cast<std::size_t>(PageIdx) >= frame_->Flow.Pages.Count()) return;
  Events.OnGetDescription(this, frame_->Flow.Pages.Strings(static_cast<std::size_t>(PageIdx)), Desc);
}

void TSetup::FrameBeforePageChange(TObject*, int FromIdx, int ToIdx, bool& CanChange) {
  if (ToIdx == frame_->Flow.IndexOf("SelectFolder"))
    frame_->SetBrowseEnabled(!TJournalPageMarks(*this).IsDone("SelectFolder"));
  if (Events.OnBeforePageChange) Events.OnBeforePageChange(this, PageNameOf(FromIdx), PageNameOf(ToIdx), CanChange);
}

void TSetup::FrameAfterPageChange(TObject*, int Idx) {
  const std::string name = PageNameOf(Idx);
  frame_->LoadPageBanner(name);
  if (Events.OnGetImage)
    for (TBitmpKind kind : {ikBanner, ikFooter, ikContent}) Events.OnGetImage(this, name, kind, frame_->ImageOf(kind));
  if (Events.OnAfterPageChange) Events.OnAfterPageChange(this, LastPageName, name);
}

void TSetup::FrameBtnClick(TObject* Sender, TButtonStatus Button, const std::string& PageName,
                           std::string& TargetPageName) {
  if (Events.OnBtnClick) Events.OnBtnClick(Sender, Button, PageName, TargetPageName);
  LastPageName = PageName;
  if (Button == bsFinish) installRun_.WriteUninstallEntry();
  TJournalPageMarks marks(*this);
  MarkPages(marks, MoveOf(Button), PageName, TargetPageName);
}

std::string TSetup::PageNameOf(int Idx) const { return frame_->Flow.PageName(Idx); }

void TSetup::DoInstall(TObject*, bool& Result) {
  try {
    Result = installRun_.Run();
  } catch (...) {
    CompleteInstall();
    throw;
  }
  CompleteInstall();
}

void TSetup::CompleteInstall() {
  installRun_.End();
  frame_->ShowResult();
  if (resultCode_ != rcSuccess) return;
  if (Events.OnDone) Events.OnDone(this);
  if (!frame_->Flow.HasFinish() && installRun_.AskForRestart()) {
    TShutdown& st = frame_->Shutdown();
    st.UseRunningSystem();
    installRun_.WriteUninstallEntry();
    st.Execute();
  }
}


void TSetup::ShowFirstSheet() { frame_->SetActiveSheet(frame_->Sheets()[0]); }

void TSetup::RemoveInstallingPages() {
  for (const char* page : {"License", "SelectFolder", "Style"}) frame_->Flow.Remove(page);
}

void TSetup::DisableNext() { frame_->SetNextEnabled(false); }

void TSetup::SetTargetDir(const std::string& Dir) { frame_->TargetDir = Dir; }

void TSetup::StartWizard() { frame_->Start(setupMode_); }

void TSetup::WalkWizard() { frame_->WalkSilently(); }

}  // namespace engine
