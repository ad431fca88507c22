/*
 * Shows a caption with a one-pixel rule running on from its right edge; a resize renews where the
 * rule starts, a font change its vertical position.
 */
#include "engine/wizard/TextBevel.h"

namespace engine {

using classlib::CreateOwned;

TTextBevel::TTextBevel(classlib::TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 185, 17);
  SetColor(classlib::clWhite);
  captionText_ = &CreateOwned<classlib::TStaticText>(*this);
  captionText_->SetAutoSize(true);
  captionText_->SetParent(this);
  SetCaption("TextBevel");
  captionLine_ = &CreateOwned<classlib::TBevel>(*this);
  captionLine_->SetShape(classlib::TBevelShape::bsTopLine);
  // As wide as the whole control, the rule runs past the right edge instead of stopping short. A
  // text 17 high at top 0 puts it at 17 / 2 - 1 = 7.
  captionLine_->SetBounds(captionText_->Left() + captionText_->Width(),
                          captionText_->Top() + captionText_->Height() / 2 - 1, Width(), 1);
  captionLine_->SetParent(this);
}

void TTextBevel::SetCaption(const std::string& caption) {
  TWinControl::SetCaption(caption);
  if (captionText_) captionText_->SetCaption(caption);
}

void TTextBevel::Resize() {
  TWinControl::Resize();
  // The rule is created last, so this one test covers captionText_ too.
  if (!captionLine_) return;
  captionLine_->SetBounds(captionText_->Left() + captionText_->Width(), captionLine_->Top(),
                          Width(), captionLine_->Height());
}

void TTextBevel::FontChanged() {
  TWinControl::FontChanged();
  if (!captionLine_) return;
  captionLine_->SetTop(captionText_->Top() + captionText_->Height() / 2 - 1);
}

}  // namespace engine
