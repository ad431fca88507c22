/*
 * Builds a form of three stacked areas and keeps their sizes in step with their bitmaps. The
 * constructor makes the controls and binds the events; the create event then resets the width, the
 * image heights and the bitmaps, so values set before it are lost. Showing the form, or setting
 * the body height, runs ArrangeLayout to settle the sizes and then PlaceImages to stack the areas,
 * which relies on the widths and heights just settled. Each bitmap exists twice, as loaded in the
 * form and as a copy in its image.
 */
#include "app/BaseForm.h"

#include <typeinfo>

#include "app/ProgramPath.h"
#include "app/components/OnlineHelp.h"
#include "foundation/LibrarySearch.h"
#include "foundation/WinLib.h"

namespace app {

using namespace classlib;

namespace {

constexpr UINT kHhDisplayTopic = 0;  // HH_DISPLAY_TOPIC
constexpr TColor kSuiteFaceColor = 0xF6F7F8;

// Never null, since SetHtmlHelpCall replaces a null argument; WMNCLButtonDown therefore calls
// through it without a check.
THtmlHelpCall g_htmlHelp = SystemHtmlHelp;

// False for a folder of that name and for a path whose attributes can't be read.
bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

template <class T>
T& Make(TComponent& owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
  // Owner and parent may differ: the form owns the two labels, but the panel holds them.
  T& control = CreateOwned<T>(owner);
  control.SetName(name);
  control.SetBounds(left, top, width, height);
  control.SetParent(parent);
  return control;
}

void RepaintButtonsAndTexts(TWinControl& parent) {
  for (TControl* child : parent.Controls()) {
    auto* windowed = dynamic_cast<TWinControl*>(child);
    if (!windowed) continue;
    if (windowed->HandleAllocated()) {
      const std::string cls = foundation::GetWindowClassName(windowed->Handle());
      if (lstrcmpiA(cls.c_str(), "Button") == 0 || lstrcmpiA(cls.c_str(), "Static") == 0)
        InvalidateRect(windowed->Handle(), nullptr, TRUE);
    }
    // Goes down into the child even when it has no window handle yet or is of another window
    // class, so nested buttons and texts are reached.
    RepaintButtonsAndTexts(*windowed);
  }
}

}  // namespace

// The lookup runs once, at the first call. A failure is remembered too: later calls return null
// without another try. The module stays loaded because the pointer into it stays in use.
HWND WINAPI SystemHtmlHelp(HWND Caller, LPCSTR File, UINT Command, DWORD_PTR Data) {
  // hhctrl.ocx is not a Known DLL: a copy beside the program must never be taken.
  static const THtmlHelpCall call = [] {
    HMODULE module = foundation::LoadSystemLibrary(L"hhctrl.ocx");
    return module ? reinterpret_cast<THtmlHelpCall>(reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpA")))
                  : nullptr;
  }();
  return call ? call(Caller, File, Command, Data) : nullptr;
}

void SetHtmlHelpCall(THtmlHelpCall Call) { g_htmlHelp = Call ? Call : SystemHtmlHelp; }

void TAltKeyRepaint::KeyUp(WORD Key) {
  if (Key == VK_MENU) RepaintButtonsAndTexts(form_);
}

// ---- TfrmBaseForm ----

TfrmBaseForm::TfrmBaseForm(TComponent* Owner, bool MainForm) : TForm(Owner, MainForm) {
  // The form resource's settings.
  SetName("frmBaseForm");
  SetColor(clBtnFace);
  Font().SetName("Microsoft Sans Serif");
  Font().SetHeight(-12);
  Font().SetColor(clWindowText);
  Font().SetCharset(DEFAULT_CHARSET);
  KeyPreview = true;
  SetClientSize(500, 498);
  // Starting geometry, with one pixel between the areas: the banner ends at 43, the body spans 44
  // to 444 and the footer 445 to 498. PlaceImages stacks them anew when the form is shown.
  imgBanner = &Make<TImage>(*this, this, "imgBanner", 0, 0, 500, 43);
  imgFooter = &Make<TImage>(*this, this, "imgFooter", 0, 445, 500, 53);
  pnlBody = &Make<TPanel>(*this, this, "pnlBody", 0, 44, 500, 400);
  pnlBody->SetParentColor(true);
  lblLT = &Make<TLabel>(*this, pnlBody, "lblLT", 1, 1, 0, 0);
  lblRB = &Make<TLabel>(*this, pnlBody, "lblRB", 499, 399, 0, 0);
  // The handlers are virtual, so an event reaches the override of a derived form.
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnShow = [this](TObject* Sender) { FormShow(Sender); };
  OnKeyUp = [this](TObject* Sender, WORD& Key, TShiftState Shift) { FormKeyUp(Sender, Key, Shift); };
  pnlBody->OnResize = [this](TObject* Sender) { pnlBodyResize(Sender); };
}

// The derived part is already destroyed here, so this call runs the base class's FormDestroy even
// if a derived form overrides it.
TfrmBaseForm::~TfrmBaseForm() { FormDestroy(this); }

TWinControl::CreateParams TfrmBaseForm::GetCreateParams() {
  // A single border, the system menu and the help button (which the system shows only without
  // the minimise and maximise buttons).
  CreateParams params{nullptr, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, WS_EX_CONTEXTHELP};
  // The derived form answers once it is complete; a window made before that (or the borders
  // measured while the form is being built) has the class library's name.
  if (!complete_) return params;
  try {
    const std::string name = GetCustomClassName();
    // A name longer than the buffer is cut, and the terminating zero is still written.
    lstrcpynA(params.winClassName, name.c_str(), sizeof params.winClassName);
  } catch (...) {
    // A form that cannot name its class keeps the class library's.
    params.winClassName[0] = '\0';
  }
  return params;
}

void TfrmBaseForm::FormCreate(TObject*) {
  // From here on GetCreateParams may call GetCustomClassName, which is pure virtual and can't be
  // called while the base constructor runs.
  complete_ = true;
  altKeyRepaint_ = &CreateOwned<TAltKeyRepaint>(*this, *this);
  // A language without a help file of its own among those shipped gets the English one.
  helpFile_ = ProgramFolder() + "\\Help\\" + OnlineHelpFileName(foundation::GetUserLanguageName());
  Font().SetCharset(DEFAULT_CHARSET);
  Font().SetColor(clWindowText);
  Font().SetName("Microsoft Sans Serif");
  Font().SetSize(9);
  SetColor(foundation::GetWin32Version() < foundation::wvWinXPH ? clBtnFace : kSuiteFaceColor);
  banner_ = footer_ = true;
  bitmapModule_ = nullptr;
  // Zero means "not fixed": ArrangeLayout then keeps the current width and takes the heights from
  // the images. bodyHeight_ is not reset.
  cWidth_ = bannerHeight_ = footerHeight_ = 0;
  bannerBitmap_.Reset();
  footerBitmap_.Reset();
  ApplyJapaneseCharset();
}

void TfrmBaseForm::ApplyJapaneseCharset() {
  if (!foundation::IsJapaneseLocale(GetThreadLocale())) return;
  for (std::size_t i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    // The exact type is compared, so labels of a class derived from TLabel keep their character
    // set.
    if (typeid(*c) == typeid(TLabel)) static_cast<TLabel*>(c)->Font().SetCharset(SHIFTJIS_CHARSET);
  }
}

void TfrmBaseForm::FormShow(TObject*) {
  ArrangeLayout();
  PlaceImages();
}

void TfrmBaseForm::FormDestroy(TObject*) {
  if (imgBanner) imgBanner->Picture().SetHandle(nullptr);
  if (imgFooter) imgFooter->Picture().SetHandle(nullptr);
}

void TfrmBaseForm::pnlBodyResize(TObject*) {}

void TfrmBaseForm::FormKeyUp(TObject*, WORD& Key, TShiftState) {
  // Null until FormCreate has run.
  if (altKeyRepaint_) altKeyRepaint_->KeyUp(Key);
}

// Lays the form out at once, while the other size setters only store their value. With 0 the
// panel's present height is taken.
void TfrmBaseForm::SetBodyHeight(WORD Value) {
  bodyHeight_ = Value;
  ArrangeLayout();
  PlaceImages();
}

void TfrmBaseForm::ArrangeLayout() {
  for (TControl* c : {static_cast<TControl*>(imgBanner), static_cast<TControl*>(pnlBody),
                      static_cast<TControl*>(imgFooter)})
    c->SetLeft(0);
  if (cWidth_ != 0) {
    imgBanner->SetWidth(cWidth_);
    pnlBody->SetWidth(cWidth_);
    imgFooter->SetWidth(cWidth_);
  }
  // Kept for PlaceImages, which shrinks an image it doesn't show to 0 by 0 and needs the width to
  // show one.
  bannerWidth_ = imgBanner->Width();
  footerWidth_ = imgFooter->Width();
  // Works in both directions: a stored height sizes the control, and a zero one is filled in from
  // the control and counts as fixed from then on.
  auto fit = [](TControl& control, WORD& height) {
    if (height != 0)
      control.SetHeight(height);
    else
      height = static_cast<WORD>(control.Height());
  };
  fit(*imgBanner, bannerHeight_);
  fit(*pnlBody, bodyHeight_);
  fit(*imgFooter, footerHeight_);
  // With the constructor's sizes and nothing fixed this gives 500 by 400 + 43 + 53 = 496.
  SetClientSize(cWidth_ != 0 ? cWidth_ : ClientWidth(), bodyHeight_ + bannerHeight_ + footerHeight_);
  // Parked in the panel's last pixel.
  lblRB->SetBounds(pnlBody->Width() - 1, pnlBody->Height() - 1, 0, 0);
}

// An image takes part only if its flag is on and it has a picture. With a banner of 43 and a body
// of 400 the panel's top is 43 and the footer's 43 + 400 + 1 = 444; without a banner the panel
// moves to 0.
void TfrmBaseForm::PlaceImages() {
  int bodyTop = 0;
  if (banner_ && !imgBanner->Picture().Empty()) {
    imgBanner->SetBounds(imgBanner->Left(), 0, bannerWidth_, bannerHeight_);
    bodyTop = bannerHeight_;
  } else {
    imgBanner->SetBounds(imgBanner->Left(), imgBanner->Top(), 0, 0);
  }
  pnlBody->SetTop(bodyTop);
  if (footer_ && !imgFooter->Picture().Empty())
    imgFooter->SetBounds(imgFooter->Left(), bodyTop + pnlBody->Height() + 1, footerWidth_, footerHeight_);
  else
    imgFooter->SetBounds(imgFooter->Left(), bodyTop, 0, 0);
  imgBanner->SetStretch(true);
  imgFooter->SetStretch(true);
}

void TfrmBaseForm::LoadBannerBitmaps(HMODULE Module, LPCSTR BannerName, LPCSTR FooterName) {
  if (!Module) return;
  bitmapModule_ = Module;
  auto load = [Module](LPCSTR name) {
    return name ? static_cast<HBITMAP>(LoadImageA(Module, name, IMAGE_BITMAP, 0, 0, 0)) : nullptr;
  };
  bannerBitmap_.Reset(load(BannerName));
  footerBitmap_.Reset(load(FooterName));
  auto show = [](TImage& image, const GdiObject& bitmap, WORD& height) {
    // An image that has a picture keeps it and its height, so loading again replaces only the
    // form's own bitmaps.
    if (!image.Picture().Empty() || !bitmap.Get()) return;
    image.Picture().SetHandle(
        static_cast<HBITMAP>(CopyImage(static_cast<HBITMAP>(bitmap.Get()), IMAGE_BITMAP, 0, 0, 0)));
    image.PictureChanged();
    // Only recorded here: the form takes the new height at the next ArrangeLayout.
    height = static_cast<WORD>(image.Picture().Height());
  };
  show(*imgBanner, bannerBitmap_, bannerHeight_);
  show(*imgFooter, footerBitmap_, footerHeight_);
}

bool TfrmBaseForm::WMNCLButtonDown(WPARAM HitTest) {
  if (HitTest != HTHELP) return false;
  if (FileExists(helpFile_) && !HelpKeyword.empty())
    g_htmlHelp(nullptr, helpFile_.c_str(), kHhDisplayTopic, reinterpret_cast<DWORD_PTR>(HelpKeyword.c_str()));
  // True even if no help was opened, so WndProc keeps the click from the class library's handling.
  return true;
}

LRESULT TfrmBaseForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCLBUTTONDOWN && WMNCLButtonDown(wParam)) return 0;
  return TForm::WndProc(message, wParam, lParam);
}

}  // namespace app
