// TfrmBaseForm: the common base of the suite's forms. Three stacked areas (banner image, body
// panel, footer image) sized from their bitmaps, the suite's font and background colour, a window
// class named by the derived form (so other programs can find the window), the help file of the
// user's language opened from the caption's help button, the Japanese character-set fix and the
// repaint of button and static texts on the release of the Alt key.
//
// A derived form is made with classlib::CreateForm, so that FormCreate runs on the complete form;
// its window, made on first need after that, has the class name its GetCustomClassName gives.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <string>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"

namespace app {

// The HTML Help call (HtmlHelpA's signature); replaceable so that tests see what would be opened.
using THtmlHelpCall = HWND(WINAPI*)(HWND Caller, LPCSTR File, UINT Command, DWORD_PTR Data);
// The system's: HtmlHelpA of hhctrl.ocx, loaded by full path from the system folder.
HWND WINAPI SystemHtmlHelp(HWND Caller, LPCSTR File, UINT Command, DWORD_PTR Data);
// nullptr restores the system's.
void SetHtmlHelpCall(THtmlHelpCall Call);

// Repaints every button control (buttons, check boxes, radio buttons) and static text of a form
// when the Alt key is released: their underlined access keys otherwise stay drawn as before.
class TAltKeyRepaint : public classlib::TComponent {
 public:
  explicit TAltKeyRepaint(classlib::TComponent* Owner, classlib::TWinControl& Form)
      : TComponent(Owner), form_(Form) {}
  void KeyUp(WORD Key);

 private:
  classlib::TWinControl& form_;
};

class TfrmBaseForm : public classlib::TForm {
 public:
  explicit TfrmBaseForm(classlib::TComponent* Owner, bool MainForm = false);
  ~TfrmBaseForm() override;

  // The derived form's window class name (at most 63 characters count).
  virtual std::string GetCustomClassName() = 0;

  // Published properties.
  std::string CustomClassName;  // stored only; the window class comes from GetCustomClassName
  bool Banner() const { return banner_; }
  void SetBanner(bool Value) { banner_ = Value; }
  bool Footer() const { return footer_; }
  void SetFooter(bool Value) { footer_ = Value; }
  WORD CWidth() const { return cWidth_; }
  void SetCWidth(WORD Value) { cWidth_ = Value; }
  WORD BannerHeight() const { return bannerHeight_; }
  void SetBannerHeight(WORD Value) { bannerHeight_ = Value; }
  WORD BodyHeight() const { return bodyHeight_; }
  void SetBodyHeight(WORD Value);
  WORD FooterHeight() const { return footerHeight_; }
  void SetFooterHeight(WORD Value) { footerHeight_ = Value; }
  // The topic the help button opens in the help file.
  std::string HelpKeyword;
  const std::string& HelpFile() const { return helpFile_; }

  classlib::TImage* imgBanner = nullptr;
  classlib::TImage* imgFooter = nullptr;
  classlib::TPanel* pnlBody = nullptr;
  classlib::TLabel* lblLT = nullptr;
  classlib::TLabel* lblRB = nullptr;

  // Published handlers, bound to the form's events.
  virtual void FormCreate(foundation::TObject* Sender);
  virtual void FormDestroy(foundation::TObject* Sender);
  virtual void FormShow(foundation::TObject* Sender);
  virtual void pnlBodyResize(foundation::TObject* Sender);
  virtual void FormKeyUp(foundation::TObject* Sender, WORD& Key, classlib::TShiftState Shift);

  // Loads the banner and footer bitmaps (resource names, or ids through MAKEINTRESOURCE) from
  // Module; an image that has no picture yet shows its bitmap and takes its height.
  void LoadBannerBitmaps(HMODULE Module, LPCSTR BannerName, LPCSTR FooterName);
  void ArrangeLayout();
  void PlaceImages();
  // Shift-JIS for the labels of a Japanese thread locale.
  void ApplyJapaneseCharset();

 protected:
  CreateParams GetCreateParams() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The caption's help button opens the help topic; other clicks go on as usual.
  bool WMNCLButtonDown(WPARAM HitTest);

 private:
  bool complete_ = false;  // FormCreate has run: the derived form is constructed
  TAltKeyRepaint* altKeyRepaint_ = nullptr;
  std::string helpFile_;
  bool banner_ = true;
  bool footer_ = true;
  WORD cWidth_ = 0;
  WORD bannerHeight_ = 0;
  WORD bodyHeight_ = 0;
  WORD footerHeight_ = 0;
  HMODULE bitmapModule_ = nullptr;
  // The bitmaps as loaded; the images show copies, so that loading again never pulls a bitmap
  // from under an image.
  classlib::GdiObject bannerBitmap_;
  classlib::GdiObject footerBitmap_;
  int bannerWidth_ = 0;
  int footerWidth_ = 0;
};

}  // namespace app
#endif
