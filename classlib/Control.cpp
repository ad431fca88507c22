/*
 * Builds a tree of controls over the window system, in which controls without a window are painted
 * by their parent and the others own a window made on demand. Values set before the window exists
 * stay in the fields, and CreateWnd applies them. Messages to the library's own window class find
 * their control through a process-wide map and go through Dispatch to WndProc, which paints, lays
 * out, or hands a notification to the child it concerns. Font and colour pass down the tree to
 * children that still follow their parent. A replaceable painter and exception handler serve all
 * controls.
 */
#include "classlib/Control.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>

#include "classlib/ControlPainter.h"
#include "foundation/Exception.h"
#include "foundation/WinLib.h"

namespace classlib {
namespace {

// The control of each window of this library. A map in the process instead of a window property:
// the window procedure looks its control up for every message, and a property is a call to the
// window system each time (and two more to set and remove it). It relies on what this library
// does with its windows: each is made, dispatched and destroyed on the thread that made it (the
// program's main thread), and each entry goes when its window goes, by its control's destruction
// or with its parent's (ReleaseHandles). No lock, so no other thread may make or destroy a
// control's window.
std::unordered_map<HWND, TWinControl*>& ControlsByWindow() {
  static std::unordered_map<HWND, TWinControl*> controls;
  return controls;
}

// Whether Window is shown with all its parents. A window that is not gets all of itself painted
// when it is shown, so marking a part of it for painting before then is a call to the window
// system for nothing: a silent run, whose wizard is never shown, changes its texts and progress
// hundreds of times.
bool OnScreen(HWND Window) { return Window && IsWindowVisible(Window); }

constexpr char kContainerClass[] = "ClasslibContainer";

// Rethrows the stored exception to learn its type. Clauses are tried in order, so the one for
// EAbort stands before the general one; something that is not a std::exception keeps the default
// text.
void DefaultExceptionHandler(std::exception_ptr error) {
  std::string text = "Unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const foundation::EAbort&) {
    return;  // the silent abort shows nothing
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  MessageBoxA(GetActiveWindow(), text.c_str(), "Error", MB_OK | MB_ICONERROR);
}

ExceptionHandler g_exceptionHandler = DefaultExceptionHandler;
TControlPainter* g_painter = nullptr;

std::string CreateWindowErrorText(const std::string& className, DWORD errorCode) {
  std::string text = "Cannot create a window of class \"" + className + "\": error " + std::to_string(errorCode);
  if (errorCode != 0) text += " (" + foundation::GetSysErrorText(static_cast<int>(errorCode)) + ")";
  return text;
}

}  // namespace

// Bases are initialised before members, so the message is built from className before it is moved
// into className_.
ECreateWindowError::ECreateWindowError(std::string className, DWORD errorCode)
    : foundation::Exception(CreateWindowErrorText(className, errorCode)), className_(std::move(className)),
      errorCode_(errorCode) {}

WindowCalls SystemWindowCalls() { return {::CreateWindowExA}; }

// Returned by reference, so a caller can replace the function that CreateWnd makes its windows
// with.
WindowCalls& WindowApi() {
  static WindowCalls calls = SystemWindowCalls();
  return calls;
}

void SetControlPainter(TControlPainter* Painter) { g_painter = Painter; }

TControlPainter* ControlPainter() { return g_painter; }

void SetExceptionHandler(ExceptionHandler handler) {
  // A null handler brings the message box back, so HandleException can call the variable without a
  // check.
  g_exceptionHandler = handler ? handler : DefaultExceptionHandler;
}

void HandleException(std::exception_ptr error) {
  try {
    g_exceptionHandler(error);
  } catch (...) {
    // A failing handler must not let the exception reach the system's code either.
  }
}

// ---- TControl ----

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // A change of the font from outside ends the following of the parent's font. One that
  // ParentFontChanged makes is marked by inFontUpdate_ and leaves parentFont_ as it is.
  font_.OnChange = [this] {
    if (!inFontUpdate_) parentFont_ = false;
    FontChanged();
  };
}

