// The wizard frame TSetupUI that TSetup hosts: its pages, the install folder, the product label
// and the restart flag, as the installer component reads and sets them.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "classlib/Component.h"
#include "classlib/StringList.h"

namespace classlib {
class TStaticText;
}

namespace engine {

// The wizard button of a click.
enum TButtonStatus : int { bsNext, bsPrevious, bsCancel, bsFinish };

using TBeforePageIndexChangeEvent =
    std::function<void(classlib::TObject* Sender, int FromIdx, int ToIdx, bool& CanChange)>;
using TAfterPageIndexChangeEvent = std::function<void(classlib::TObject* Sender, int Idx)>;
using TBeforeGetTextsEvent = std::function<void(classlib::TObject* Sender, classlib::TStringList& Texts)>;
using TGetDescEvent = std::function<void(classlib::TObject* Sender, int PageIdx, classlib::TStaticText* Desc)>;
using TInstallEvent = std::function<void(classlib::TObject* Sender, bool& Result)>;
using TOnBtnClickEvent = std::function<void(classlib::TObject* Sender, TButtonStatus Button,
                                            const std::string& PageName, std::string& TargetPageName)>;

// A caption holder for the frame's labels.
class TFrameLabel {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string Caption) { caption_ = std::move(Caption); }

 private:
  std::string caption_;
};

// Number of page sheets of the frame, in sheet order: Welcome, License, SelectFolder, Style,
// Install, Finish.
inline constexpr int kSheetCount = 6;

class TSetupUI : public classlib::TComponent {
 public:
  explicit TSetupUI(classlib::TComponent* Owner);

  // Events, in declaration order.
  TBeforePageIndexChangeEvent BeforePageChange;
  TAfterPageIndexChangeEvent AfterPageChange;
  TBeforeGetTextsEvent BeforeGetLicense;
  TInstallEvent OnInstall;
  TOnBtnClickEvent OnBtnClick;

  bool Reboot = false;
  bool Finished = false;
  // Page names in wizard order; each item's object is the page's sheet.
  classlib::TStringList PageList;
  int PageIndex = 0;
  TGetDescEvent OnGetDescription;
  std::string TargetPage;
  int Mode = 0;
  // The install folder shown on the SelectFolder page.
  std::string TargetDir;
  int ButtonWidth = 0;
  int ButtonHeight = 0;

  // The page sheets in sheet order ("tsWelcome" ... "tsFinish"); owned by the frame.
  const std::array<classlib::TComponent*, kSheetCount>& Sheets() const { return sheets_; }
  // The sheet the page control shows.
  classlib::TComponent* ActiveSheet() const { return activeSheet_; }
  void SetActiveSheet(classlib::TComponent* Sheet) { activeSheet_ = Sheet; }

  TFrameLabel lblProduct;
  // The welcome page's description text.
  classlib::TStaticText* Desc0 = nullptr;

  // Index of Name in PageList (ignoring letter case); -1 when absent.
  int IndexOfPage(std::string_view Name) const { return PageList.IndexOf(Name); }

  // The Install page's status line.
  const std::string& Status() const { return status_; }
  void SetStatus(std::string Text) { status_ = std::move(Text); }

  bool NextEnabled() const { return nextEnabled_; }
  void SetNextEnabled(bool Enabled) { nextEnabled_ = Enabled; }

  // Starts the wizard in Mode on the first page of PageList.
  void Start(int Mode);

 private:
  std::array<classlib::TComponent*, kSheetCount> sheets_{};
  classlib::TComponent* activeSheet_ = nullptr;
  std::string status_;
  bool nextEnabled_ = true;
};

#ifdef _WIN32
// The program-files folder: under WOW64 the 32-bit one ("ProgramFiles(x86)"); on 32-bit Vista
// the registered ProgramFilesPath with the variable filled in; else the variable's value.
std::string GetProgramFilesDir();
#endif

}  // namespace engine
