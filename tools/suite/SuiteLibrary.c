/* The stand-in for every library of the suite. DllRegisterServer creates a marker key named by
   the library's tag (holding the path it was registered from) and DllUnregisterServer removes it,
   with its parents when they are left empty, so that a registration run by regsvr32 is seen in
   the registry. Built without a C run time, so that its image fits the suite's smallest library. */
#include "tools/suite/StandinTag.h"

static HMODULE self;

BOOL WINAPI DllEntry(HINSTANCE Instance, DWORD Reason, LPVOID Reserved) {
  (void)Reserved;
  if (Reason == DLL_PROCESS_ATTACH) self = Instance;
  return TRUE;
}

/* STANDIN_REGISTERED_KEY\<name from the tag>, or FALSE when the tag cannot be read. */
static BOOL MarkerKey(char Key[STANDIN_TAG_SIZE * 2]) {
  static char tag[STANDIN_TAG_SIZE], name[STANDIN_TAG_SIZE];
  const char* root = STANDIN_REGISTERED_KEY "\\";
  int n = 0, i;
  if (!ReadStandinTag(self, tag) || !StandinTagField(tag, "name", name, sizeof name)) return FALSE;
  for (i = 0; root[i]; ++i) Key[n++] = root[i];
  for (i = 0; name[i]; ++i) Key[n++] = name[i];
  Key[n] = 0;
  return TRUE;
}

__declspec(dllexport) HRESULT __stdcall DllRegisterServer(void) {
  static char key[STANDIN_TAG_SIZE * 2];
  static char path[MAX_PATH + 1];
  HKEY marker;
  DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
  LONG result;
  if (!MarkerKey(key) || n == 0) return E_FAIL;
  path[n] = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, NULL, 0, KEY_SET_VALUE, NULL, &marker, NULL) != ERROR_SUCCESS)
    return E_FAIL;
  result = RegSetValueExA(marker, "Path", 0, REG_SZ, (const BYTE*)path, n + 1);
  RegCloseKey(marker);
  return result == ERROR_SUCCESS ? S_OK : E_FAIL;
}

__declspec(dllexport) HRESULT __stdcall DllUnregisterServer(void) {
  static char key[STANDIN_TAG_SIZE * 2];
  LONG result;
  if (!MarkerKey(key)) return E_FAIL;
  result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
  /* A key that still has subkeys is not deleted: the parents go only when empty. */
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, STANDIN_REGISTERED_KEY);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, STANDIN_REGISTERED_ROOT);
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? S_OK : E_FAIL;
}