TControl::~TControl() {
  // The callback holds this object's address, so it is cut before the object goes.
  font_.OnChange = nullptr;
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) {
    // Done while parent_ still names the old parent, so that the place a windowless control leaves
    // there is painted again.
    Invalidate();
    parent_->RemoveControl(this);
  }
  parent_ = parent;
  if (!parent_) return;
  parent_->InsertControl(this);
  ParentFontChanged();
  ParentColorChanged();
  if (align_ != TAlign::alNone) parent_->AlignControls();
  Invalidate();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  bool resized = width != width_ || height != height_;
  if (!resized && left == left_ && top == top_) return;
  // Marks the old place, and the second call marks the new one: a label moved from left 10 to left
  // 50 must vanish from the first and appear at the second.
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
  // While the parent is aligning, this call comes from its own layout pass and must not ask for
  // another.
  if (align_ != TAlign::alNone && parent_ && !parent_->aligning_) parent_->AlignControls();
  if (resized) Resize();
}

void TControl::SetAlign(TAlign align) {
  align_ = align;
  if (parent_) parent_->AlignControls();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  VisibleChanged();
}

void TControl::VisibleChanged() {
  if (parent_) {
    RECT r = BoundsRect();
    // The parent's area is marked on hiding as well, so that what lay under the control is drawn
    // again.
    if (OnScreen(parent_->handle_)) InvalidateRect(parent_->handle_, &r, TRUE);
    if (align_ != TAlign::alNone) parent_->AlignControls();
  }
}

// Reads the flags up the tree, not the windows: a control without a parent counts as showing by
// its own flag alone.
bool TControl::Showing() const {
  if (!visible_) return false;
  return parent_ ? parent_->Showing() : true;
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  EnabledChanged();
}

void TControl::EnabledChanged() { Invalidate(); }

void TControl::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  CaptionChanged();
}

void TControl::SetParentFont(bool value) {
  parentFont_ = value;
  if (value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!parentFont_ || !parent_) return;
  inFontUpdate_ = true;
  font_.Assign(parent_->font_);
  inFontUpdate_ = false;
}

void TControl::SetColor(TColor color) {
  // Comes before the comparison, so setting even the present colour ends the following of the
  // parent's.
  parentColor_ = false;
  if (color == color_) return;
  color_ = color;
  ColorChanged();
}

void TControl::SetParentColor(bool value) {
  parentColor_ = value;
  ParentColorChanged();
}

void TControl::ParentColorChanged() {
  // An equal colour ends the walk down this branch, with no repainting.
  if (!parentColor_ || !parent_ || parent_->color_ == color_) return;
  color_ = parent_->color_;
  ColorChanged();
}

void TControl::ColorChanged() { Invalidate(); }

void TControl::FontChanged() { Invalidate(); }

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::Invalidate() {
  if (!parent_ || !OnScreen(parent_->handle_)) return;
  RECT r = BoundsRect();
  InvalidateRect(parent_->handle_, &r, FALSE);
}

void TControl::Paint(TCanvas&) {}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  auto it = std::find(list.begin(), list.end(), this);
  // Moves this control to the start and keeps the others in order: for C, the list A, B, C becomes
  // C, A, B. PaintTo draws from the start, so the first lies lowest; AlignControls follows the
  // same order.
  if (it != list.end()) std::rotate(list.begin(), it, it + 1);
  if (auto* self = dynamic_cast<TWinControl*>(this); self && self->handle_)
    SetWindowPos(self->handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // The children's windows go with this one; forget them before the window is destroyed.
  for (TControl* child : controls_) {
    // A child that outlives this control must not call RemoveControl on it from its own
    // destructor.
    child->parent_ = nullptr;
    if (auto* win = dynamic_cast<TWinControl*>(child)) win->ReleaseHandles();
  }
  controls_.clear();
  if (handle_) {
    // Taken out of the map first, so that messages sent during DestroyWindow go from ContainerProc
    // to the system's default handling and not to an object half destroyed.
    ControlsByWindow().erase(handle_);
    DestroyWindow(handle_);
    handle_ = nullptr;
  }
}

// Forgets the windows of this branch without destroying them, since the system destroys child
// windows along with their parent's.
void TWinControl::ReleaseHandles() {
  for (TControl* child : controls_)
    if (auto* win = dynamic_cast<TWinControl*>(child)) win->ReleaseHandles();
  if (handle_) ControlsByWindow().erase(handle_);
  handle_ = nullptr;
}

TWinControl* TWinControl::FromHandle(HWND window) {
  if (!window) return nullptr;
  const auto& controls = ControlsByWindow();
  const auto found = controls.find(window);
  return found != controls.end() ? found->second : nullptr;
}

TWinControl::CreateParams TWinControl::GetCreateParams() { return {}; }

void TWinControl::Attach(HWND window) {
  handle_ = window;
  ControlsByWindow()[window] = this;
}

