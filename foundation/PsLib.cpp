/*
 * Finds a running program by walking the list of process ids, opening each process with the rights
 * the result must carry and comparing the base name of its main module until one matches.
 */
#include "foundation/PsLib.h"

#include <psapi.h>

#include <string>
#include <vector>

#include "foundation/StrLib.h"

namespace foundation {

namespace {

constexpr std::size_t kMaxProcesses = 1025;
constexpr std::size_t kNameBuffer = 1025;

// The base name of the process's main module (the first module listed); empty when unreadable.
std::string MainModuleName(HANDLE process) {
  HMODULE module = nullptr;
  DWORD needed = 0;
  // There is room for one handle only, so the call stores the first module and still succeeds when
  // the process has more.
  if (!EnumProcessModules(process, &module, sizeof(module), &needed) || !module) return {};
  std::vector<char> name(kNameBuffer);
  const DWORD n = GetModuleBaseNameA(process, module, name.data(), static_cast<DWORD>(name.size()));
  return std::string(name.data(), n);
}

}  // namespace

UniqueHandle FindProcessByName(std::string_view ExeName) {
  std::vector<DWORD> ids(kMaxProcesses);
  DWORD bytes = 0;
  if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes))
    return {};
  ids.resize(bytes / sizeof(DWORD));
  for (DWORD id : ids) {
    UniqueHandle process(OpenProcess(kFindProcessAccess, FALSE, id));
    // A process that refuses even one of the requested rights is passed over, so a returned handle
    // carries all of them.
    if (!process) continue;
    const std::string name = MainModuleName(process.get());
    if (!name.empty() && SameTextAscii(name, ExeName)) return process;
  }
  return {};
}

}  // namespace foundation
