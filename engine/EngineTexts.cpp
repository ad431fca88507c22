#include "engine/EngineTexts.h"

#include <windows.h>

#include <array>
#include <utility>

namespace engine {

namespace {

// The English texts, for a program built without the string table (tests).
constexpr std::array<std::pair<int, const char*>, 11> kEnglish{{
    {1021, "Starting service..."},
    {1022, "Stopping service..."},
    {1023, "Uninstalling"},
    {1024, "Unsupported Operation System"},
    {1025, "Destination file is the latest version. Do you want to overwrite? "},
    {1026, "Copying file: "},
    {1027, "Deleting file: "},
    {1030, "You must restart the computer for the changes to take effect."},
    {1062, "This PC already has the latest version"},
    {1063, "Unable to find install information"},
    {1069, "Please uninstall the old version first before installation."},
}};

}  // namespace

std::string LoadEngineText(int Id) {
  char buffer[1024];
  const int length = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(Id), buffer, sizeof buffer);
  if (length > 0) return std::string(buffer, static_cast<std::size_t>(length));
  for (const auto& [id, text] : kEnglish)
    if (id == Id) return text;
  return {};
}

}  // namespace engine
