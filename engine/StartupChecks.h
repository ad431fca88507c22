// TStartupChecks: the checks of TSetup before a run begins (the system, the installed version,
// the install folder, a restart still due, the application's own check), the texts they show,
// and the version found installed, which the run reads afterwards.
#pragma once
#ifdef _WIN32
#include <string>

#include "engine/SetupTypes.h"

namespace engine {

class TSetup;

class TStartupChecks {
 public:
  explicit TStartupChecks(TSetup& Setup) : setup_(Setup) {}

  // The checks in order; false with the engine's ResultCode set when the run is refused. An
  // installation of a newer version than the one installed becomes an upgrade.
  bool Run();
  // A refused start: Next disabled and the application asked to close.
  void RefuseStart();
  // The product's version found installed (after OnGetVersion); empty when there is none.
  const std::string& InstalledVersion() const { return installedVersion_; }

 private:
  bool CheckInstalledVersion();
  bool CheckInstallFolder();
  // Shows the text TextId of the message kind Kind, unless the run is silent.
  void ShowStartupText(TSetupMessageKind Kind, int TextId);

  TSetup& setup_;
  std::string installedVersion_;
};

}  // namespace engine
#endif
