// The wizard frame TSetupUI that TSetup hosts: the pages between the banner and the button
// panel, Back/Next/Cancel, the licence, folder, Modify, Install and Finish pages: a view over the
// page flow (TWizardFlow), which the silent run walks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "classlib/Component.h"
#include "foundation/StringList.h"
#include "engine/ScriptText.h"
#include "engine/SetupProgress.h"
#include "engine/SetupTypes.h"
#include "engine/wizard/WizardFlow.h"
#include "engine/wizard/WizardHost.h"

#ifdef _WIN32
#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "engine/Shutdown.h"
#include "engine/wizard/ColorPanel.h"
#include "engine/wizard/FolderDialog.h"
#include "engine/wizard/TextBevel.h"
#endif

namespace engine {

using TBeforePageIndexChangeEvent =
    std::function<void(foundation::TObject* Sender, int FromIdx, int ToIdx, bool& CanChange)>;
using TAfterPageIndexChangeEvent = std::function<void(foundation::TObject* Sender, int Idx)>;
using TGetDescEvent = std::function<void(foundation::TObject* Sender, int PageIdx, classlib::TStaticText* Desc)>;
using TInstallEvent = std::function<void(foundation::TObject* Sender, bool& Result)>;

// Number of page sheets of the frame, in sheet order: Welcome, License, SelectFolder, Style,
// Install, Finish.
inline constexpr int kSheetCount = 6;

// The frame's private message: click a child control (WParam: its window).
inline constexpr unsigned kWmClickControl = 0x400;

#ifdef _WIN32

// The frame shows the progress of the run that its engine reports.
class TSetupUI : public classlib::TFrame, public TSetupProgress {
 public:
  // ProgramFilesDir is the first install folder shown; the Modify page's radio texts come from
  // the Windows Installer library in SystemDir.
  TSetupUI(classlib::TComponent* Owner, const std::string& ProgramFilesDir, const std::string& SystemDir);
  ~TSetupUI() override;

  // The engine that hosts the frame (null for a frame on its own).
  TWizardHost* Host = nullptr;

  // Events, in declaration order.
  TBeforePageIndexChangeEvent BeforePageChange;
  TAfterPageIndexChangeEvent AfterPageChange;
  TBeforeGetTextsEvent BeforeGetLicense;
  TInstallEvent OnInstall;
  TOnBtnClickEvent OnBtnClick;

  bool Reboot = false;
  bool Finished = false;
  // The pages in wizard order, each item's object the page's sheet, and the page on show.
  TWizardFlow Flow;
  TGetDescEvent OnGetDescription;
  std::string TargetPage;
  int Mode = 0;
  // The install folder shown on the SelectFolder page.
  std::string TargetDir;
  int ButtonWidth = 0;
  int ButtonHeight = 0;

  // The page sheets in sheet order ("tsWelcome" ... "tsFinish"); owned by the frame.
  const std::array<classlib::TTabSheet*, kSheetCount>& Sheets() const { return sheets_; }
  // The sheet on show.
  classlib::TTabSheet* ActiveSheet() const { return FPages->ActivePage(); }
  void SetActiveSheet(classlib::TComponent* Sheet);

  // Puts Sheet on a new sheet "ts" + NewName after the page AfterName (found in any letter
  // case); the index of AfterName, or -1 (nothing inserted).
  int InsertPageAfter(std::string_view AfterName, const std::string& NewName, classlib::TWinControl* Sheet);

  // The Install page's status line and progress bar (TSetupProgress): the bar moves by the
  // bytes copied or removed.
  std::string Status() const { return sts->Caption(); }
  void SetStatus(const std::string& Text) override;
  std::int64_t Progress() const { return pgb->Position(); }
  void SetProgressMax(std::int64_t Max) override;
  void StepProgress(std::int64_t Delta) override;
  void CompleteProgress() override;
  bool NextEnabled() const { return btnNext->Enabled(); }
  void SetNextEnabled(bool Enabled) { btnNext->SetEnabled(Enabled); }

  // Starts the wizard in Mode on the first page of the flow.
  void Start(int Mode);
  // The silent run: walks the flow from the page on show to the end in a loop, moving Next from
  // each page and, on Finish, ending the run with the restart left for later; no button is
  // pressed and no message dispatched. Stops where a page stays; a failure ends the run without a
  // message.
  void WalkSilently();
  // Prepares and shows page ToIdx; false when refused (by BeforePageChange, or an index
  // outside the page list).
  bool ShowPage(int FromIdx, int ToIdx);
  void GoNext();
  void GoBack();
  // The result text of the install step: "Finished" after success, else the failure text.
  std::string GetResultText() const;
  void ArrangeControls();
  // Places the buttons at the panel's right edge, each as wide as its text needs.
  void pnBtnsResize();

