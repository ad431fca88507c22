// Helper process for the sensor-lock tests: adds one reference of a global atom, signals the
// named event "<atom>.ready", waits (at most 60 s) for "<atom>.quit", then removes its reference.
// Usage: AtomHolder.exe ATOM
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string atom = argv[1];
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, (atom + ".ready").c_str());
  HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, (atom + ".quit").c_str());
  if (!ready || !quit) return 3;
  ATOM added = GlobalAddAtomA(atom.c_str());
  if (!added) return 4;
  SetEvent(ready);
  WaitForSingleObject(quit, 60000);
  GlobalDeleteAtom(added);
  CloseHandle(quit);
  CloseHandle(ready);
  return 0;
}
