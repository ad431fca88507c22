// A look for the whole process: once a painter is installed, every control of the class library
// asks it first and paints itself only where the painter declines. Without one, the library's
// own look. User-interface thread only.
#pragma once
#include <windows.h>

namespace classlib {

class TWinControl;
class TCanvas;

class TControlPainter {
 public:
  virtual ~TControlPainter() = default;
  // The background and frame of a container control (forms, panels, group boxes) on Canvas,
  // before its graphic children; true when painted.
  virtual bool PaintWindow(TWinControl& Control, TCanvas& Canvas) = 0;
  // An owner-drawn control (buttons); true when drawn.
  virtual bool DrawItem(TWinControl& Control, const DRAWITEMSTRUCT& Item) = 0;
  // The text and background colours of a system-drawn control (radio buttons, static texts);
  // true when the painter gave them.
  virtual bool ControlColors(TWinControl& Control, COLORREF& Text, COLORREF& Back) = 0;
  // A control's window was made: for what the system's control keeps itself (colours, fonts,
  // focus cues).
  virtual void WindowCreated(TWinControl& Control) = 0;
};

// Installs Painter for every control (nullptr: the library's own look); the caller keeps it alive
// while installed.
void SetControlPainter(TControlPainter* Painter);
TControlPainter* ControlPainter();

}  // namespace classlib
