/*
 * Builds a help file name from the language name and keeps it only when a help unit's table lists
 * that file.
 */
#include "app/components/OnlineHelp.h"

#include "app/components/SuiteScripts.h"
#include "foundation/StrLib.h"

namespace app {

namespace {

constexpr std::string_view kEnglishHelpFile = "OnlineHelp_ENU.chm";

// True when a help unit's file table ships Name.
bool IsShippedHelpFile(std::string_view Name) {
  for (const TComponentUnit* unit : {&HelpSetupLib, &HelpSetupLib2})
    for (const TSuiteFile& file : unit->Files)
      if (foundation::SameTextAscii(file.Name, Name)) return true;
  return false;
}

}  // namespace

std::string OnlineHelpFileName(std::optional<std::string_view> LanguageName) {
  if (!LanguageName) return std::string(kEnglishHelpFile);
  std::string name = "OnlineHelp_" + std::string(*LanguageName) + ".chm";
  // "ITA" gives OnlineHelp_ITA.chm, which HelpSetupLib2 lists; "SVE" gives a name in neither table
  // and so ends at the English file.
  return IsShippedHelpFile(name) ? name : std::string(kEnglishHelpFile);
}

}  // namespace app