  // --- What the hosting engine sets (SetupFormSurface.cpp) ---
  // The frame's pictures: welcome, finish, banner, footer and the button panel's.
  enum TFramePicture { fpWelcome, fpFinish, fpBanner, fpFooter, fpButtonPanel };
  classlib::TBitmap& Picture(TFramePicture Which) { return ImageOf(Which).Picture(); }
  // Copies Value into the picture Which.
  void SetPicture(TFramePicture Which, const classlib::TBitmap& Value);
  // The image a page's handler may give a picture (banner, footer or content), or replace.
  classlib::TImage*& ImageOf(TBitmpKind Kind);
  // The banner from the program's bitmap resource named Page, when it has one.
  void LoadPageBanner(const std::string& Page);
  void SetBannerVisible(bool Visible);
  // The footer image 20 pixels high (0 when off) just below the button panel.
  void SetFooterVisible(bool Visible);
  classlib::TFont& ProductFont() { return lblProduct->Font(); }
  void SetProductCaption(const std::string& Caption) { lblProduct->SetCaption(Caption); }
  // The frame's colour, and both colours of the button panel's gradient.
  void SetFrameColor(classlib::TColor Value);
  // Copies Value into the frame's font and repaints the frame.
  void SetFrameFont(const classlib::TFont& Value);
  // The fixed sizes of the layout: the welcome image, the button panel's height, the frame's.
  void SetFrameLayout(int WelcomeWidth, int WelcomeHeight, int ButtonPanelHeight, int FrameHeight);
  // Back, Next and Cancel in the wizard's button style.
  void StyleButtons();
  // Next and Cancel redrawn (each disabled and enabled again, the keyboard focus kept), then
  // styled.
  void RedrawButtons();
  // The Welcome page's description.
  classlib::TStaticText* WelcomeDescription() const { return Desc0; }
  void SetBrowseEnabled(bool Enabled) { btnBrowse->SetEnabled(Enabled); }
  // The Install page's caption becomes the result text.
  void ShowResult();
  TShutdown& Shutdown() { return *st; }

  // Controls of the frame, as the frame's own code and its tests reach them.
  classlib::TPanel* pBanner = nullptr;
  classlib::TImage* BannerImg = nullptr;
  classlib::TPageControl* FPages = nullptr;
  classlib::TImage* FooterImg = nullptr;
  TColorPanel* pnBtns = nullptr;
  classlib::TImage* acFootImg = nullptr;
  classlib::TButton* btnBack = nullptr;
  classlib::TButton* btnNext = nullptr;
  classlib::TButton* btnCancel = nullptr;
  TFolderDialog* fdTar = nullptr;
  TShutdown* st = nullptr;
  classlib::TTabSheet *tsWelcome = nullptr, *tsLicense = nullptr, *tsSelectFolder = nullptr, *tsStyle = nullptr, *tsInstall = nullptr, *tsFinish = nullptr;
  classlib::TImage *WelcomeImg = nullptr, *ContentImage = nullptr;
  classlib::TLabel *lblWelcome = nullptr, *lblProduct = nullptr, *lblNext = nullptr;
  classlib::TStaticText* Desc0 = nullptr;
  classlib::TStaticText* lblContract = nullptr;
  classlib::TMemo* memLicense = nullptr;
  classlib::TRadioButton *rbAccept = nullptr, *rbReject = nullptr;
  classlib::TStaticText* lblSelectDir = nullptr;
  classlib::TGroupBox* gbTargetDir = nullptr;
  classlib::TLabel* lblTar = nullptr;
  classlib::TButton* btnBrowse = nullptr;
  classlib::TStaticText *lblProc = nullptr, *sts = nullptr;
  classlib::TProgressBar* pgb = nullptr;
  classlib::TImage *FinishImg = nullptr, *FinishContentImg = nullptr;
  classlib::TStaticText* lblFinish = nullptr;
  TTextBevel* lbPleaseRestart = nullptr;
  classlib::TRadioButton *rdYesToRestart = nullptr, *rdNotToRestart = nullptr;
  classlib::TGroupBox* gbRestart = nullptr;
  classlib::TPanel* tsModify = nullptr;
  classlib::TRadioButton *rbUpdate = nullptr, *rbRepair = nullptr, *rbUninstall = nullptr;
  classlib::TStaticText *UpdateMsg = nullptr, *RepairMsg = nullptr, *UninstallMsg = nullptr;

  // The moves through the flow that the buttons make and the silent walk makes without them:
  // Next (and the install step on the Install page), and the end of the run that Cancel makes,
  // Finish on the last page. Sender is the button the page events name.
  void MoveNext(foundation::TObject* Sender);
  void EndRun(foundation::TObject* Sender);
  // Click handlers, as the form binds them.
  void btnBackClick(foundation::TObject* Sender);
  void rbAcceptClick(foundation::TObject* Sender);
  void btnBrowseClick(foundation::TObject* Sender);
  void rbUpdateClick(foundation::TObject* Sender);

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateControls();
  void CreateWelcomeAndLicense();
  void CreateFolderAndInstall();
  void CreateFinishAndModify();
  classlib::TImage& ImageOf(TFramePicture Which);
  void LoadTexts(const std::string& SystemDir);
  void LoadModifyCaptions(const std::string& SystemDir);
  void StartTexts(int Mode);
  void AdjustJapaneseFonts();
  void AddLeftLogos();
  void PreparePage(const std::string& Name, int ToIdx, classlib::TStaticText*& Desc);
  void PrepareFinishPage();
  // Runs the install step; false when it ended with an error that ended a silent run.
  bool RunInstallPage();
  void EndInstallPage();
  // Ends a silent run as a failure, as Cancel would; false when the run is not silent.
  bool FailSilentRun();
  void WriteRebootMarker();
  void EndSilentRun();
  void WMClickControl(WPARAM wParam);
  // The text id of the row of Mode mod 4: success or failure.
  int ResultTextId(bool success) const;

  std::array<classlib::TTabSheet*, kSheetCount> sheets_{};
  // Set when the silent run has signalled its end.
  bool silentEnded_ = false;
};

#endif

}  // namespace engine
