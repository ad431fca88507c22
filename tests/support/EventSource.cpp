// A process that makes one event and then waits to be ended, for the event killer's tests.
//   EventSource MS create PATH          creates the file PATH
//   EventSource MS move FROM TO         moves the file FROM to TO
//   EventSource MS value KEY NAME DATA  writes the string value NAME of HKEY_CURRENT_USER\KEY
// Then it sleeps for MS milliseconds and ends with 0; 2 when the event could not be made.
#include <windows.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const DWORD sleep = static_cast<DWORD>(std::atoi(argv[1]));
  --argc;
  ++argv;
  bool made = false;
  if (argc >= 3 && std::strcmp(argv[1], "create") == 0) {
    HANDLE file = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    made = file != INVALID_HANDLE_VALUE;
    if (made) CloseHandle(file);
  } else if (argc >= 4 && std::strcmp(argv[1], "move") == 0) {
    wchar_t from[MAX_PATH] = {}, to[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, argv[2], -1, from, MAX_PATH - 1);
    MultiByteToWideChar(CP_ACP, 0, argv[3], -1, to, MAX_PATH - 1);
    made = MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
  } else if (argc >= 5 && std::strcmp(argv[1], "value") == 0) {
    HKEY key = nullptr;
    made = RegCreateKeyExA(HKEY_CURRENT_USER, argv[2], 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                           nullptr) == ERROR_SUCCESS &&
           RegSetValueExA(key, argv[3], 0, REG_SZ, reinterpret_cast<const BYTE*>(argv[4]),
                          static_cast<DWORD>(std::strlen(argv[4]) + 1)) == ERROR_SUCCESS;
    if (key) RegCloseKey(key);
  }
  if (!made) return 2;
  Sleep(sleep);
  return 0;
}
