/*
 * Builds the wizard frame's six named sheets, owned by the frame, and chooses the one in front.
 * The constructor fills the sheet table and shows the first sheet, while Start switches to the
 * sheet stored with the first PageList item, so the list has to be filled beforehand. On Windows a
 * separate function works out the program-files folder.
 */
#include "engine/SetupForm.h"

#ifdef _WIN32
#include <windows.h>

#include "foundation/RegLib.h"
#include "foundation/StrLib.h"
#include "foundation/WinLib.h"
#endif

namespace engine {

TSetupUI::TSetupUI(classlib::TComponent* Owner) : classlib::TComponent(Owner) {
  SetName("SetupUI");
  static constexpr std::array<std::string_view, kSheetCount> names{
      "tsWelcome", "tsLicense", "tsSelectFolder", "tsStyle", "tsInstall", "tsFinish"};
  for (int i = 0; i < kSheetCount; ++i) {
    classlib::TComponent& sheet = classlib::CreateOwned<classlib::TComponent>(*this);
    sheet.SetName(std::string(names[static_cast<std::size_t>(i)]));
    sheets_[static_cast<std::size_t>(i)] = &sheet;
  }
  activeSheet_ = sheets_[0];
}

void TSetupUI::Start(int Mode) {
  this->Mode = Mode;
  PageIndex = 0;
  // With an empty list the sheet in front stays; otherwise the cast relies on each item's object
  // being a component.
  if (!PageList.Empty()) activeSheet_ = static_cast<classlib::TComponent*>(PageList.Objects(0));
}

}  // namespace engine

#ifdef _WIN32
namespace engine {

std::string GetProgramFilesDir() {
  const std::string registered =
      foundation::ReadRegStringEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                  "ProgramFilesPath", "C:\\Program Files", false, true);
  const std::string variable = foundation::IsWow64() ? "ProgramFiles(x86)" : "ProgramFiles";
  char buffer[255] = {};
  const DWORD length = GetEnvironmentVariableA(variable.c_str(), buffer, sizeof buffer);
  // Not set, or longer than the buffer: no value.
  const std::string value = (length > 0 && length < sizeof buffer) ? std::string(buffer, length) : std::string();
  // With the value "C:\Program Files", a registered "%ProgramFiles%" becomes "C:\Program Files".
  if (foundation::GetWin32Version() == foundation::wvWinVista)
    return foundation::ReplaceAll("%" + variable + "%", value, registered);
  return value;
}

}  // namespace engine
#endif
