/* The stand-in for every program of the suite. Its tag says what it stands in for: each start
   appends its command line to the run log; then a "log" program ends with 0, a "window" program
   shows a window of its tag's class until the window is closed, and a "resident" program runs
   until it is ended. Built without a C run time, so that its image fits the suite's smallest
   program. */
#include "tools/suite/StandinTag.h"

static int Length(const char* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}

static void AppendToRunLog(const char* Name) {
  const char* line = GetCommandLineA();
  HANDLE log = CreateFileA(STANDIN_RUN_LOG, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  static char text[STANDIN_TAG_SIZE + 32768];
  int n = 0, i;
  DWORD written;
  if (log == INVALID_HANDLE_VALUE) return;
  for (i = 0; Name[i] && n < STANDIN_TAG_SIZE; ++i) text[n++] = Name[i];
  text[n++] = '\t';
  for (i = 0; line[i] && n < (int)sizeof text - 2; ++i) text[n++] = line[i];
  text[n++] = '\r';
  text[n++] = '\n';
  /* One write per line: lines of programs started at once never mix. */
  WriteFile(log, text, (DWORD)n, &written, NULL);
  CloseHandle(log);
}

static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_CLOSE) {
    DestroyWindow(Window);
    return 0;
  }
  if (Message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(Window, Message, WParam, LParam);
}

static int ShowSuiteWindow(const char* ClassName, const char* Title) {
  WNDCLASSA wc;
  MSG msg;
  HWND window;
  memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = ClassName;
  if (!RegisterClassA(&wc)) return 2;
  window = CreateWindowExA(0, ClassName, Title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320, 120,
                           NULL, NULL, wc.hInstance, NULL);
  if (!window) return 2;
  ShowWindow(window, SW_SHOWNORMAL);
  while (GetMessageA(&msg, NULL, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}

static int RunUntilEnded(void) {
  MSG msg;
  while (GetMessageA(&msg, NULL, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}

static int Same(const char* a, const char* b) { return Length(a) == Length(b) && !lstrcmpA(a, b); }

void __stdcall Start(void) {
  static char tag[STANDIN_TAG_SIZE], name[STANDIN_TAG_SIZE], kind[64], windowClass[256];
  int code = 0;
  if (!ReadStandinTag(NULL, tag) || !StandinTagField(tag, "name", name, sizeof name) ||
      !StandinTagField(tag, "kind", kind, sizeof kind))
    ExitProcess(2);
  AppendToRunLog(name);
  if (Same(kind, "window"))
    code = StandinTagField(tag, "class", windowClass, sizeof windowClass) ? ShowSuiteWindow(windowClass, name) : 2;
  else if (Same(kind, "resident"))
    code = RunUntilEnded();
  ExitProcess((UINT)code);
}
