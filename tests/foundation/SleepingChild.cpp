// A child process for the process lookup tests: waits until it is ended (30 s at most, so a
// failed test leaves nothing running for long).
#include <windows.h>

int main() {
  Sleep(30000);
  return 0;
}
