// A caption followed by a horizontal rule.
#pragma once
#include "classlib/ExtCtrls.h"
#include "classlib/StdCtrls.h"

namespace engine {

class TTextBevel : public classlib::TWinControl {
 public:
  explicit TTextBevel(classlib::TComponent* owner);
  // Shows the caption in the text; the rule keeps its place until the next resize.
  void SetCaption(const std::string& caption) override;
  classlib::TStaticText& CaptionText() { return *captionText_; }
  classlib::TBevel& CaptionLine() { return *captionLine_; }

 protected:
  void Resize() override;
  void FontChanged() override;

 private:
  // Made in the constructor, after the first size is set (which already resizes).
  classlib::TStaticText* captionText_ = nullptr;
  classlib::TBevel* captionLine_ = nullptr;
};

}  // namespace engine
