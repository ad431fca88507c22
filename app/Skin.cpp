/*
 * Paints forms, panels, group boxes and buttons, and colours radio buttons and progress bars, from
 * the parts of a parsed skin archive. ActivateEmbeddedSkin reads the archive from the program's
 * resources into one process-wide TSkinData, and Install registers that object as the class
 * library's control painter while it is active and holds a skin. The painting methods return true
 * when they did the drawing and false to leave a control its normal look. Fonts are made at first
 * use, one for each part, and shared by the controls until another skin is loaded.
 */
#include "app/Skin.h"

#include <commctrl.h>

#include <typeinfo>
#include <vector>

#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "foundation/LibrarySearch.h"

namespace app {

using namespace classlib;

namespace {

// Set even when loading the archive failed, so a non-null pointer does not prove that a skin is
// shown.
std::unique_ptr<TSkinData> g_embeddedSkin;

void Fill(HDC dc, const RECT& r, COLORREF color) {
  GdiObject brush(CreateSolidBrush(color));
  ::FillRect(dc, &r, static_cast<HBRUSH>(brush.Get()));
}

void Outline(HDC dc, const RECT& r, COLORREF color) {
  GdiObject brush(CreateSolidBrush(color));
  ::FrameRect(dc, &r, static_cast<HBRUSH>(brush.Get()));
}

// A themed progress bar ignores the colours it is given: its visual style is switched off. The
// theme library is not a Known DLL and is loaded by full path; Windows 2000 has none.
void RemoveVisualStyle(HWND window) {
  using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  // Looked up once, for the first progress bar; a null result is kept too, and later calls then
  // skip the theme step.
  static const SetWindowThemeFn setTheme = [] {
    HMODULE uxtheme = foundation::LoadSystemLibrary(L"uxtheme.dll");
    return uxtheme ? reinterpret_cast<SetWindowThemeFn>(
                         reinterpret_cast<void*>(GetProcAddress(uxtheme, "SetWindowTheme")))
                   : nullptr;
  }();
  // A blank names no theme (an empty name is refused by some systems).
  if (setTheme) setTheme(window, L" ", L" ");
}

}  // namespace

// A painter pointer left registered would dangle. The comparison spares a painter that some other
// object has registered since.
TSkinData::~TSkinData() {
  if (ControlPainter() == this) SetControlPainter(nullptr);
}

// Parsing comes before any change, so a stream that fails leaves the earlier skin, its fonts and
// the registration as they were.
bool TSkinData::LoadFromStream(std::span<const std::byte> Stream) {
  std::optional<TSkinArchive> skin = ParseSkinArchive(Stream);
  if (!skin) return false;
  skin_ = std::move(skin);
  // The cached fonts were built from the replaced skin; emptied, each is made again when Font next
  // needs it.
  for (GdiObject& font : fonts_) font.Reset();
  Install();
  return true;
}

void TSkinData::SetActive(bool Value) {
  active_ = Value;
  Install();
}

// Both loading and activating end here, so they may come in either order: whichever completes the
// pair registers the painter. Deactivating withdraws it only if it is this object.
void TSkinData::Install() {
  if (active_ && skin_)
    SetControlPainter(this);
  else if (ControlPainter() == this)
    SetControlPainter(nullptr);
}

// The cache owns the returned font: callers select it but must not delete it. Requires a loaded
// skin, as skin_ is dereferenced unchecked.
HFONT TSkinData::Font(TSkinPartKind part) {
  GdiObject& font = fonts_[static_cast<std::size_t>(part)];
  if (!font.Get()) {
    const TSkinFont& f = (*skin_)[part].Font;
    LOGFONTA lf{};
    lf.lfHeight = f.Height;
    lf.lfWeight = f.Weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Cuts a longer face name to 31 characters plus the ending null, which is all lfFaceName
    // holds.
    lstrcpynA(lf.lfFaceName, f.Name.c_str(), LF_FACESIZE);
    font.Reset(CreateFontIndirectA(&lf));
  }
  return static_cast<HFONT>(font.Get());
}

bool TSkinData::PaintWindow(TWinControl& Control, TCanvas& Canvas) {
  HDC dc = Canvas.Handle();
  const RECT all{0, 0, Control.ClientWidth(), Control.ClientHeight()};
  // Unlike the exact class comparisons below, this cast also takes in classes derived from TForm.
  if (dynamic_cast<TForm*>(&Control)) {
    if (!Skins(xcForm)) return false;
    Fill(dc, all, (*skin_)[spWindow].Face);
    return true;
  }
  // Exactly these classes: controls derived from them (gradient panels, ...) keep their own look.
  if (typeid(Control) == typeid(TPanel)) {
    if (!Skins(xcPanel)) return false;
    const TSkinPart& part = (*skin_)[spPanel];
    Fill(dc, all, part.Face);
    if (static_cast<TPanel&>(Control).BevelOuter() != TBevelCut::bvNone) Outline(dc, all, part.Frame);
    if (!Control.Caption().empty()) {
      HGDIOBJ old = SelectObject(dc, Font(spPanel));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, part.Text);
      RECT text = all;
      DrawTextA(dc, Control.Caption().c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      SelectObject(dc, old);
    }
    return true;
  }
  if (typeid(Control) == typeid(TGroupBox)) {
    if (!Skins(xcGroupBox)) return false;
    const TSkinPart& part = (*skin_)[spGroupBox];
    Fill(dc, all, part.Face);
    HGDIOBJ old = SelectObject(dc, Font(spGroupBox));
    // Measured only after the font is selected, since the metrics describe the font now in the
    // device context. The frame's top then runs through the middle of the caption line: a text
    // height of 16 puts it at y = 8.
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    Outline(dc, RECT{0, metrics.tmHeight / 2, all.right, all.bottom}, part.Frame);
    if (!Control.Caption().empty()) {
      SIZE size{};
      GetTextExtentPoint32A(dc, Control.Caption().c_str(), static_cast<int>(Control.Caption().size()), &size);
      // Wipes the frame line behind the caption. A text 50 pixels wide gives a patch from x = 6 to
      // 60; drawn at x = 8, it keeps 2 pixels free on either side.
      Fill(dc, RECT{6, 0, 6 + size.cx + 4, size.cy}, part.Face);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, part.Text);
      TextOutA(dc, 8, 0, Control.Caption().c_str(), static_cast<int>(Control.Caption().size()));
    }
    SelectObject(dc, old);
    return true;
  }
  return false;
}

