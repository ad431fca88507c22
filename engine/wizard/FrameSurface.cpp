// The frame's look as the application sets it: each property passed to the frame's own
// operation.
#include "engine/wizard/FrameSurface.h"

#include "engine/wizard/SetupForm.h"

namespace engine {

int TFrameSurface::ButtonWidth() const { return frame_.ButtonWidth; }
void TFrameSurface::SetButtonWidth(int Value) { frame_.ButtonWidth = Value; }
int TFrameSurface::ButtonHeight() const { return frame_.ButtonHeight; }
void TFrameSurface::SetButtonHeight(int Value) { frame_.ButtonHeight = Value; }

classlib::TBitmap& TFrameSurface::WelcomeBitmap() { return frame_.Picture(TSetupUI::fpWelcome); }
void TFrameSurface::SetWelcomeBitmap(const classlib::TBitmap& Value) {
  frame_.SetPicture(TSetupUI::fpWelcome, Value);
}
classlib::TBitmap& TFrameSurface::FinishBitmap() { return frame_.Picture(TSetupUI::fpFinish); }
void TFrameSurface::SetFinishBitmap(const classlib::TBitmap& Value) {
  frame_.SetPicture(TSetupUI::fpFinish, Value);
}
classlib::TBitmap& TFrameSurface::BannerBitmap() { return frame_.Picture(TSetupUI::fpBanner); }
void TFrameSurface::SetBannerBitmap(const classlib::TBitmap& Value) {
  frame_.SetPicture(TSetupUI::fpBanner, Value);
}
classlib::TBitmap& TFrameSurface::FooterBitmap() { return frame_.Picture(TSetupUI::fpFooter); }
void TFrameSurface::SetFooterBitmap(const classlib::TBitmap& Value) {
  frame_.SetPicture(TSetupUI::fpFooter, Value);
}
classlib::TBitmap& TFrameSurface::ButtonPanelBitmap() { return frame_.Picture(TSetupUI::fpButtonPanel); }

void TFrameSurface::SetFrameLayout(int WelcomeWidth, int WelcomeHeight, int ButtonPanelHeight,
                                   int FrameHeight) {
  frame_.SetFrameLayout(WelcomeWidth, WelcomeHeight, ButtonPanelHeight, FrameHeight);
}

void TFrameSurface::StyleButtons() { frame_.StyleButtons(); }
void TFrameSurface::RedrawButtons() { frame_.RedrawButtons(); }

void TFrameSurface::SetShowBanner(bool Value) {
  showBanner_ = Value;
  frame_.SetBannerVisible(Value);
}

void TFrameSurface::SetShowFooter(bool Value) {
  showFooter_ = Value;
  frame_.SetFooterVisible(Value);
}

classlib::TFont& TFrameSurface::ProductFont() { return frame_.ProductFont(); }
void TFrameSurface::SetProductFont(const classlib::TFont& Value) { frame_.ProductFont().Assign(Value); }

classlib::TColor TFrameSurface::Color() const { return frame_.Color(); }
void TFrameSurface::SetColor(classlib::TColor Value) { frame_.SetFrameColor(Value); }

classlib::TFont& TFrameSurface::Font() { return frame_.Font(); }
void TFrameSurface::SetFont(const classlib::TFont& Value) { frame_.SetFrameFont(Value); }

const TBeforeGetTextsEvent& TFrameSurface::OnGetLicense() const { return frame_.BeforeGetLicense; }
void TFrameSurface::SetOnGetLicense(TBeforeGetTextsEvent Handler) {
  frame_.BeforeGetLicense = std::move(Handler);
}

}  // namespace engine
