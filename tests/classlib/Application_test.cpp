#include "classlib/Application.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/FileLib.h"
#include "foundation/StringList.h"

namespace {

int g_received = 0;
bool g_timedOut = false;

// WM_APP is counted; WM_APP + 1 asks to quit with code 7; the timer ends a loop that would
// otherwise never end.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) ++g_received;
  if (message == WM_APP + 1) PostQuitMessage(7);
  if (message == WM_TIMER) {
    g_timedOut = true;
    PostQuitMessage(0);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A message-only window (works without a display).
HWND MakeWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "ApplicationTestWindow";
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

TEST(Application, ProcessMessagesDispatchesEverythingWaitingAndNotesQuit) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  classlib::TApplication app;
  g_received = 0;
  for (int i = 0; i < 3; ++i) PostMessageA(window, WM_APP, 0, 0);
  app.ProcessMessages();
  EXPECT_EQ(g_received, 3);
  EXPECT_FALSE(app.Terminated());

  app.Terminate();
  PostMessageA(window, WM_APP, 0, 0);
  app.ProcessMessages();
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(g_received, 4);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  DestroyWindow(window);
}

// The quit that a handler posts while a file walk dispatches messages reaches the message loop,
// which ends on it, and the walk still goes to its end.
TEST(Application, QuitPostedDuringAFileWalkEndsTheMessageLoop) {
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string dir = std::string(temp) + "walk-quit-" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  for (const char* name : {"\\a.txt", "\\b.txt", "\\c.txt"}) {
    HANDLE file = CreateFileA((dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  g_timedOut = false;
  PostMessageA(window, WM_APP + 1, 0, 0);  // dispatched by the walk; its handler posts the quit

  foundation::TStringList found;
  EXPECT_TRUE(foundation::FindFiles(dir, found, "*", false, -1));
  EXPECT_EQ(found.Count(), 3u);
  classlib::TApplication app;
  ASSERT_NE(SetTimer(window, 1, 10000, nullptr), 0u);
  app.Run();
  KillTimer(window, 1);
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(g_timedOut) << "the quit was swallowed by the walk";

  for (std::size_t i = 0; i < found.Count(); ++i) DeleteFileA(found.Strings(i).c_str());
  RemoveDirectoryA(dir.c_str());
  DestroyWindow(window);
}

TEST(Application, RunEndsWhenTerminatedAndCloseRequestWithoutWindowTerminates) {
  classlib::TApplication app;
  app.RequestClose();  // no main window: the same as Terminate
  app.Run();
  EXPECT_TRUE(app.Terminated());
}

// The program's own request, not a WM_CLOSE: a form takes a WM_CLOSE for the user's Cancel.
TEST(Application, CloseRequestGoesToTheMainWindow) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  classlib::TApplication app;
  app.SetMainWindow(window);
  app.RequestClose();
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, classlib::TApplication::CloseRequestMessage());
  EXPECT_EQ(msg.hwnd, window);
  DestroyWindow(window);
}

}  // namespace
