// Entry point of the setup program.
#include <windows.h>

#include <string>

#include "foundation/LibrarySearch.h"

namespace {

// Writes a line to the console the program was started from, if any.
void Report(const std::string& line) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  std::string text = line + "\r\n";
  WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  foundation::NarrowLibrarySearch();
  Report("setup: library search narrowed to the system folder");
  return 0;
}
