// Stand-in program for the run command's tests.
//   RunChild exit CODE            ends at once with CODE
//   RunChild sleep MS CODE        sleeps MS milliseconds, then ends with CODE
//   RunChild until TICK CODE      sleeps until GetTickCount reaches TICK, then ends with CODE: an
//                                 end fixed by the caller's clock, however late this program starts
//   RunChild hold PATH MS [READY] holds PATH open without sharing for MS milliseconds; makes the
//                                 file READY once PATH is open and lets PATH go early once READY
//                                 is deleted again
//   RunChild write PATH TEXT      writes TEXT into PATH (replacing it) and ends with 0
//   RunChild remove PATH ...      deletes PATH and ends with 0
#include <windows.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
  if (argc >= 4 && std::strcmp(argv[1], "sleep") == 0) {
    Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    return std::atoi(argv[3]);
  }
  if (argc >= 4 && std::strcmp(argv[1], "until") == 0) {
    const DWORD end = std::strtoul(argv[2], nullptr, 10);
    while (static_cast<LONG>(end - GetTickCount()) > 0) Sleep(10);
    return std::atoi(argv[3]);
  }
  if (argc >= 4 && std::strcmp(argv[1], "hold") == 0) {
    HANDLE file = CreateFileA(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    if (argc >= 5) {
      HANDLE ready = CreateFileA(argv[4], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (ready == INVALID_HANDLE_VALUE) return 3;
      CloseHandle(ready);
    }
    const DWORD start = GetTickCount(), ms = static_cast<DWORD>(std::atoi(argv[3]));
    while (GetTickCount() - start < ms) {
      if (argc >= 5 && GetFileAttributesA(argv[4]) == INVALID_FILE_ATTRIBUTES) break;
      Sleep(10);
    }
    CloseHandle(file);
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "write") == 0) {
    HANDLE file = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    DWORD written = 0;
    WriteFile(file, argv[3], static_cast<DWORD>(std::strlen(argv[3])), &written, nullptr);
    CloseHandle(file);
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "remove") == 0) {
    DeleteFileA(argv[2]);
    return 0;
  }
  return 1;
}
