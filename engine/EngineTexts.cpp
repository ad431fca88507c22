#include "engine/EngineTexts.h"

#include <windows.h>

#include <optional>

#include "foundation/WinLib.h"

namespace engine {

namespace {

// Text in the ANSI code page; nothing when a character of it has no place there (it would
// become "?", which no file name may hold).
std::optional<std::string> ToAnsi(const std::wstring& Text) {
  if (Text.empty()) return std::string();
  const bool utf8 = GetACP() == CP_UTF8;  // every character has a place; the flags do not apply
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL lost = FALSE;
  const int length = static_cast<int>(Text.size());
  const int n =
      WideCharToMultiByte(CP_ACP, flags, Text.data(), length, nullptr, 0, nullptr, utf8 ? nullptr : &lost);
  if (n <= 0 || lost) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, flags, Text.data(), length, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::string LoadEngineText(int Id) {
  const HMODULE module = GetModuleHandleA(nullptr);
  const WCHAR* text = nullptr;
  // The text of the table the system chooses, read in place.
  const int length = LoadStringW(module, static_cast<UINT>(Id), reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || !text) return {};
  if (auto ansi = ToAnsi(std::wstring(text, static_cast<std::size_t>(length)))) return *ansi;
  // A language whose letters the ANSI code page lacks (a display language other than the one
  // for programs without Unicode): its texts would reach the windows, and the shortcut names,
  // as question marks. The English text stands in.
  const auto english = foundation::StringTableText(module, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), Id);
  if (auto ansi = english ? ToAnsi(*english) : std::nullopt) return *ansi;
  return {};
}

}  // namespace engine
