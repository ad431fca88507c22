// Panels, images and bevels.
#pragma once
#include "classlib/Control.h"

namespace classlib {

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// Draws Width nested rectangles inside Rect, top and left edges in TopColor, the others in
// BottomColor, and shrinks Rect by them.
void Frame3D(HDC dc, RECT& rect, TColor topColor, TColor bottomColor, int width);

// A container with optional raised or lowered bevels and a centred caption.
class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut value);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut value);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int value);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);

 protected:
  void PaintWindow(TCanvas& canvas) override;
  RECT AlignRect() const override;

 private:
  TBevelCut bevelOuter_ = TBevelCut::bvRaised;
  TBevelCut bevelInner_ = TBevelCut::bvNone;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TAlignment alignment_ = TAlignment::taCenter;
};

// A bitmap painted by the parent: at its place, or stretched over the control, optionally with
// the colour of its lower left pixel left transparent.
class TImage : public TControl {
 public:
  explicit TImage(TComponent* owner);
  TBitmap& Picture() { return picture_; }
  // Call after changing the picture in place, to repaint.
  void PictureChanged() { Invalidate(); }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  void Paint(TCanvas& canvas) override;

 private:
  TBitmap picture_;
  bool stretch_ = false;
  bool transparent_ = false;
};

enum class TBevelShape { bsBox, bsTopLine };

// A lowered line or box painted by the parent.
class TBevel : public TControl {
 public:
  explicit TBevel(TComponent* owner);
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape shape);
  void Paint(TCanvas& canvas) override;

 private:
  TBevelShape shape_ = TBevelShape::bsBox;
};

}  // namespace classlib
