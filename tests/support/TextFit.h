// Test support: finds the texts that their controls cut, in any window tree of the class
// library (the pages of a wizard, a form). Each text is measured with the font its control really
// draws with (the window's own font, or a painted label's font) against the room the control gives
// it: one line for buttons, radio buttons, group box captions and auto-sized texts, wrapped lines
// for static texts. The room is only what is on show: a control's parents cut it at their right
// edges, and a window beside a painted label covers the label's line from its left on.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "classlib/Control.h"

namespace testsupport {

struct TextMisfit {
  std::string control;  // the control's component name
  std::string text;
  SIZE needed;          // what the text takes in the control's font
  SIZE room;            // what the control gives it
  bool hidden;          // part of the control itself is out of sight, whatever its text
};

// Every text under Root (Root included) that is on show and does not fit its control. Controls
// of other kinds are not measured; their children are.
std::vector<TextMisfit> FindCutTexts(const classlib::TControl& root);

// The character set of the font the control draws with (a window's own font, else the control's
// font object); -1 when it has none.
int DrawingFontCharset(const classlib::TControl& control);

}  // namespace testsupport