bool TSkinData::DrawItem(TWinControl& Control, const DRAWITEMSTRUCT& Item) {
  auto* button = dynamic_cast<TButton*>(&Control);
  if (!button || !Skins(xcButton)) return false;
  const TSkinPart& part = (*skin_)[spButton];
  HDC dc = Item.hDC;
  RECT r = Item.rcItem;
  const bool pressed = Item.itemState & ODS_SELECTED;
  Fill(dc, r, pressed ? part.Light : part.Face);
  Outline(dc, r, part.Frame);
  // The default look marks the button that Enter presses: the focused one, else the default one.
  if (button->Active()) {
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    Outline(dc, inner, part.Frame);
  }
  HGDIOBJ old = SelectObject(dc, Font(spButton));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, (Item.itemState & ODS_DISABLED) ? part.Frame : part.Text);
  RECT text = r;
  // The caption moves one pixel right and down with the press, while the frame stays in place.
  if (pressed) OffsetRect(&text, 1, 1);
  DrawTextA(dc, Control.Caption().c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
  if ((Item.itemState & ODS_FOCUS) && !(Options & xoNoFocusRect)) {
    RECT focus = r;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
  return true;
}

// Text and Back are written only when the result is true.
bool TSkinData::ControlColors(TWinControl& Control, COLORREF& Text, COLORREF& Back) {
  if (!dynamic_cast<TRadioButton*>(&Control) || !Skins(xcRadioButton)) return false;
  // No focus rectangle: the focused radio button stands out in the part's frame colour, its text
  // in the light one.
  const TSkinPart& part = (*skin_)[spRadioButton];
  const bool focused = Control.Focused();
  Text = focused ? part.Light : part.Text;
  Back = focused ? part.Frame : part.Face;
  return true;
}

// These settings are sent to the window itself, so a later change of Options or SkinControls does
// not reach a window already set up.
void TSkinData::WindowCreated(TWinControl& Control) {
  HWND window = Control.Handle();
  if (Options & xoNoFocusRect)
    SendMessageA(window, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
  // The window does not own a font set this way; the handle stays the property of fonts_.
  if (dynamic_cast<TRadioButton*>(&Control) && Skins(xcRadioButton))
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font(spRadioButton)), FALSE);
  if (dynamic_cast<TProgressBar*>(&Control) && Skins(xcProgressBar)) {
    RemoveVisualStyle(window);
    SendMessageA(window, PBM_SETBARCOLOR, 0, static_cast<LPARAM>((*skin_)[spProgressBar].Light));
    SendMessageA(window, PBM_SETBKCOLOR, 0, static_cast<LPARAM>((*skin_)[spProgressBar].Face));
  }
}

// ---- The process's skin ----

namespace {

// The archive's bytes in the program's resources; empty when it has none.
std::span<const std::byte> EmbeddedArchive() {
  HMODULE program = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(program, "SKINARCHIVE", MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  HGLOBAL loaded = found ? LoadResource(program, found) : nullptr;
  // Points into the program's own loaded resource, which stays valid while the program runs and
  // needs no freeing.
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const std::byte*>(data), SizeofResource(program, found)};
}

}  // namespace

void ActivateEmbeddedSkin() {
  try {
    g_embeddedSkin = std::make_unique<TSkinData>(nullptr);
    const std::span<const std::byte> archive = EmbeddedArchive();
    const std::vector<std::byte> stream(archive.begin(), archive.end());
    // The result needs no branch: without a skin, Install registers nothing, and the settings
    // below change no window's look.
    g_embeddedSkin->LoadFromStream(stream);
    g_embeddedSkin->SkinControls &= ~(xcMainMenu | xcSystemMenu);
    g_embeddedSkin->SetActive(true);
    g_embeddedSkin->Options |= xoNoFocusRect;
  } catch (...) {
    // Without a skin the windows keep their normal look.
  }
}

// Destroying the object also withdraws it as painter; pointers got from EmbeddedSkin are invalid
// afterwards.
void FreeEmbeddedSkin() { g_embeddedSkin.reset(); }

TSkinData* EmbeddedSkin() { return g_embeddedSkin.get(); }

}  // namespace app
