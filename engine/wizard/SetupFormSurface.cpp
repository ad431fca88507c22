// The frame's side of the engine's published properties: the pictures, the banner and footer,
// the product label, the colours and fonts, the button panel and the buttons' style.
#include <windows.h>

#include "engine/wizard/SetupForm.h"
#include "foundation/WizardButtonStyle.h"

namespace engine {

using namespace classlib;

TImage& TSetupUI::ImageOf(TFramePicture Which) {
  switch (Which) {
    case fpWelcome:
      return *WelcomeImg;
    case fpFinish:
      return *FinishImg;
    case fpBanner:
      return *BannerImg;
    case fpFooter:
      return *FooterImg;
    case fpButtonPanel:
      break;
  }
  return *acFootImg;
}

void TSetupUI::SetPicture(TFramePicture Which, const TBitmap& Value) {
  TImage& image = ImageOf(Which);
  image.Picture().Assign(Value);
  image.PictureChanged();
}

TImage*& TSetupUI::ImageOf(TBitmpKind Kind) {
  if (Kind == ikBanner) return BannerImg;
  if (Kind == ikFooter) return FooterImg;
  return ContentImage;
}

void TSetupUI::LoadPageBanner(const std::string& Page) {
  TBitmap banner;
  if (!banner.LoadFromResourceName(GetModuleHandleA(nullptr), Page)) return;
  BannerImg->Picture().Assign(banner);
  BannerImg->PictureChanged();
}

void TSetupUI::SetBannerVisible(bool Visible) { pBanner->SetVisible(Visible); }

void TSetupUI::SetFooterVisible(bool Visible) {
  FooterImg->SetHeight(Visible ? 20 : 0);
  FooterImg->SetTop(pnBtns->Top() + pnBtns->Height());
}

void TSetupUI::SetFrameColor(TColor Value) {
  SetColor(Value);
  pnBtns->Gradient().SetStartColor(Value);
  pnBtns->Gradient().SetEndColor(Value);
}

void TSetupUI::SetFrameFont(const TFont& Value) {
  Font().Assign(Value);
  Invalidate();
}

void TSetupUI::SetFrameLayout(int WelcomeWidth, int WelcomeHeight, int ButtonPanelHeight, int FrameHeight) {
  WelcomeImg->SetWidth(WelcomeWidth);
  WelcomeImg->SetHeight(WelcomeHeight);
  pnBtns->SetHeight(ButtonPanelHeight);
  SetHeight(FrameHeight);
}

void TSetupUI::StyleButtons() {
  for (TButton* button : {btnBack, btnNext, btnCancel}) foundation::StyleWizardButton(*button);
}

void TSetupUI::RedrawButtons() {
  // Twice each: every button ends as it was, redrawn. Disabled for that instant, a focused button
  // loses the keyboard focus: it gets it back.
  HWND focus = GetFocus();
  for (TButton* button : {btnNext, btnCancel, btnNext, btnCancel}) button->SetEnabled(!button->Enabled());
  if (focus && GetFocus() != focus && IsWindowEnabled(focus)) ::SetFocus(focus);
  StyleButtons();
}

void TSetupUI::ShowResult() { lblProc->SetCaption(GetResultText()); }

}  // namespace engine
