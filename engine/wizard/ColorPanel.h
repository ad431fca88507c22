// A panel that paints a colour gradient, a hatch while disabled, its own bevels and caption.
#pragma once
#include "classlib/ExtCtrls.h"

namespace engine {

enum class TGradientDirection { gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft, gdCircle };

class TColorPanel;

// The gradient settings of a TColorPanel.
class TGradient : public foundation::TObject {
 public:
  TGradient() = default;
  TGradientDirection Direction = TGradientDirection::gdTopBottom;
  classlib::TColor EndColor() const { return endColor_; }
  void SetEndColor(classlib::TColor color);
  classlib::TColor StartColor() const { return startColor_; }
  void SetStartColor(classlib::TColor color);
  // Paint the gradient, hatch, bevels and caption (read at the next repaint).
  bool visible = true;
  // Repainted when a colour changes; none for a free-standing gradient.
  TColorPanel* GradientPanel = nullptr;

  // Paints the gradient into the canvas's clip box.
  void Paint(classlib::TCanvas& canvas) const;
  // Steps from colour A towards B (one step short of B) in lines or ellipses, over the width
  // and height of the clip box, starting at the canvas origin.
  static void FillGradient(COLORREF a, COLORREF b, TGradientDirection direction,
                           classlib::TCanvas& canvas);

 private:
  classlib::TColor endColor_ = classlib::clBtnFace;
  classlib::TColor startColor_ = classlib::clBtnFace;
};

class TColorPanel : public classlib::TPanel {
 public:
  explicit TColorPanel(classlib::TComponent* owner);
  TGradient& Gradient() { return gradient_; }
  // Takes over the settings of another gradient; the panel keeps its own gradient object.
  void SetGradient(const TGradient& gradient);

  // Width nested rectangles, the upper and left edges in one colour and the others in the
  // other, by the kind of bevel.
  static void DrawBevel(classlib::TCanvas& canvas, classlib::TBevelCut kind, int offset,
                        int width, int lower, int right);
  // Inverts a diagonal hatch (every fourth pixel) over the rectangle.
  static void DrawDisabledHatch(HDC dc, const RECT& rect);

 protected:
  void PaintWindow(classlib::TCanvas& canvas) override;
  // Passes the panel's state on to every child; the panel's own window keeps its state and is
  // not repainted.
  void EnabledChanged() override;

 private:
  TGradient gradient_;
};

// Sets Enabled on the control and every descendant.
void SetControlEnabled(classlib::TWinControl* control, bool value);

}  // namespace engine
