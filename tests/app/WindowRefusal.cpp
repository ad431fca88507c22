// A window-creation hook for the start-up tests, installed by the test for every program of the
// prefix (SetWindowsHookEx, WH_CBT): in a program whose environment names a window class in
// WINDOW_REFUSAL, it refuses the creation of the first window of that class, so that exactly that
// window fails. Programs without the variable make their windows as usual.
#include <windows.h>

namespace {

bool g_read = false;
char g_class[128] = {};  // the class to refuse; empty: none, or refused already

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK WindowRefusalHook(int Code, WPARAM WParam, LPARAM LParam) {
  if (Code == HCBT_CREATEWND) {
    if (!g_read) {
      g_read = true;
      if (!GetEnvironmentVariableA("WINDOW_REFUSAL", g_class, sizeof g_class)) g_class[0] = '\0';
    }
    const char* name = reinterpret_cast<CBT_CREATEWNDA*>(LParam)->lpcs->lpszClass;
    if (g_class[0] && HIWORD(reinterpret_cast<UINT_PTR>(name)) && lstrcmpiA(name, g_class) == 0) {
      g_class[0] = '\0';
      return 1;  // the creation fails
    }
  }
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}
