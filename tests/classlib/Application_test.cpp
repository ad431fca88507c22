#include "classlib/Application.h"

#include <gtest/gtest.h>

namespace {

int g_received = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) ++g_received;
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

TEST(Application, RunEndsWhenTerminatedAndCloseRequestWithoutWindowTerminates) {
  classlib::TApplication app;
  app.RequestClose();  // no main window: the same as Terminate
  app.Run();
  EXPECT_TRUE(app.Terminated());
}

TEST(Application, CloseRequestGoesToTheMainWindow) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  classlib::TApplication app;
  app.SetMainWindow(window);
  app.RequestClose();
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(msg.hwnd, window);
  DestroyWindow(window);
}

}  // namespace
