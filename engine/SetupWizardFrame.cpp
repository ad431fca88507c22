// TSetup's side of its wizard frame: the frame's link to the engine (TFrameLink, the answers to
// the frame's events: page changes, page descriptions, buttons, the Install page), and the frame
// steps of the start of a run.
#include <windows.h>

#include "classlib/ExtCtrls.h"
#include "engine/Journal.h"
#include "engine/SetupWizard.h"
#include "engine/wizard/SetupForm.h"

namespace engine {

namespace {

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

// The engine as its frame sees it, and the engine's answers to the frame's events: page
// descriptions and pictures, page changes and marks, buttons, the Install page and its completion.
class TFrameLink final : public TWizardHost {
 public:
  explicit TFrameLink(TSetup& Setup) : setup_(Setup), frame_(Setup.Frame()) { Bind(); }

  bool LeftLogo() const override { return setup_.Settings.EnableLeftLogo; }
  bool Silent() const override { return setup_.Switches().Silent; }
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
  void Bind();
  // Fires OnGetDescription with the name of page PageIdx.
  void GetDescription(int PageIdx, classlib::TStaticText* Desc);
  void BeforePageChange(int FromIdx, int ToIdx, bool& CanChange);
  void AfterPageChange(int Idx);
  void BtnClick(TObject* Sender, TButtonStatus Button, const std::string& PageName,
                std::string& TargetPageName);
  // The Install page's step: the install run and its completion; Result is true on success.
  void Install(bool& Result);
  void CompleteInstall();
  std::string PageNameOf(int Idx) const { return frame_.Flow.PageName(Idx); }

  TSetup& setup_;
  TSetupUI& frame_;
  // The page on which the last wizard button was pressed.
  std::string lastPageName_;
};

void TFrameLink::Bind() {
  frame_.Host = this;
  frame_.OnGetDescription = [this](TObject*, int PageIdx, classlib::TStaticText* Desc) {
    GetDescription(PageIdx, Desc);
  };
  frame_.OnInstall = [this](TObject*, bool& Result) { Install(Result); };
  frame_.BeforePageChange = [this](TObject*, int From, int To, bool& CanChange) {
    BeforePageChange(From, To, CanChange);
  };
  frame_.AfterPageChange = [this](TObject*, int Idx) { AfterPageChange(Idx); };
  frame_.OnBtnClick = [this](TObject* Sender, TButtonStatus Button, const std::string& Page,
                             std::string& Target) { BtnClick(Sender, Button, Page, Target); };
}

void TFrameLink::GetDescription(int PageIdx, classlib::TStaticText* Desc) {
  const auto& event = setup_.Events.OnGetDescription;
  if (!event) return;
  if (PageIdx < 0 || static_cast<std::size_t>(PageIdx) >= frame_.Flow.Pages.Count()) return;
  event(&setup_, frame_.Flow.Pages.Strings(static_cast<std::size_t>(PageIdx)), Desc);
}

void TFrameLink::BeforePageChange(int FromIdx, int ToIdx, bool& CanChange) {
  if (ToIdx == frame_.Flow.IndexOf("SelectFolder"))
    frame_.SetBrowseEnabled(!TJournalPageMarks(setup_).IsDone("SelectFolder"));
  const auto& event = setup_.Events.OnBeforePageChange;
  if (event) event(&setup_, PageNameOf(FromIdx), PageNameOf(ToIdx), CanChange);
}

void TFrameLink::AfterPageChange(int Idx) {
  const std::string name = PageNameOf(Idx);
  const TSetupEvents& events = setup_.Events;
  // Nobody sees the pages of a silent run: it loads no banner.
  if (!setup_.Switches().Silent) frame_.LoadPageBanner(name);
  if (events.OnGetImage)
    for (TBitmpKind kind : {ikBanner, ikFooter, ikContent})
      events.OnGetImage(&setup_, name, kind, frame_.ImageOf(kind));
  if (events.OnAfterPageChange) events.OnAfterPageChange(&setup_, lastPageName_, name);
}

void TFrameLink::BtnClick(TObject* Sender, TButtonStatus Button, const std::string& PageName,
                          std::string& TargetPageName) {
  if (setup_.Events.OnBtnClick) setup_.Events.OnBtnClick(Sender, Button, PageName, TargetPageName);
  lastPageName_ = PageName;
  if (Button == bsFinish) setup_.InstallRun().WriteUninstallEntry();
  TJournalPageMarks marks(setup_);
  MarkPages(marks, MoveOf(Button), PageName, TargetPageName);
}

void TFrameLink::Install(bool& Result) {
  try {
    Result = setup_.InstallRun().Run();
  } catch (...) {
    CompleteInstall();
    throw;
  }
  CompleteInstall();
}

void TFrameLink::CompleteInstall() {
  TInstallRun& run = setup_.InstallRun();
  run.End();
  frame_.ShowResult();
  if (setup_.ResultCode() != rcSuccess) return;
  if (setup_.Events.OnDone) setup_.Events.OnDone(&setup_);
  if (!frame_.Flow.HasFinish() && run.AskForRestart()) {
    TShutdown& st = frame_.Shutdown();
    st.UseRunningSystem();
    run.WriteUninstallEntry();
    st.Execute();
  }
}

}  // namespace

std::unique_ptr<TWizardHost> ConnectFrame(TSetup& Setup) { return std::make_unique<TFrameLink>(Setup); }

void TSetup::ShowFirstSheet() { frame_->SetActiveSheet(frame_->Sheets()[0]); }

void TSetup::RemoveInstallingPages() {
  for (const char* page : {"License", "SelectFolder", "Style"}) frame_->Flow.Remove(page);
}

void TSetup::DisableNext() { frame_->SetNextEnabled(false); }

void TSetup::SetTargetDir(const std::string& Dir) { frame_->TargetDir = Dir; }

void TSetup::StartWizard() { frame_->Start(setupMode_); }

void TSetup::WalkWizard() { frame_->WalkSilently(); }

}  // namespace engine
