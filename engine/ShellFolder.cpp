#include "engine/ShellFolder.h"

#include <windows.h>
#include <shlobj.h>

namespace engine {

namespace {

// The folder's path through the item list the shell gives for it (A or W form of the call).
template <class Char, class ToPath>
std::basic_string<Char> SpecialFolderPath(int Csidl, ToPath toPath) {
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, Csidl, &items)) || items == nullptr) return {};
  Char path[MAX_PATH + 1] = {};
  const BOOL ok = toPath(items, path);
  CoTaskMemFree(items);  // the item list belongs to the shell's allocator
  return ok ? std::basic_string<Char>(path) : std::basic_string<Char>();
}

}  // namespace

std::string GetSpecialFolderPath(int Csidl) { return SpecialFolderPath<char>(Csidl, SHGetPathFromIDListA); }

std::wstring GetSpecialFolderPathW(int Csidl) { return SpecialFolderPath<wchar_t>(Csidl, SHGetPathFromIDListW); }

}  // namespace engine
