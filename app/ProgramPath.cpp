#include "app/ProgramPath.h"

#include <windows.h>

#include <vector>

namespace app {

std::string ProgramPath() {
  std::vector<char> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) return std::string(path.data(), n);
    path.resize(path.size() * 2);
  }
}

std::string ProgramFolder() {
  const std::string program = ProgramPath();
  const std::size_t slash = program.rfind('\\');
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

std::string ProgramFileName() {
  const std::string program = ProgramPath();
  return program.substr(program.find_last_of("\\:") + 1);
}

}  // namespace app
