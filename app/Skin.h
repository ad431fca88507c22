// The skin set-up: TSkinData paints the class library's controls in the suite's look once it is
// active, without further calls; ActivateEmbeddedSkin makes the one skin of the process from the
// archive built into the program (start-up), FreeEmbeddedSkin ends it.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "app/SkinArchive.h"
#include "classlib/Component.h"
#include "classlib/ControlPainter.h"
#include "classlib/Graphics.h"

namespace app {

// The kinds of controls a skin may paint.
enum TSkinControlType : unsigned {
  xcMainMenu = 1u << 0,
  xcSystemMenu = 1u << 1,
  xcForm = 1u << 2,
  xcButton = 1u << 3,
  xcGroupBox = 1u << 4,
  xcRadioButton = 1u << 5,
  xcProgressBar = 1u << 6,
  xcPanel = 1u << 7,
};
using TSkinControls = unsigned;
inline constexpr TSkinControls kAllSkinControls = (1u << 8) - 1;

enum TSkinOption : unsigned {
  xoNoFocusRect = 1u << 0,  // no focus rectangles are drawn
};
using TSkinOptions = unsigned;

class TSkinData : public classlib::TComponent, public classlib::TControlPainter {
 public:
  explicit TSkinData(classlib::TComponent* Owner) : TComponent(Owner) {}
  ~TSkinData() override;

  // Reads the skin from the archive's bytes; false (and the skin as it was) when they are not a
  // valid archive.
  bool LoadFromStream(std::span<const std::byte> Stream);
  bool Loaded() const { return skin_.has_value(); }

  // While active with a skin loaded, every control the process creates is painted by it.
  bool Active() const { return active_; }
  void SetActive(bool Value);
  TSkinControls SkinControls = kAllSkinControls;
  TSkinOptions Options = 0;

  bool PaintWindow(classlib::TWinControl& Control, classlib::TCanvas& Canvas) override;
  bool DrawItem(classlib::TWinControl& Control, const DRAWITEMSTRUCT& Item) override;
  bool ControlColors(classlib::TWinControl& Control, COLORREF& Text, COLORREF& Back) override;
  void WindowCreated(classlib::TWinControl& Control) override;

 private:
  void Install();
  bool Skins(TSkinControlType kind) const { return (SkinControls & kind) != 0; }
  HFONT Font(TSkinPartKind part);

  std::optional<TSkinArchive> skin_;
  bool active_ = false;
  std::array<classlib::GdiObject, kSkinPartCount> fonts_;
};

// The skin of the process from the archive in the program's resources: loaded from a memory
// stream, main and system menus left unskinned, activated, no focus rectangles. A missing or
// invalid archive leaves the normal look; start-up goes on either way.
void ActivateEmbeddedSkin();
void FreeEmbeddedSkin();
// The skin ActivateEmbeddedSkin made; nullptr before or after.
TSkinData* EmbeddedSkin();

}  // namespace app
#endif
