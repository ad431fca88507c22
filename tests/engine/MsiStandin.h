// Test support: puts the stand-in of the system installer library's texts into the system
// folder of the test's private prefix, or takes the library away.
#pragma once
#include <windows.h>

#include <string>

#include "foundation/LibrarySearch.h"

namespace setuptest {

inline std::wstring SystemMsi() { return foundation::SystemFolder() + L"\\msi.dll"; }

// The library's file may be a link shared with the prefix template: it is deleted, never
// written over.
inline void RemoveSystemMsi() { DeleteFileW(SystemMsi().c_str()); }

// Copies tests/standins/msi.dll (built beside this program's folder) into the system folder.
inline bool InstallMsiStandin() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder = self;
  folder = folder.substr(0, folder.find_last_of(L'\\'));
  const std::wstring standin = folder.substr(0, folder.find_last_of(L'\\')) + L"\\standins\\msi.dll";
  RemoveSystemMsi();
  return CopyFileW(standin.c_str(), SystemMsi().c_str(), FALSE) != 0;
}

}  // namespace setuptest
