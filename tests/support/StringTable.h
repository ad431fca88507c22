// Test support: the texts of a module's string table (foundation::StringTableText, read in a given
// language) as this process's ANSI code page spells them.
#pragma once
#include <windows.h>

#include <string>

#include "foundation/WinLib.h"

namespace testsupport {

// Text as the ANSI code page of this process spells it.
inline std::string ToAnsi(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace testsupport
