/*
 * Compares the Windows helpers with a second source: direct Win32 calls, the header of a DLL on
 * disk, or values that the test's registration passes in environment variables. Some tests change
 * state that outlives a single call, such as file system redirection, the thread locale and the
 * message queue, and set it back at their end so that tests after them are not affected. The
 * window tests share a message-only window whose procedure counts one private message.
 */
#include "foundation/WinLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "classlib/Graphics.h"

namespace {

using namespace foundation;

// What the prefix this test runs in reports, set by the test's registration.
std::string Expected(const char* name) {
  const char* value = std::getenv(name);
  // getenv gives null for a variable that is not set. The empty text then stops the version test
  // at its assertion, and the WOW64 test reads it as "not 1".
  return value ? value : "";
}

TEST(WinLib, ClassifiesTheRunningSystem) {
  const std::string expected = Expected("SETUP_EXPECT_VERSION");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Win32VersionName(GetWin32Version()), expected);
  EXPECT_TRUE(IsWindowsNT());
}

TEST(WinLib, Win5VersionOnlyOnNT5) {
  OSVERSIONINFOA info{};
  // GetVersionExA fails unless the size is filled in before the call.
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExA(&info));
  if (info.dwMajorVersion == 5) {
    EXPECT_EQ(GetWin5Version(), GetWin32Version());
  } else {
    EXPECT_EQ(GetWin5Version(), wvUnknown);
  }
}

TEST(WinLib, Wow64MatchesPrefix) {
  EXPECT_EQ(IsWow64(), Expected("SETUP_EXPECT_WOW64") == "1");
}

// The machine field of a PE file's header: 0x14C for i386, 0x8664 for x86-64.
unsigned Machine(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char dos[64];
  if (!file.read(dos, sizeof(dos))) return 0;
  unsigned long peOffset = 0;
  // The four bytes at offset 60 hold the position of the PE header, low byte first, so they are
  // put together from the highest down: 80 00 00 00 gives 0x80.
  for (int i = 3; i >= 0; --i) peOffset = peOffset << 8 | static_cast<unsigned char>(dos[60 + i]);
  char pe[6];
  if (!file.seekg(static_cast<std::streamoff>(peOffset)).read(pe, sizeof(pe))) return 0;
  // Four signature bytes come first, then the machine field with its low byte first: 4C 01 gives
  // 0x14C. A file that cannot be read that far gives 0, which matches neither expected value.
  return static_cast<unsigned char>(pe[4]) | static_cast<unsigned char>(pe[5]) << 8;
}

// The file system itself is the oracle: with redirection on, the system folder of a 32-bit
// process under WOW64 holds 32-bit libraries; with it off, the 64-bit ones.
TEST(WinLib, RedirectionSwitchesOnlyUnderWow64) {
  const std::string kernel = GetSystemDir() + "\\kernel32.dll";
  // Under WOW64 this holds only while redirection is on, so it also checks the state the test
  // starts from.
  ASSERT_EQ(Machine(kernel), 0x14Cu);
  if (!IsWow64()) {
    // Without WOW64 there is nothing to switch: the call reports false and the same file is seen
    // as before.
    EXPECT_FALSE(EnableWow64FsRedirection(false));
    EXPECT_EQ(Machine(kernel), 0x14Cu);
    return;
  }
  ASSERT_TRUE(EnableWow64FsRedirection(false));
  EXPECT_EQ(Machine(kernel), 0x8664u);
  EXPECT_TRUE(EnableWow64FsRedirection(true));
  EXPECT_EQ(Machine(kernel), 0x14Cu);
  {
    // The block limits the object's lifetime: redirection is off while it exists and on again once
    // its destructor has run.
    Wow64FsRedirectionOff off;
    EXPECT_EQ(Machine(kernel), 0x8664u);
  }
  EXPECT_EQ(Machine(kernel), 0x14Cu);
}

TEST(WinLib, FontCharsetFollowsThreadLocale) {
  const LCID saved = GetThreadLocale();
  struct { LANGID language; BYTE charset; } cases[] = {
      {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SHIFTJIS_CHARSET},
      {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), DEFAULT_CHARSET},
      {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), DEFAULT_CHARSET},
      {MAKELANGID(LANG_KOREAN, SUBLANG_DEFAULT), DEFAULT_CHARSET}};
  for (const auto& c : cases) {
    ASSERT_TRUE(SetThreadLocale(MAKELCID(c.language, SORT_DEFAULT)));
    // A new font for each row, so that a charset set by an earlier row cannot carry over.
    classlib::TFont font;
    AdjustFontCharset(font);
    EXPECT_EQ(font.Charset(), c.charset) << std::hex << c.language;
  }
  SetThreadLocale(saved);
  // The primary language is in the low ten bits of the identifier: 0x0411 and 0x0811 both hold
  // 0x11 there, 0x0412 holds 0x12.
  EXPECT_TRUE(IsJapaneseLocale(0x0411));
  EXPECT_TRUE(IsJapaneseLocale(0x0811));  // any sublanguage
  EXPECT_FALSE(IsJapaneseLocale(0x0412));
}

