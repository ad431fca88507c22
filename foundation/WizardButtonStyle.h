// The fixed look of the wizard's buttons.
#pragma once

namespace foundation {

// Bold white 8-point "Microsoft Sans Serif", then a font height of -12 (the setting that
// stays), and a button height of 26. Button is any control with Font() (SetBold, SetColor,
// SetSize, SetName, SetHeight) and SetHeight.
template <class TButton>
void StyleWizardButton(TButton& Button) {
  auto& font = Button.Font();
  font.SetBold(true);
  font.SetColor(0xFFFFFF);
  font.SetSize(8);
  font.SetName("Microsoft Sans Serif");
  font.SetHeight(-12);
  Button.SetHeight(26);
}

}  // namespace foundation
