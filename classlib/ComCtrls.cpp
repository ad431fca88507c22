/*
 * Keeps a set of sheets of which one is shown at a time, and wraps the system's progress bar. A
 * sheet joins the page control's list in SetPageControl and leaves it there or in its destructor,
 * while the page control's destructor clears the link from the other side, so either may be
 * destroyed first. The progress bar keeps its maximum and position in the object and passes them
 * on whenever it has a window.
 */
#include "classlib/ComCtrls.h"

#include <commctrl.h>

#include <algorithm>

#include "foundation/LibrarySearch.h"

namespace classlib {

// ---- TPageControl ----

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
  for (TTabSheet* sheet : pages_) sheet->pageControl_ = nullptr;
}

void TPageControl::SetActivePage(TTabSheet* sheet) {
  if (sheet == active_) return;
  TTabSheet* previous = active_;
  active_ = sheet;
  if (sheet) {
    // The new sheet is shown and raised before the old one is hidden, so the bare page control
    // does not appear between them.
    sheet->SetVisible(true);
    sheet->BringToFront();
  }
  if (previous) previous->SetVisible(false);
}

void TPageControl::Resize() {
  for (TTabSheet* sheet : pages_)
    if (sheet->Parent() == this) sheet->SetBounds(0, 0, ClientWidth(), ClientHeight());
  TWinControl::Resize();
}

// ---- TTabSheet ----

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  SetVisible(false);
  SetParentColor(true);
}

TTabSheet::~TTabSheet() {
  if (pageControl_) {
    std::erase(pageControl_->pages_, this);
    if (pageControl_->active_ == this) pageControl_->active_ = nullptr;
  }
}

void TTabSheet::SetPageControl(TPageControl* pageControl) {
  if (pageControl_ == pageControl) return;
  if (pageControl_) std::erase(pageControl_->pages_, this);
  pageControl_ = pageControl;
  if (!pageControl) return;
  pageControl->pages_.push_back(this);
  SetBounds(0, 0, pageControl->ClientWidth(), pageControl->ClientHeight());
  SetParent(pageControl);
}

// ---- TProgressBar ----

namespace {

// The progress bar class lives in comctl32, which is not a Known DLL: load it by full path
// (never link it) and register its classes once.
bool RegisterProgressClass() {
  // The static keeps the outcome of the first try, a failure included.
  static const bool registered = [] {
    HMODULE comctl = foundation::LoadSystemLibrary(L"comctl32.dll");
    if (!comctl) return false;
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    auto init = reinterpret_cast<InitFn>(
        reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")));
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
    return init && init(&icc);
  }();
  return registered;
}

}  // namespace

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 16); }

TWinControl::CreateParams TProgressBar::GetCreateParams() {
  RegisterProgressClass();
  return {PROGRESS_CLASSA, 0, 0};
}

void TProgressBar::CreateWnd() {
  TWinControl::CreateWnd();
  if (!HandleAllocated()) return;
  // Values set before the window existed reach it here, the range first because the bar holds a
  // position within its range.
  SendMessageA(Handle(), PBM_SETRANGE32, 0, max_);
  SendMessageA(Handle(), PBM_SETPOS, position_, 0);
}

void TProgressBar::SetMax(int value) {
  max_ = value;
  if (HandleAllocated()) SendMessageA(Handle(), PBM_SETRANGE32, 0, max_);
  // Lowering the maximum from 100 to 40 with the position at 70 moves the position to 40.
  SetPosition(std::min(position_, max_));
}

void TProgressBar::SetPosition(int value) {
  // A negative maximum gives the range 0 to 0, since clamp needs its lower bound not to exceed the
  // upper.
  position_ = std::clamp(value, 0, std::max(max_, 0));
  if (HandleAllocated()) SendMessageA(Handle(), PBM_SETPOS, position_, 0);
}

}  // namespace classlib