HWND TWinControl::Handle() const {
  // Asking for the window is needing it, as the window system's calls on it do.
  if (!handle_) const_cast<TWinControl*>(this)->HandleNeeded();
  return handle_;
}

void TWinControl::HandleNeeded() {
  if (handle_) return;
  if (parent_) parent_->HandleNeeded();
  CreateWnd();
}

void TWinControl::CreateHandles() {
  HandleNeeded();
  // Hidden children get their windows here too, unlike in CreateShownChildren.
  for (TControl* child : controls_)
    if (auto* win = dynamic_cast<TWinControl*>(child)) win->CreateHandles();
}

// CreateWnd goes on to the shown children itself. The other branch serves a control that already
// has its window; for one that cannot have it yet, CreateShownChildren returns at once.
void TWinControl::MakeShownWindows() {
  if (!handle_ && parent_ && parent_->handle_ && Showing())
    CreateWnd();
  else
    CreateShownChildren();
}

// Stops at hidden controls, so the windows inside a hidden page are not made until the page is
// shown, which saves making those that are never seen.
void TWinControl::CreateShownChildren() {
  if (!handle_ || !Showing()) return;
  for (TControl* child : controls_) {
    auto* win = dynamic_cast<TWinControl*>(child);
    if (!win || !win->Visible()) continue;
    if (win->handle_)
      win->CreateShownChildren();
    else
      win->CreateWnd();
  }
}

// Registers the container window procedure under Name, once per name, for the whole process.
DWORD TWinControl::RegisterContainerClass(const char* name) {
  static std::set<std::string> registered;
  if (registered.count(name)) return 0;
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ContainerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  if (!RegisterClassA(&wc)) return GetLastError();
  // A name is recorded only on success, so one that failed is tried again at the next request.
  registered.insert(name);
  return 0;
}

// Builds the window from GetCreateParams and the stored fields. A null className selects a class
// served by ContainerProc; another name goes to the system as it stands. If there is a parent, it
// must have its window already, because a WS_CHILD window cannot be made without one.
void TWinControl::CreateWnd() {
  CreateParams params = GetCreateParams();
  ownClass_ = params.className == nullptr;
  DWORD style = params.style;
  if (parent_) style |= WS_CHILD | WS_CLIPSIBLINGS;
  // PaintWindow fills the whole client area, so child windows are cut out of it to keep them from
  // being painted over.
  if (ownClass_) style |= WS_CLIPCHILDREN;
  // A window without a parent is created hidden, whatever its Visible flag says.
  if (Visible() && parent_) style |= WS_VISIBLE;
  if (!Enabled()) style |= WS_DISABLED;
  // Ends the name even when GetCreateParams filled the array to its last character.
  params.winClassName[sizeof params.winClassName - 1] = '\0';
  const char* cls = params.className;
  if (ownClass_) {
    // A name that cannot be registered leaves the window with the default one.
    cls = params.winClassName[0] && RegisterContainerClass(params.winClassName) == 0 ? params.winClassName
                                                                                    : kContainerClass;
    if (const DWORD error = RegisterContainerClass(cls)) throw ECreateWindowError(cls, error);
  }
  // A control without its window would be inert (no painting, no clicks, no posted messages),
  // and a run waiting for those would wait forever: a failure is an error, never skipped.
  SetLastError(0);
  HWND window = WindowApi().CreateWindowExA(params.exStyle, cls, Caption().c_str(), style, Left(), Top(), Width(),
                                            Height(), parent_ ? parent_->handle_ : nullptr, nullptr,
                                            GetModuleHandleA(nullptr), nullptr);
  if (!window) throw ECreateWindowError(cls, GetLastError());
  // Before this the map does not know the window, so what the system sends during creation gets
  // default handling. The painter and the children come later because they need the handle; the
  // layout comes last, when the true client size can be read.
  Attach(window);
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), FALSE);
  if (g_painter) g_painter->WindowCreated(*this);
  CreateShownChildren();
  AlignControls();
}

LRESULT TWinControl::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TWinControl::ContainerProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  TWinControl* control = FromHandle(window);
  if (!control) return DefWindowProcA(window, message, wParam, lParam);
  return control->Dispatch(message, wParam, lParam);
}

// An exception must not unwind through the system's code that called the window procedure. It is
// reported here, and the message is answered with 0.
LRESULT TWinControl::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return WndProc(message, wParam, lParam);
  } catch (...) {
    HandleException(std::current_exception());
    return 0;
  }
}

LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Claims the background as erased: the fill comes in PaintTo, together with the rest, which
      // avoids a flash between the two.
      return 1;
    case WM_PAINT:
      PaintAll();
      return 0;
    case WM_PRINTCLIENT: {
      // Draws the whole client area into the caller's DC, without BeginPaint, so areas waiting for
      // a normal paint stay marked.
      RECT all{0, 0, ClientWidth(), ClientHeight()};
      PaintTo(reinterpret_cast<HDC>(wParam), all);
      return 0;
    }
    case WM_SIZE: {
      RECT r{};
      // Takes the outer size and not the client size that WM_SIZE carries, because width_ and
      // height_ hold what SetWindowPos is given.
      GetWindowRect(handle_, &r);
      int w = r.right - r.left, h = r.bottom - r.top;
      // SetBounds stores its size beforehand, so a difference here means the window was resized by
      // other means, such as the user dragging its border.
      bool changed = w != Width() || h != Height();
      if (changed) {
        width_ = w;
        height_ = h;
      }
      AlignControls();
      if (changed) Resize();
      return 0;
    }
    case WM_COMMAND:
      // A menu command carries no window in lParam; FromHandle then gives null and the default
      // handling follows.
      if (auto* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
        child->Command(HIWORD(wParam));
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // The painter is asked first, then the control itself; if both decline, the message goes on
      // to DefaultProc.
      if (auto* child = FromHandle(item.hwndItem);
          child && ((g_painter && g_painter->DrawItem(*child, item)) || child->DrawItem(item)))
        return TRUE;
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      if (auto* child = FromHandle(reinterpret_cast<HWND>(lParam)))
        return reinterpret_cast<LRESULT>(child->CtlColor(reinterpret_cast<HDC>(wParam)));
      break;
    default:
      break;
  }
  return DefaultProc(message, wParam, lParam);
}

void TWinControl::PaintAll() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(handle_, &ps);
  PaintTo(dc, ps.rcPaint);
  EndPaint(handle_, &ps);
}

void TWinControl::PaintTo(HDC dc, const RECT& area) {
  {
    TCanvas canvas(dc);
    if (!g_painter || !g_painter->PaintWindow(*this, canvas)) PaintWindow(canvas);
  }
  for (TControl* child : controls_) {
    // Windowed children paint themselves on their own WM_PAINT.
    if (child->IsWindowed() || !child->Visible()) continue;
    RECT r = child->BoundsRect(), hit;
    if (!IntersectRect(&hit, &r, &area)) continue;
    int saved = SaveDC(dc);
    // Moves the origin so that the child draws from its own (0, 0): one at left 20, top 30 starts
    // at (20, 30) of this window. The clip holds it to its size, and RestoreDC undoes both before
    // the next child.
    OffsetViewportOrgEx(dc, r.left, r.top, nullptr);
    IntersectClipRect(dc, 0, 0, child->Width(), child->Height());
    {
      TCanvas canvas(dc);
      child->Paint(canvas);
    }
    RestoreDC(dc, saved);
  }
}

void TWinControl::PaintWindow(TCanvas& canvas) {
  canvas.SetBrush(Color());
  RECT r{0, 0, ClientWidth(), ClientHeight()};
  canvas.FillRect(r);
}

void TWinControl::Command(WORD) {}

bool TWinControl::DrawItem(const DRAWITEMSTRUCT&) { return false; }

HBRUSH TWinControl::CtlColor(HDC dc) {
  COLORREF text = ColorToRGB(Font().Color()), back = ColorToRGB(Color());
  if (g_painter) g_painter->ControlColors(*this, text, back);
  SetBkColor(dc, back);
  SetTextColor(dc, text);
  // The system uses the brush after this call has returned, so the control keeps it until the next
  // request replaces it.
  brush_.Reset(CreateSolidBrush(back));
  return static_cast<HBRUSH>(brush_.Get());
}

