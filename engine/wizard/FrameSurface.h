// TFrameSurface: the wizard frame's look as the application sets it through TSetup (the button
// sizes, the pictures, the layout, the banner and footer, the fonts and colour, the licence
// text's event). It reaches the frame through the frame's own operations and shows none of its
// controls.
#pragma once
#ifdef _WIN32
#include "classlib/Graphics.h"
#include "engine/SetupTypes.h"

namespace engine {

class TSetupUI;

class TFrameSurface {
 public:
  explicit TFrameSurface(TSetupUI& Frame) : frame_(Frame) {}

  // Stored in the frame; its fixed layout does not use them.
  int ButtonWidth() const;
  void SetButtonWidth(int Value);
  int ButtonHeight() const;
  void SetButtonHeight(int Value);
  // The bitmaps of the frame's images; a setter copies the given bitmap into the image.
  classlib::TBitmap& WelcomeBitmap();
  void SetWelcomeBitmap(const classlib::TBitmap& Value);
  classlib::TBitmap& FinishBitmap();
  void SetFinishBitmap(const classlib::TBitmap& Value);
  classlib::TBitmap& BannerBitmap();
  void SetBannerBitmap(const classlib::TBitmap& Value);
  classlib::TBitmap& FooterBitmap();
  void SetFooterBitmap(const classlib::TBitmap& Value);
  // The picture of the button panel behind the wizard's buttons.
  classlib::TBitmap& ButtonPanelBitmap();
  // The fixed sizes of the frame's layout: the welcome image, the button panel's height and the
  // frame's height.
  void SetFrameLayout(int WelcomeWidth, int WelcomeHeight, int ButtonPanelHeight, int FrameHeight);
  // Draws Back, Next and Cancel in the wizard's button style.
  void StyleButtons();
  // Redraws Next and Cancel (each disabled and enabled again, the keyboard focus kept), then
  // styles the buttons: after the form paints, the buttons show over it.
  void RedrawButtons();
  bool ShowBanner() const { return showBanner_; }
  // Also shows or hides the banner panel.
  void SetShowBanner(bool Value);
  bool ShowFooter() const { return showFooter_; }
  // Also makes the footer image 20 pixels high (0 when off) just below the button panel.
  void SetShowFooter(bool Value);
  // The product label's font.
  classlib::TFont& ProductFont();
  void SetProductFont(const classlib::TFont& Value);
  // The frame's colour; setting it also sets both colours of the button panel's gradient.
  classlib::TColor Color() const;
  void SetColor(classlib::TColor Value);
  // The frame's font; setting it copies the given font and repaints the frame.
  classlib::TFont& Font();
  void SetFont(const classlib::TFont& Value);
  // Kept in the frame, which fires it to fill the licence text.
  const TBeforeGetTextsEvent& OnGetLicense() const;
  void SetOnGetLicense(TBeforeGetTextsEvent Handler);

 private:
  TSetupUI& frame_;
  // Until set, the frame's banner and footer stay as they are.
  bool showBanner_ = true;
  bool showFooter_ = true;
};

}  // namespace engine
#endif
