/*
 * Fetches a string-table text through a fixed stack buffer, so a longer text is cut to 1023 bytes.
 */
#include "engine/EngineTexts.h"

#include <windows.h>

namespace engine {

std::string LoadEngineText(int Id) {
  char buffer[1024];
  const int length = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(Id), buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace engine
