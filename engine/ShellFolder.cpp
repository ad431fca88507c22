#include "engine/ShellFolder.h"

#include <windows.h>
#include <shlobj.h>

namespace engine {

std::string GetSpecialFolderPath(int Csidl) {
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, Csidl, &items)) || items == nullptr) return {};
  char path[MAX_PATH + 1] = {};
  const BOOL ok = SHGetPathFromIDListA(items, path);
  CoTaskMemFree(items);  // the item list belongs to the shell's allocator
  return ok ? std::string(path) : std::string();
}

}  // namespace engine
