#include "foundation/PsLib.h"

#include <psapi.h>
#include <tlhelp32.h>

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
  // The system's list of processes names each one's executable file: only a process of that
  // name is opened and has its main module read, which is the test that decides. Opening and
  // reading every process costs a dozen calls into the system each.
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return {};
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  std::size_t examined = 0;
  for (BOOL more = Process32First(snapshot.get(), &entry); more && examined < kMaxProcesses;
       more = Process32Next(snapshot.get(), &entry), ++examined) {
    if (!SameTextAscii(entry.szExeFile, ExeName)) continue;
    UniqueHandle process(OpenProcess(kFindProcessAccess, FALSE, entry.th32ProcessID));
    if (!process) continue;
    const std::string name = MainModuleName(process.get());
    if (!name.empty() && SameTextAscii(name, ExeName)) return process;
  }
  return {};
}

}  // namespace foundation
