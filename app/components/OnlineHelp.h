// The Online Help file of the user's language: "OnlineHelp_" + the locale's abbreviated language
// name + ".chm", among the help files the package ships. No Windows calls: builds natively.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace app {

// The help file for the abbreviated language name of the user's default locale (three letters
// such as "DEU"; nullopt when the locale query failed). A language without its own file among
// the help files of the help units' file tables gets the English one, "OnlineHelp_ENU.chm", so
// the shortcut and the help button never point at a file that is not installed.
std::string OnlineHelpFileName(std::optional<std::string_view> LanguageName);

}  // namespace app