void TWinControl::SetParent(TWinControl* parent) {
  if (parent == Parent()) return;
  // A control keeps its window: a new parent without one gets its own first.
  if (handle_ && parent) parent->HandleNeeded();
  if (handle_ && parent && parent->handle_) {
    ::SetParent(handle_, parent->handle_);
    SetWindowPos(handle_, HWND_TOP, Left(), Top(), 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  }
  TControl::SetParent(parent);
  // The control may have come without a window under a parent that is shown, and needs one now.
  MakeShownWindows();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  bool resized = width != Width() || height != Height();
  if (!resized && left == Left() && top == Top()) return;
  // Stored before SetWindowPos, which sends WM_SIZE before it returns: WndProc then sees no
  // change, and OnResize runs once, from the call below.
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (handle_)
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  if (Align() != TAlign::alNone && Parent() && !Parent()->aligning_) Parent()->AlignControls();
  if (resized) {
    AlignControls();
    Resize();
  }
}

void TWinControl::SetVisible(bool visible) {
  if (visible == Visible()) return;
  // Sets the flag first, because MakeShownWindows tests it through Showing.
  TControl::SetVisible(visible);
  // Before the window appears.
  if (visible) MakeShownWindows();
  if (handle_) ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::Invalidate() {
  if (OnScreen(handle_)) InvalidateRect(handle_, nullptr, FALSE);
}

void TWinControl::FontChanged() {
  if (handle_) SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
  Invalidate();
  // Each child decides by its own parentFont_; a windowed child that takes the font over passes it
  // on in the same way.
  for (TControl* child : controls_) child->ParentFontChanged();
}

void TWinControl::ColorChanged() {
  Invalidate();
  for (TControl* child : controls_) child->ParentColorChanged();
}

void TWinControl::EnabledChanged() {
  if (handle_) EnableWindow(handle_, Enabled());
  Invalidate();
}

void TWinControl::CaptionChanged() {
  if (handle_) SetWindowTextA(handle_, Caption().c_str());
  Invalidate();
}

int TWinControl::ClientWidth() const {
  // Lets a layout be worked out before there is a window. CreateWnd aligns again afterwards, when
  // a border may leave less room than the full width.
  if (!handle_) return Width();
  RECT r{};
  GetClientRect(handle_, &r);
  return r.right;
}

int TWinControl::ClientHeight() const {
  if (!handle_) return Height();
  RECT r{};
  GetClientRect(handle_, &r);
  return r.bottom;
}

RECT TWinControl::AlignRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

// Gives each kind in turn the edge of what is left. In 400 by 300, a top control 50 high leaves
// 400 by 250; a left one 100 wide takes 100 by 250 at (0, 50); a client one gets 300 by 250 at
// (100, 50). Client controls do not shrink the rest, so several of them share one rectangle.
void TWinControl::AlignControls() {
  // The SetBounds calls below can lead back here through a child's resize handler.
  if (aligning_) return;
  aligning_ = true;
  RECT r = AlignRect();
  for (TAlign kind : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight,
                      TAlign::alClient}) {
    for (TControl* c : controls_) {
      if (c->Align() != kind || !c->Visible()) continue;
      int w = r.right - r.left, h = r.bottom - r.top;
      switch (kind) {
        case TAlign::alTop:
          c->SetBounds(r.left, r.top, w, c->Height());
          // Read after SetBounds, so that a height changed during that call is the one counted.
          r.top += c->Height();
          break;
        case TAlign::alBottom:
          c->SetBounds(r.left, r.bottom - c->Height(), w, c->Height());
          r.bottom -= c->Height();
          break;
        case TAlign::alLeft:
          c->SetBounds(r.left, r.top, c->Width(), h);
          r.left += c->Width();
          break;
        case TAlign::alRight:
          c->SetBounds(r.right - c->Width(), r.top, c->Width(), h);
          r.right -= c->Width();
          break;
        default:
          c->SetBounds(r.left, r.top, w, h);
          break;
      }
    }
  }
  aligning_ = false;
}

void TWinControl::BringToFront() {
  // Changes the order of the windows alone; controls_ stays as it is, so the alignment order does
  // not change.
  if (handle_) SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool TWinControl::CanFocus() const {
  if (!handle_ || !Showing()) return false;
  // A disabled parent bars its children from input although their own flags stay true, so the
  // whole chain is checked.
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (handle_) ::SetFocus(handle_);
}

bool TWinControl::KeyDown(WORD) { return false; }

void ForEachControl(const TWinControl& Root, const std::function<void(TControl&)>& Fn) {
  // A copy: Fn may move controls between parents.
  for (TControl* child : std::vector<TControl*>(Root.Controls())) {
    // The child's own list is copied after Fn has run on it, so controls Fn puts into it are
    // visited too. Fn must not destroy this child or one still waiting in the copy.
    Fn(*child);
    if (auto* win = dynamic_cast<TWinControl*>(child)) ForEachControl(*win, Fn);
  }
}

void TWinControl::InsertControl(TControl* control) { controls_.push_back(control); }

// Drops the pointer without destroying the control, and does nothing when it is not in the list.
void TWinControl::RemoveControl(TControl* control) { std::erase(controls_, control); }

}  // namespace classlib
