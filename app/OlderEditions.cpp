/*
 * Plain string work on key names and message text; the registry and the message box stay with the
 * callers.
 */
#include "app/OlderEditions.h"

#include "foundation/StrLib.h"

namespace app {

bool IsOlderEditionKey(std::string_view KeyName) {
  // substr clamps, so a name shorter than the prefix compares unequal.
  for (std::string_view prefix : kOlderEditionPrefixes)
    if (KeyName.substr(0, prefix.size()) == prefix) return true;
  return false;
}

std::string OlderEditionsQuestion(std::string_view Question, const std::vector<std::string>& Names) {
  std::string list;
  for (const std::string& name : Names) list += name + "\r\n";
  return foundation::WrapText(foundation::ReplaceAll("{APList}", list, Question), kQuestionLineLength);
}

}  // namespace app