TEST(WinLib, ErrorTextsWithoutTrailingStopAndBlanks) {
  char raw[512];
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, ERROR_FILE_NOT_FOUND, 0, raw, sizeof(raw), nullptr);
  ASSERT_GT(n, 0u);
  const std::string text = GetSysErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(std::string(raw, n).rfind(text, 0), 0u);  // a prefix of the system's own text
  const char last = text.back();
  EXPECT_TRUE(last != '.' && last != ' ' && last != '\r' && last != '\n') << text;
  // A code the system has no message for gives the empty text.
  EXPECT_EQ(GetSysErrorText(0x7FFFFFF0), "");
}

TEST(WinLib, ComputerName) {
  char buffer[MAX_COMPUTERNAME_LENGTH + 1];
  // Goes in as the capacity of the buffer and comes back as the length of the name without its
  // terminating zero.
  DWORD size = sizeof(buffer);
  ASSERT_TRUE(GetComputerNameA(buffer, &size));
  EXPECT_EQ(GetComputerNameStr(), std::string(buffer, size));
}

LRESULT CALLBACK CountingProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 1) ++*reinterpret_cast<int*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
  return DefWindowProcA(wnd, msg, wp, lp);
}

// The counter's address is stored only after the window exists. That is early enough, because the
// procedure reads it only for WM_USER + 1, which the tests post later. The counter has to live as
// long as the window.
HWND MessageWindow(const std::string& className, int* counter) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = className.c_str();
  RegisterClassA(&wc);
  HWND wnd = CreateWindowExA(0, className.c_str(), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             wc.hInstance, nullptr);
  SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(counter));
  return wnd;
}

TEST(WinLib, WindowClassNameUpTo127Characters) {
  int counter = 0;
  const std::string shortName = "FoundationTestWindow";
  HWND small = MessageWindow(shortName, &counter);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(GetWindowClassName(small), shortName);
  const std::string longName(200, 'L');
  HWND large = MessageWindow(longName, &counter);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(GetWindowClassName(large), longName.substr(0, 127));
  DestroyWindow(small);
  DestroyWindow(large);
  // The handle no longer names a window, which must give the empty text just as a null handle
  // does.
  EXPECT_EQ(GetWindowClassName(small), "");
  EXPECT_EQ(GetWindowClassName(nullptr), "");
}

// A quit message is never swallowed: the walk's and wait's pump posts it again for the message
// loop, the message loop's own pump takes it with its exit code.
TEST(WinLib, ProcessMessagesDispatchesAllAndKeepsQuit) {
  int counter = 0;
  HWND wnd = MessageWindow("FoundationPumpWindow", &counter);
  ASSERT_NE(wnd, nullptr);
  PostMessageA(wnd, WM_USER + 1, 0, 0);
  // PostQuitMessage sets a flag instead of placing a message in line, so WM_QUIT comes out only
  // when the posted messages are used up. The message posted after it is therefore dispatched too,
  // and the counter reaches 2.
  PostQuitMessage(3);
  PostMessageA(wnd, WM_USER + 1, 0, 0);
  EXPECT_TRUE(ProcessMessages());
  EXPECT_EQ(counter, 2);
  EXPECT_TRUE(ProcessMessages());  // still there, and nothing else dispatched twice
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(DispatchWaitingMessages(), std::optional<int>(3));
  // With the quit message taken, the queue is empty: ProcessMessages reports no quit and
  // DispatchWaitingMessages has no exit code to give.
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(ProcessMessages());
  EXPECT_EQ(DispatchWaitingMessages(), std::nullopt);
  DestroyWindow(wnd);
}

TEST(WinLib, Folders) {
  char buffer[MAX_PATH];
  const UINT n = GetSystemDirectoryA(buffer, MAX_PATH);
  EXPECT_EQ(GetSystemDir(), std::string(buffer, n));
  EXPECT_NE(GetSystemDir().back(), '\\');
  const UINT w = GetWindowsDirectoryA(buffer, MAX_PATH);
  EXPECT_EQ(GetWindowsDir(), std::string(buffer, w));
  // The added backslash makes sure that the system folder lies inside the Windows folder and does
  // not merely begin with the same letters.
  EXPECT_EQ(GetSystemDir().rfind(GetWindowsDir() + "\\", 0), 0u);
}

std::string OwnPath() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

TEST(WinLib, FileVersionFromFixedRecord) {
  // This test program carries a version record of 5.0.1.2 (file) and 7.8.9.10 (product).
  EXPECT_EQ(GetFileVersionStr(OwnPath()), "5.0.1.2");
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string plain = std::string(temp) + "no-version.txt";
  // The unnamed stream is destroyed at the end of the statement, so the file is written and closed
  // before its version is read.
  std::ofstream(plain) << "no version record here";
  EXPECT_EQ(GetFileVersionStr(plain), "");
  DeleteFileA(plain.c_str());
  EXPECT_EQ(GetFileVersionStr(std::string(temp) + "missing-file.dll"), "");
}

}  // namespace
