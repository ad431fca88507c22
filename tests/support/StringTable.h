// Test support: one text of a module's string table in a given language, read from the resource
// itself (not through the loader's choice of language), as UTF-16.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace testsupport {

// Text Id of Module's string table tagged Language; nothing when that table or text is missing.
inline std::optional<std::wstring> TableText(HMODULE module, LANGID language, int id) {
  // Texts are stored in blocks of sixteen, block n holding ids 16(n-1) to 16n-1, each text a
  // length in UTF-16 units followed by the units.
  HRSRC block = FindResourceExW(module, MAKEINTRESOURCEW(6) /* RT_STRING */, MAKEINTRESOURCEW(id / 16 + 1), language);
  if (!block) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, block);
  auto* p = static_cast<const WCHAR*>(LockResource(loaded));
  if (!p) return std::nullopt;
  for (int i = 0; i < id % 16; ++i) p += 1 + *p;
  if (*p == 0) return std::nullopt;
  return std::wstring(p + 1, *p);
}

// Text as the ANSI code page of this process spells it.
inline std::string ToAnsi(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace testsupport
