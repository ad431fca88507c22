// The suite's running programs as the status hooks find them: the window classes of its
// programs and the process name of its tray wizard. No Windows calls: builds natively.
#pragma once
#include <array>
#include <string_view>

namespace app {

// The system unit's programs, closed in this order when the suite is uninstalled.
inline constexpr std::array<std::string_view, 5> kSystemWindowClasses{
    "TfrmAboutSenkora KX5100", "TfrmSysSetSenkora KX5100", "TfrmFirstWzdSenkora KX5100",
    "TfrmBackupSenkora KX5100", "TfrmRestoreSenkora KX5100"};
inline constexpr std::string_view kPwdBankWindowClass = "TfrmPwdBankSenkora KX5100";
inline constexpr std::string_view kFPLaunchWindowClass = "TFPLaunchSenkora KX5100";

// The tray wizard, ended by its process name.
inline constexpr std::string_view kVovWzdProcessName = "VovWzd.exe";

}  // namespace app
