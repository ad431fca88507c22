// A small installer for the kill-and-resume test: ten status lines, each recorded in a progress
// file as it runs. Arguments: product, progress file, the line to block on (-1: none) and the
// file to create once blocked there.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "engine/SetupWizard.h"

namespace {

void Append(const std::string& path, const std::string& text) {
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string progress = argv[2], ready = argv[4];
  const int blockAt = std::atoi(argv[3]);
  engine::TSetup setup(nullptr);
  setup.Settings.ProductName = argv[1];
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) lines.push_back("STS:step" + std::to_string(i));
  setup.RegisterComponent(lines, {}, {});
  setup.Events.OnGetStatus = [&](foundation::TObject*, int cmd, std::string&) {
    Append(progress, std::to_string(cmd) + "\n");
    if (cmd == blockAt) {
      Append(ready, "blocked");
      Sleep(INFINITE);  // until the test kills the process
    }
  };
  return setup.RunScript() ? 0 : 1;
}
