// Test driver: runs a test program as if on another Windows, Windows 98 unless SETUP_RUN_AS_VERSION
// names another of Wine's versions ("win2k", ...). It copies the program (of this folder, or at
// the full path given) under a new name, tells Wine to report that version to the name, runs it
// with the remaining arguments and returns its exit code. Only for throwaway prefixes.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  wchar_t self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 2;
  std::wstring folder(self, n);
  folder.erase(folder.find_last_of(L'\\') + 1);
  const std::wstring given = argv[1];
  const bool fullPath = given.size() > 2 && given[1] == L':';
  std::wstring program = fullPath ? given : folder + given;
  std::wstring base = program.substr(program.find_last_of(L"\\/") + 1);
  wchar_t versionName[32] = L"win98", asked[32];
  const DWORD askedLength = GetEnvironmentVariableW(L"SETUP_RUN_AS_VERSION", asked, 32);
  if (askedLength >= 32) return 2;
  if (askedLength > 0) lstrcpyW(versionName, asked);

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring name = std::wstring(versionName) + L"-" + base;
  std::wstring copy = std::wstring(temp) + name;
  if (!CopyFileW(program.c_str(), copy.c_str(), FALSE)) return 3;

  HKEY key;
  std::wstring subkey = L"Software\\Wine\\AppDefaults\\" + name;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr))
    return 4;
  RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(versionName),
                 static_cast<DWORD>((wcslen(versionName) + 1) * sizeof(wchar_t)));
  RegCloseKey(key);

  std::wstring cmd = L"\"" + copy + L"\"";
  for (int i = 2; i < argc; ++i) cmd += std::wstring(L" ") + argv[i];
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(copy.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return 5;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  DeleteFileW(copy.c_str());
  return static_cast<int>(code);
}
