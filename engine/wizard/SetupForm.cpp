#include "engine/wizard/SetupForm.h"

#include <windows.h>

#include <algorithm>
#include <typeinfo>

#include "classlib/Application.h"
#include "engine/EngineTexts.h"
#include "foundation/FileLib.h"
#include "foundation/LibrarySearch.h"
#include "foundation/WinLib.h"
#include "foundation/WizardButtonStyle.h"
#include "resources/TextIds.h"

namespace engine {

using namespace classlib;

namespace {

// Creates a control owned by Owner, named, on Parent, at the given place.
template <class T>
T& Make(TComponent& owner, TWinControl* parent, const std::string& name, int left = 0, int top = 0,
        int width = 0, int height = 0) {
  T& control = CreateOwned<T>(owner);
  control.SetName(name);
  if (width > 0) control.SetBounds(left, top, width, height);
  control.SetParent(parent);
  return control;
}

constexpr int kLeftColumn = 207;

// The width of a button of the button panel: the layout's 99 pixels, more when its text needs
// them (a failure text on the Finish button, a long translation), with room for the button's
// frame and a margin on each side. Measured in the font the button draws with.
int FittingButtonWidth(const TButton& button) {
  HFONT font = button.HandleAllocated()
                   ? reinterpret_cast<HFONT>(SendMessageA(button.Handle(), WM_GETFONT, 0, 0))
                   : nullptr;
  if (!font) font = button.Font().Handle();
  HDC dc = MeasuringDC();
  HGDIOBJ old = SelectObject(dc, font);
  RECT text{0, 0, 0, 0};
  DrawTextA(dc, button.Caption().c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  return std::max<int>(99, text.right - text.left + 16);
}

}  // namespace

TSetupUI::TSetupUI(TComponent* Owner, const std::string& ProgramFilesDir, const std::string& SystemDir)
    : TFrame(Owner) {
  SetName("SetupUI");
  SetColor(clWhite);
  SetBounds(0, 0, 619, 413);
  SetAlign(TAlign::alClient);
  CreateControls();
  for (TTabSheet* sheet : {tsWelcome, tsLicense, tsSelectFolder, tsInstall, tsFinish})
    Flow.Pages.AddObject(sheet->Name().substr(2), sheet);
  TargetDir = ProgramFilesDir;
  LoadTexts(SystemDir);
  FPages->SetActivePage(tsWelcome);
}

TSetupUI::~TSetupUI() {
  // Sheets placed on the frame go back into the page control before the controls go.
  for (TTabSheet* sheet : FPages->Pages()) sheet->SetParent(FPages);
  Flow.Pages.Clear();
}

void TSetupUI::CreateControls() {
  pBanner = &Make<TPanel>(*this, this, "pBanner", 0, 0, Width(), 45);
  pBanner->SetBevelOuter(TBevelCut::bvNone);
  pBanner->SetColor(clWhite);
  pBanner->SetAlign(TAlign::alTop);
  BannerImg = &Make<TImage>(*this, pBanner, "BannerImg");
  BannerImg->SetStretch(true);
  BannerImg->SetTransparent(true);
  BannerImg->SetAlign(TAlign::alClient);

  pnBtns = &Make<TColorPanel>(*this, this, "pnBtns", 0, 0, Width(), 48);
  pnBtns->SetBevelOuter(TBevelCut::bvNone);
  pnBtns->SetColor(clWhite);
  pnBtns->Gradient().SetStartColor(clBlack);
  pnBtns->Gradient().SetEndColor(clBlack);
  pnBtns->Gradient().Direction = TGradientDirection::gdTopBottom;
  pnBtns->SetAlign(TAlign::alBottom);
  acFootImg = &Make<TImage>(*this, pnBtns, "acFootImg", 0, 0, Width(), 48);
  acFootImg->SetAlign(TAlign::alTop);
  acFootImg->SetStretch(true);
  btnBack = &Make<TButton>(*this, pnBtns, "btnBack");
  btnNext = &Make<TButton>(*this, pnBtns, "btnNext");
  btnNext->SetDefault(true);
  btnCancel = &Make<TButton>(*this, pnBtns, "btnCancel");
  // Escape and closing the window press it: Cancel, and Finish on the Finish page.
  btnCancel->SetCancel(true);
  btnBack->OnClick = [this](TObject* s) { btnBackClick(s); };
  btnNext->OnClick = [this](TObject* s) { MoveNext(s); };
  btnCancel->OnClick = [this](TObject* s) { EndRun(s); };

  FooterImg = &Make<TImage>(*this, this, "FooterImg", 0, 0, Width(), 0);
  FooterImg->SetHeight(0);
  FooterImg->SetStretch(true);
  FooterImg->SetAlign(TAlign::alBottom);

  FPages = &Make<TPageControl>(*this, this, "FPages");
  FPages->SetAlign(TAlign::alClient);
  const char* names[kSheetCount] = {"tsWelcome", "tsLicense", "tsSelectFolder",
                                    "tsStyle",   "tsInstall", "tsFinish"};
  for (int i = 0; i < kSheetCount; ++i) {
    TTabSheet& sheet = CreateOwned<TTabSheet>(*this);
    sheet.SetName(names[i]);
    sheet.SetTabVisible(false);
    sheet.SetPageControl(FPages);
    sheets_[static_cast<std::size_t>(i)] = &sheet;
  }
  tsWelcome = sheets_[0];
  tsLicense = sheets_[1];
  tsSelectFolder = sheets_[2];
  tsStyle = sheets_[3];
  tsInstall = sheets_[4];
  tsFinish = sheets_[5];
  tsStyle->SetVisible(false);

  fdTar = &CreateOwned<TFolderDialog>(*this);
  // Without "only computers": with it the browser's OK button can never be pressed for a folder.
  fdTar->SetFlags({ffNoNetDir, ffFileAncestor, ffOnlySystemDir});
  st = &CreateOwned<TShutdown>(*this);
  st->Options = {shoReboot};
  st->TimeOut = 0;
  st->AllowAbort = true;

  CreateWelcomeAndLicense();
  CreateFolderAndInstall();
  CreateFinishAndModify();
  // Bound last: resizes during construction find every control in place.
  pnBtns->OnResize = [this](TObject*) { pnBtnsResize(); };
  FPages->OnResize = [this](TObject*) { ArrangeControls(); };
  tsInstall->OnResize = [this](TObject*) { ArrangeControls(); };
  pnBtnsResize();
}

void TSetupUI::CreateWelcomeAndLicense() {
  WelcomeImg = &Make<TImage>(*this, tsWelcome, "WelcomeImg", 0, 0, 185, 365);
  WelcomeImg->SetAlign(TAlign::alLeft);
  // The content images take no room until a page's handler gives one a picture and a width:
  // the image moves from page to page, and aligned right it would narrow every page it visits.
  ContentImage = &Make<TImage>(*this, tsWelcome, "ContentImage");
  ContentImage->SetWidth(0);
  ContentImage->SetAlign(TAlign::alRight);
  ContentImage->SetStretch(true);
  lblWelcome = &Make<TLabel>(*this, tsWelcome, "lblWelcome", kLeftColumn, 27, 200, 20);
  lblWelcome->Font().SetBold(true);
  lblWelcome->Font().SetHeight(-16);
  lblProduct = &Make<TLabel>(*this, tsWelcome, "lblProduct", kLeftColumn, 53, 200, 20);
  lblProduct->Font().SetName("Microsoft Sans Serif");
  lblProduct->Font().SetHeight(-12);
  lblProduct->Font().SetBold(true);
  Desc0 = &Make<TStaticText>(*this, tsWelcome, "Desc0", kLeftColumn, 102, 380, 150);
  lblNext = &Make<TLabel>(*this, tsWelcome, "lblNext", kLeftColumn, 290, 200, 20);
  lblNext->Font().SetName("Microsoft Sans Serif");
  lblNext->Font().SetHeight(-12);

  lblContract = &Make<TStaticText>(*this, tsLicense, "lblContract", kLeftColumn, 27, 380, 20);
  memLicense = &Make<TMemo>(*this, tsLicense, "memLicense", kLeftColumn, 50, 380, 240);
  rbAccept = &Make<TRadioButton>(*this, tsLicense, "rbAccept", kLeftColumn, 300, 250, 20);
  rbReject = &Make<TRadioButton>(*this, tsLicense, "rbReject", kLeftColumn, 325, 250, 20);
  rbAccept->SetChecked(true);
  rbAccept->OnClick = [this](TObject* s) { rbAcceptClick(s); };
  rbReject->OnClick = [this](TObject* s) { rbAcceptClick(s); };
}

void TSetupUI::CreateFolderAndInstall() {
  lblSelectDir = &Make<TStaticText>(*this, tsSelectFolder, "lblSelectDir", kLeftColumn, 27, 380, 40);
  gbTargetDir = &Make<TGroupBox>(*this, tsSelectFolder, "gbTargetDir", kLeftColumn, 80, 380, 64);
  // Sized once it no longer sizes itself: auto-sized while empty, it would keep an empty
  // text's height, too low for the folder's letters below the line.
  lblTar = &Make<TLabel>(*this, gbTargetDir, "lblTar");
  lblTar->SetAutoSize(false);
  lblTar->SetBounds(10, 28, 300, 20);
  // A long folder keeps its drive and its last name, with "..." for the folders between.
  lblTar->SetEllipsisPosition(TEllipsisPosition::epPathEllipsis);
  // A folder is data: its "&" is a letter of the name.
  lblTar->SetShowAccelChar(false);
  btnBrowse = &Make<TButton>(*this, gbTargetDir, "btnBrowse", 330, 22, 37, 26);
  btnBrowse->SetCaption("...");
  btnBrowse->OnClick = [this](TObject* s) { btnBrowseClick(s); };

  lblProc = &Make<TStaticText>(*this, tsInstall, "lblProc", kLeftColumn, 27, 380, 20);
  // Two lines: a status names a whole destination path.
  sts = &Make<TStaticText>(*this, tsInstall, "sts", kLeftColumn, 120, 380, 32);
  pgb = &Make<TProgressBar>(*this, tsInstall, "pgb", kLeftColumn, 148, 380, 18);
}

void TSetupUI::CreateFinishAndModify() {
  FinishImg = &Make<TImage>(*this, tsFinish, "FinishImg", 0, 0, 185, 365);
  FinishImg->SetAlign(TAlign::alLeft);
  FinishContentImg = &Make<TImage>(*this, tsFinish, "FinishContentImg");
  FinishContentImg->SetWidth(0);
  FinishContentImg->SetAlign(TAlign::alRight);
  FinishContentImg->SetStretch(true);
  lblFinish = &Make<TStaticText>(*this, tsFinish, "lblFinish", kLeftColumn, 27, 380, 30);
  lbPleaseRestart = &Make<TTextBevel>(*this, tsFinish, "lbPleaseRestart", kLeftColumn, 70, 380, 20);
  // The note's rule would start where its text ends: in this column only a stub of it is left
  // after the sentence, a stray mark rather than a line.
  lbPleaseRestart->CaptionLine().SetVisible(false);
  rdYesToRestart = &Make<TRadioButton>(*this, tsFinish, "rdYesToRestart", kLeftColumn, 107, 300, 20);
  rdNotToRestart = &Make<TRadioButton>(*this, tsFinish, "rdNotToRestart", kLeftColumn, 136, 300, 20);
  rdYesToRestart->SetChecked(true);
  gbRestart = &Make<TGroupBox>(*this, tsFinish, "gbRestart", kLeftColumn, 170, 380, 60);
  gbRestart->SetVisible(false);

  tsModify = &Make<TPanel>(*this, this, "tsModify", 0, 0, 400, 300);
  tsModify->SetBevelOuter(TBevelCut::bvNone);
  tsModify->SetParentColor(true);
  tsModify->SetVisible(false);
  const struct {
    TRadioButton** radio;
    TStaticText** msg;
    const char* radioName;
    const char* msgName;
    int tag;
  } rows[] = {{&rbUpdate, &UpdateMsg, "rbUpdate", "UpdateMsg", smInstalling},
              {&rbRepair, &RepairMsg, "rbRepair", "RepairMsg", smRepairing},
              {&rbUninstall, &UninstallMsg, "rbUninstall", "UninstallMsg", smUninstalling}};
  for (const auto& row : rows) {
    TRadioButton& radio = Make<TRadioButton>(*this, tsModify, row.radioName, 24, 0, 130, 20);
    radio.SetTag(row.tag);
    radio.SetCaption(row.tag == smInstalling ? "" : row.radioName);
    radio.OnClick = [this](TObject* s) { rbUpdateClick(s); };
    // Room for six lines: beside the left logo the column is narrow, and a translated
    // description takes five there.
    TStaticText& msg = Make<TStaticText>(*this, tsModify, row.msgName, 160, 0, 200, 90);
    msg.SetFocusControl(&radio);
    *row.radio = &radio;
    *row.msg = &msg;
  }
  rbRepair->SetChecked(true);
}

void TSetupUI::LoadTexts(const std::string& SystemDir) {
  const struct {
    TControl* control;
    int id;
  } texts[] = {{lblProc, IDS_INSTALLING},      {btnBack, IDS_BACK},        {btnNext, IDS_NEXT},
               {btnCancel, IDS_CANCEL},    {lblWelcome, IDS_WELCOME},     {lblNext, IDS_NEXT_TO_INSTALL},
               {lblContract, IDS_LICENSE_AGREEMENT},  {rbAccept, IDS_ACCEPT},       {rbReject, IDS_REJECT},
               {lblSelectDir, IDS_SELECT_FOLDER}, {gbTargetDir, IDS_DESTINATION_FOLDER},    {lbPleaseRestart, IDS_RESTART_NEEDED},
               {rdYesToRestart, IDS_RESTART_NOW}, {rdNotToRestart, IDS_RESTART_LATER}, {lblFinish, IDS_INSTALL_SUCCEEDED},
               {UpdateMsg, IDS_MODIFY_DESCRIPTION},    {RepairMsg, IDS_REPAIR_DESCRIPTION},      {UninstallMsg, IDS_REMOVE_DESCRIPTION}};
  for (const auto& t : texts) t.control->SetCaption(LoadEngineText(t.id));
  btnBrowse->SetCaption("...");
  LoadModifyCaptions(SystemDir);
  pnBtnsResize();  // the buttons as wide as their texts
}

void TSetupUI::LoadModifyCaptions(const std::string& SystemDir) {
  // Windows Installer's texts label the Modify radios. The library is read as data from the
  // system folder, so no code of it runs and no planted copy is found first.
  HMODULE msi = foundation::LoadLibraryAsData(foundation::AnsiToWide(SystemDir) + L"\\msi.dll");
  if (!msi) return;
  std::string buffer(4096, '\0');
  TRadioButton* radios[] = {rbUpdate, rbRepair, rbUninstall};
  for (int i = 0; i < 3; ++i) {
    int n = LoadStringA(msi, 36 + i, buffer.data(), static_cast<int>(buffer.size()));
    radios[i]->SetCaption(n > 0 ? buffer.substr(0, static_cast<std::size_t>(n)) : std::string());
  }
  FreeLibrary(msi);
}

void TSetupUI::SetActiveSheet(TComponent* Sheet) {
  if (auto* sheet = dynamic_cast<TTabSheet*>(Sheet)) FPages->SetActivePage(sheet);
}

void TSetupUI::SetStatus(const std::string& Text) {
  sts->SetCaption(Text);
  // While the wizard shows, its window answers between two steps; a run nobody sees has nothing
  // to answer.
  if (Showing()) Application().ProcessMessages();
}

void TSetupUI::SetProgressMax(std::int64_t Max) { pgb->SetMax(static_cast<int>(Max)); }

void TSetupUI::StepProgress(std::int64_t Delta) {
  const std::int64_t position = std::clamp<std::int64_t>(pgb->Position() + Delta, 0, pgb->Max());
  pgb->SetPosition(static_cast<int>(position));
}

void TSetupUI::CompleteProgress() { pgb->SetPosition(pgb->Max()); }

void TSetupUI::AdjustJapaneseFonts() {
  foundation::AdjustFontCharset(Font());
  if (!foundation::IsJapaneseLocale(GetThreadLocale())) return;
  for (std::size_t i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    const std::type_info& type = typeid(*c);
    if (type == typeid(TStaticText) || type == typeid(TMemo) || type == typeid(TGroupBox))
      static_cast<TControl*>(c)->Font().SetCharset(SHIFTJIS_CHARSET);
  }
}

void TSetupUI::AddLeftLogos() {
  const int width = WelcomeImg->Width();
  for (std::size_t p = 0; p < Flow.Pages.Count(); ++p) {
    const std::string& name = Flow.Pages.Strings(p);
    if (name == "Welcome" || name == "Finish") continue;
    auto* sheet = dynamic_cast<TWinControl*>(Flow.Pages.Objects(p));
    if (!sheet) continue;
    for (TControl* control : std::vector<TControl*>(sheet->Controls()))
      control->SetLeft(control->Left() + width);
    TImage& logo = CreateOwned<TImage>(*this);
    logo.SetStretch(true);
    logo.SetWidth(width);
    logo.SetAlign(TAlign::alLeft);
    logo.Picture().Assign(WelcomeImg->Picture());
    logo.SetParent(sheet);
  }
}

void TSetupUI::pnBtnsResize() {
  WelcomeImg->SetBounds(WelcomeImg->Left(), WelcomeImg->Top(), 185, 365);
  pnBtns->SetHeight(48);
  const int top = (pnBtns->Height() - 26) / 2;
  // Right-aligned 22 pixels from the edge, 5 apart, each as wide as its text needs.
  int right = pnBtns->Width() - 22;
  for (TButton* button : {btnCancel, btnNext, btnBack}) {
    const int width = FittingButtonWidth(*button);
    button->SetBounds(right - width, top, width, 26);
    right -= width + 5;
  }
  gbTargetDir->SetWidth(tsSelectFolder->Width() - gbTargetDir->Left() - 8);
  lblTar->SetWidth(gbTargetDir->Width() - btnBrowse->Width() - 10);
  foundation::StyleWizardButton(*btnBrowse);
  btnBrowse->SetBounds(gbTargetDir->Width() - 37, btnBrowse->Top(), 37, btnBrowse->Height());
  pnBtns->Invalidate();
}

void TSetupUI::ArrangeControls() {
  // Once hidden, the page control is no longer aligned: it takes the room between the banner
  // and the button panel here, from the frame's size now.
  const int top = pBanner->Visible() ? pBanner->Height() : 0;
  FPages->SetBounds(0, top, ClientWidth(), ClientHeight() - top - pnBtns->Height() - FooterImg->Height());
  const int w = Width() - 229;
  sts->SetTop((tsInstall->Height() - sts->Height() - pgb->Height() - 8) / 2);
  pgb->SetTop(sts->Top() + sts->Height() + 8);
  lblNext->SetTop(tsWelcome->Height() - lblNext->Height());

  const int rows = tsStyle->Visible() ? 3 : 2;
  rbUpdate->SetVisible(tsStyle->Visible());
  UpdateMsg->SetVisible(tsStyle->Visible());
  TStaticText* msgs[3] = {UpdateMsg, RepairMsg, UninstallMsg};
  TRadioButton* radios[3] = {rbUpdate, rbRepair, rbUninstall};
  const int pitch = (FPages->Height() - 64) / rows;
  // The texts end 32 pixels short of the page's right edge. They sit on tsModify, which the
  // left logo of the Modify page pushes right by its width: measured from the page, not from
  // tsModify, they stay inside it and wrap there.
  const int msgLeft = tsModify->Left() + RepairMsg->Left();
  for (int i = 0, first = rows == 3 ? 0 : 1; i < rows; ++i) {
    TStaticText* msg = msgs[first + i];
    msg->SetBounds(msg->Left(), 32 + i * pitch, FPages->Width() - msgLeft - 32, msg->Height());
    radios[first + i]->SetTop(msg->Top());
  }

  const struct {
    TControl* control;
    int top;  // -1: keep
    int width;  // 0: keep
    int height;  // 0: keep
  } places[] = {{lblWelcome, 27, 0, 0},      {lblProduct, 53, 0, 0},      {Desc0, 102, w, 0},
                {lblNext, lblNext->Top(), 0, 0}, {lblContract, 27, 0, 0}, {memLicense, 50, w, 240},
                {rbAccept, 300, 0, 0},       {rbReject, 325, 0, 0},       {lblProc, 27, 0, 0},
                {sts, sts->Top(), w, 0},     {pgb, pgb->Top(), w, 0},     {lblSelectDir, 27, 0, 0},
                {gbTargetDir, -1, w, 0},     {lblFinish, 27, 0, 0},       {lbPleaseRestart, 70, w, 0},
                {rdYesToRestart, 107, 0, 0}, {rdNotToRestart, 136, 0, 0}};
  for (const auto& p : places) {
    TControl* c = p.control;
    c->SetBounds(kLeftColumn, p.top < 0 ? c->Top() : p.top, p.width ? p.width : c->Width(),
                 p.height ? p.height : c->Height());
  }
  rbReject->SetLeft(lblWelcome->Left());
  btnBrowse->SetLeft(w - btnBrowse->Width() - 15);
  // The folder ends before the button that moved left over it, so that its shortened path shows
  // whole.
  lblTar->SetWidth(btnBrowse->Left() - lblTar->Left() - 5);
  gbRestart->SetVisible(false);

  // The sheets are shown directly on the frame, without the page control's border; the page
  // control still decides which one is in front.
  FPages->SetVisible(false);
  for (TTabSheet* sheet : FPages->Pages()) {
    sheet->SetBounds(FPages->Left(), FPages->Top(), FPages->Width(), FPages->Height());
    sheet->SetParent(this);
  }
}

}  // namespace engine
