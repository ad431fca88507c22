// Controls over Win32 windows: the control base, windowed controls and the alignment of
// children. Windowed controls own an HWND; graphic controls (labels, images, bevels) have
// none and are painted by their parent.
#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "classlib/Component.h"
#include "foundation/Exception.h"
#include "classlib/Graphics.h"

namespace classlib {

class TWinControl;
class TControl;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Called with every exception that reaches a window procedure or a click: an exception never
// unwinds through the system's code. The default shows the exception's text in a message box;
// a program replaces it to apply its own rules (silent aborts, silent runs).
using ExceptionHandler = void (*)(std::exception_ptr error);
void SetExceptionHandler(ExceptionHandler handler);
void HandleException(std::exception_ptr error);

// A window that could not be created, with its window class and the system's error code (which
// may be 0: not every failure sets one).
class ECreateWindowError : public foundation::Exception {
 public:
  ECreateWindowError(std::string className, DWORD errorCode);
  const std::string& ClassName() const { return className_; }
  DWORD ErrorCode() const { return errorCode_; }

 private:
  std::string className_;
  DWORD errorCode_;
};

// The call that creates every window of this library; tests replace it to make creation fail,
// and restore it afterwards.
struct WindowCalls {
  HWND(WINAPI* CreateWindowExA)(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
};
WindowCalls& WindowApi();
WindowCalls SystemWindowCalls();

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  // Visible, and every parent up to the top visible too.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  const std::string& Caption() const { return caption_; }
  virtual void SetCaption(const std::string& caption);
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // The control's font. With ParentFont set the control follows its parent's font; changing
  // the font clears ParentFont.
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // With ParentColor set the control takes its parent's colour.
  void SetParentColor(bool value);

  // Runs the click handler. Works on a disabled control too: a program may click anything.
  virtual void Click();
  TNotifyEvent OnClick;
  TNotifyEvent OnResize;

  // Repaints the control (a graphic control: its rectangle of the parent).
  virtual void Invalidate();
  // Graphic controls paint here, in their own coordinates.
  virtual void Paint(TCanvas& canvas);
  virtual bool IsWindowed() const { return false; }
  // Puts the control behind its siblings.
  void SendToBack();

 protected:
  // A change of the control's size.
  virtual void Resize();
  // The font changed (the control's own, or its parent's while ParentFont is set).
  virtual void FontChanged();
  // Enabled changed; the default applies it to the window and repaints.
  virtual void EnabledChanged();
  virtual void ColorChanged();
  virtual void CaptionChanged() { Invalidate(); }
  virtual void VisibleChanged();
  void ParentFontChanged();
  void ParentColorChanged();

 private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = TAlign::alNone;
  bool visible_ = true;
  bool enabled_ = true;
  bool parentFont_ = true;
  bool parentColor_ = true;
  bool inFontUpdate_ = false;
  std::string caption_;
  int tag_ = 0;
  TFont font_;
  TColor color_ = clBtnFace;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  // The window, made first when the control has none (see HandleNeeded). Raises
  // ECreateWindowError when a window cannot be created.
  HWND Handle() const;
  // Whether the window exists; makes none.
  bool HandleAllocated() const { return handle_ != nullptr; }
  // Makes the window now when the control has none, its parents' windows first. The windows of
  // the windowed children follow only while the control is shown (Showing): the windows of a
  // form are made once it is shown, those of a hidden control once it is shown, and a form that
  // nobody sees has its own window alone. Raises ECreateWindowError when a window cannot be
  // created.
  void HandleNeeded();
  // Makes the window and those of every windowed child, shown or hidden: for a program that must
  // know at once that all of its windows can be made (a failure later would leave it halfway).
  void CreateHandles();
  void SetParent(TWinControl* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetVisible(bool visible) override;
  void Invalidate() override;
  bool IsWindowed() const override { return true; }

  const std::vector<TControl*>& Controls() const { return controls_; }
  int ClientWidth() const;
  int ClientHeight() const;
  // Lays out the aligned children in the client area.
  void AlignControls();
  // Brings the window in front of its siblings.
  void BringToFront();

  // Whether the Tab key stops at the control (buttons, radio buttons and memos do).
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool value) { tabStop_ = value; }
  // The control can take the focus now: it has its window, it is shown with all its parents and
  // enabled with all its parents.
  bool CanFocus() const;
  bool Focused() const { return handle_ && GetFocus() == handle_; }
  void SetFocus();
  // A key pressed while the control has the focus, before its window sees it: true when the
  // control used the key. The default uses none.
  virtual bool KeyDown(WORD key);

  // The control whose window this is, or nullptr.
  static TWinControl* FromHandle(HWND window);

 protected:
  struct CreateParams {
    const char* className = nullptr;  // nullptr: this library's own container class
    DWORD style = 0;
    DWORD exStyle = 0;
    // The name under which this library's own container class is registered for this window
    // (63 characters at most); empty: the library's default name. Other programs find a window
    // by it.
    char winClassName[64] = {};
  };
  virtual CreateParams GetCreateParams();
  // Messages of this library's own container windows.
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Paints the background and the control itself (containers); the graphic children follow.
  virtual void PaintWindow(TCanvas& canvas);
  // A notification code of WM_COMMAND sent by this control's window.
  virtual void Command(WORD code);
  // WM_DRAWITEM for an owner-drawn window; false when not handled.
  virtual bool DrawItem(const DRAWITEMSTRUCT& item);
  // The background brush for a standard control's WM_CTLCOLOR* message.
  virtual HBRUSH CtlColor(HDC dc);
  // Applies the font to the window (WM_SETFONT).
  void FontChanged() override;
  void ColorChanged() override;
  void EnabledChanged() override;
  void CaptionChanged() override;
  // The rectangle inside the borders in which aligned children are placed.
  virtual RECT AlignRect() const;
  // Creates the window and those of the windowed children; raises ECreateWindowError when one
  // cannot be created. Overrides call this first and then apply their own state.
  virtual void CreateWnd();
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  friend class TControl;
  static LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Registers ContainerProc under Name, once per name for the whole process: 0, or the system's
  // error code.
  static DWORD RegisterContainerClass(const char* name);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void PaintAll();
  void PaintTo(HDC dc, const RECT& area);
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  void ReleaseHandles();  // the window has gone with its parent's
  void Attach(HWND window);
  // Makes the missing windows of the windowed children that are visible, and of theirs, while
  // this control is shown and has its window.
  void CreateShownChildren();
  // The windows a shown control lacks, as its parent's shown children get theirs: its own when the
  // parent has a window, and its shown children's.
  void MakeShownWindows();

  HWND handle_ = nullptr;
  bool ownClass_ = true;
  bool aligning_ = false;
  bool tabStop_ = false;
  std::vector<TControl*> controls_;
  GdiObject brush_;
};

// Calls Fn for every control under Root (not Root itself), each parent before its children.
void ForEachControl(const TWinControl& Root, const std::function<void(TControl&)>& Fn);

}  // namespace classlib
