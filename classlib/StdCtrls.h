// Standard controls: buttons, radio buttons, static texts, a read-only memo, labels and group
// boxes.
#pragma once
#include <string>

#include "classlib/Control.h"

namespace classlib {

// A push button drawn by this library: the system's buttons ignore the text colour, and the
// wizard's buttons have white text on a dark face.
class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* owner);
  // The default button is pressed by Enter while the focus is on no other button.
  bool Default() const { return default_; }
  void SetDefault(bool value);
  // The Cancel button is pressed by Escape, and closing the form presses it.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  // The button that Enter presses now, drawn with the default look: the focused button, or the
  // default button while the focus is on no other button of its form. This is how a form shows
  // which button has the focus when no focus rectangle is drawn.
  bool Active() const;

 protected:
  CreateParams GetCreateParams() override;
  void Command(WORD code) override;
  bool DrawItem(const DRAWITEMSTRUCT& item) override;

 private:
  bool default_ = false;
  bool cancel_ = false;
};

// A radio button. Checking it unchecks the radio buttons beside it on the same parent and
// fires OnClick; a button that is already checked fires nothing.
class TRadioButton : public TWinControl {
 public:
  explicit TRadioButton(TComponent* owner);
  bool Checked() const { return checked_; }
  void SetChecked(bool value);

 protected:
  CreateParams GetCreateParams() override;
  void CreateWnd() override;
  // Also the focus coming and going: the painter may show a focused radio button by its colours.
  void Command(WORD code) override;

 private:
  bool checked_ = false;
};

// A text in a window of its own. With AutoSize it takes the size of its text on one line.
class TStaticText : public TWinControl {
 public:
  explicit TStaticText(TComponent* owner);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  // The control that a click on the text focuses (kept; the text itself takes no focus).
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* control) { focusControl_ = control; }

 protected:
  CreateParams GetCreateParams() override;
  void CaptionChanged() override;
  void FontChanged() override;

 private:
  void AdjustBounds();
  bool autoSize_ = false;
  TWinControl* focusControl_ = nullptr;
};

// A read-only, multi-line text with a vertical scroll bar.
class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* owner);
  // Replaces the whole text; lines are separated by CR LF.
  void SetText(const std::string& text);
  const std::string& Text() const { return Caption(); }
  // The arrow keys up and down, Page Up, Page Down, Home and End scroll the text: a read-only
  // memo has no caret worth moving.
  bool KeyDown(WORD key) override;

 protected:
  CreateParams GetCreateParams() override;
};

// How a label shortens a line that is wider than itself: not at all (the text is cut at the
// edge), or a path with "..." in place of its middle folders, keeping the drive and the last name.
enum class TEllipsisPosition { epNone, epPathEllipsis };

// A text painted by its parent, on the parent's background.
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  TEllipsisPosition EllipsisPosition() const { return ellipsisPosition_; }
  void SetEllipsisPosition(TEllipsisPosition value);
  // Whether "&" marks the next letter as the access key (drawn underlined, "&&" for "&"), as it
  // does by default; off for a label that shows data, such as a folder, whose "&" is a letter.
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool value);
  void Paint(TCanvas& canvas) override;

 protected:
  void CaptionChanged() override;
  void FontChanged() override;

 private:
  void AdjustBounds();
  bool autoSize_ = true;
  bool wordWrap_ = false;
  TEllipsisPosition ellipsisPosition_ = TEllipsisPosition::epNone;
  bool showAccelChar_ = true;
};

// A frame with a caption around a group of controls.
class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* owner);

 protected:
  void PaintWindow(TCanvas& canvas) override;
  RECT AlignRect() const override;
};

// Measures text in a font: the size of its lines (a line break begins one), each wrapped within
// a width when one is given.
SIZE MeasureText(const TFont& font, const std::string& text, int wrapWidth = 0, bool accelChars = true);

}  // namespace classlib
