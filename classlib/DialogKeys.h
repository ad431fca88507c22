// The keys of a Windows dialog, for every form of the library: the tab order, the button that
// Enter presses, the Cancel button, access keys (the letter after "&" in a caption) and the
// arrows in a group of radio buttons. Each rule is a function on a tree of controls, so that it
// can be tried on its own; TForm applies them to the keys its controls receive.
#pragma once
#include <string>
#include <vector>

#include "classlib/Control.h"

namespace classlib {

class TButton;

// The controls under Root that Tab stops at, in tab order: each container's children from the
// top down, and from left to right where they stand level (a container's own controls in its
// place); only tab stops that can take the focus now, and of a group of radio buttons (those on
// one parent) only the checked one, or the first when none is checked.
std::vector<TWinControl*> TabOrder(const TWinControl& Root);

// Where Tab (Forward) or Shift+Tab moves the focus from Current, wrapping around at either end;
// from no control, or one outside the order, to the first or the last. nullptr when no control
// can take the focus.
TWinControl* NextTabControl(const TWinControl& Root, const TWinControl* Current, bool Forward);

// The radio button beside Radio, in its group, that an arrow key moves to (wrapping around);
// nullptr when Radio is no radio button or its group has no other that can take the focus.
TWinControl* NextRadioInGroup(const TWinControl& Radio, bool Forward);

// The button Enter presses: the focused button, else the default button that can be pressed;
// nullptr when there is none.
TButton* EnterButton(const TWinControl& Root);

// The Cancel button on show under Root, pressable or not; nullptr when none is shown.
TButton* ShownCancelButton(const TWinControl& Root);

// The access key of Caption, upper-cased: the character after a single "&" ("&&" is a letter
// "&"); 0 when there is none.
char AccessKey(const std::string& Caption);

// The control that the access key Key (any case) acts on: a button or radio button with that
// key, or the control of a static text with that key, that can take the focus now; the first in
// tab order when several have it; nullptr when none.
TWinControl* AccessKeyControl(const TWinControl& Root, char Key);

}  // namespace classlib
