// Page control with tab sheets, and the progress bar.
#pragma once
#include <vector>

#include "classlib/Control.h"

namespace classlib {

class TTabSheet;

// Holds tab sheets and shows one at a time. The tabs themselves are never drawn: every
// sheet of this program has its tab hidden.
class TPageControl : public TWinControl {
 public:
  explicit TPageControl(TComponent* owner);
  // Sheets that outlive the page control (or die with it as its owned components) forget it.
  ~TPageControl() override;
  const std::vector<TTabSheet*>& Pages() const { return pages_; }
  TTabSheet* ActivePage() const { return active_; }
  // Shows the sheet in front and hides the one shown before.
  void SetActivePage(TTabSheet* sheet);

 protected:
  void Resize() override;

 private:
  friend class TTabSheet;
  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
};

class TTabSheet : public TWinControl {
 public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return pageControl_; }
  // Adds the sheet to the page control's pages (hidden until made active) and puts it there.
  void SetPageControl(TPageControl* pageControl);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool value) { tabVisible_ = value; }

 private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
};

// The system's progress bar over a 32-bit range.
class TProgressBar : public TWinControl {
 public:
  explicit TProgressBar(TComponent* owner);
  int Max() const { return max_; }
  void SetMax(int value);
  int Position() const { return position_; }
  void SetPosition(int value);

 protected:
  CreateParams GetCreateParams() override;
  void CreateWnd() override;

 private:
  int max_ = 100;
  int position_ = 0;
};

}  // namespace classlib
