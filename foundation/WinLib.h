// Which Windows the program runs on, WOW64, and small system queries.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "foundation/WinVersion.h"

namespace foundation {

// The TWin32Version of the running system (GetVersionEx facts, ClassifyWin32Version).
// On NT 6 it asks IsWow64 and passes its exception on.
TWin32Version GetWin32Version();

// The NT 5.x rules on the extended version record; wvUnknown when the query fails or the
// system is not NT 5.
TWin32Version GetWin5Version();

// True on the NT platform (platform id 2). Deciding 9x against NT by the platform id, not by
// the order of TWin32Version, keeps wvUnknown systems (newer NT versions) on the NT path.
bool IsWindowsNT();

// True when this process runs under WOW64; false when the system has no IsWow64Process.
// Raises Exception("Bad process handle") when the call fails.
bool IsWow64();

// Switches the calling thread's WOW64 file-system redirection on (true) or off (false) when
// the process runs under WOW64; the result is the switch's success, false in every other case.
bool EnableWow64FsRedirection(bool Enable);

// The name under which the system finds, at the next restart, the file that the calling thread
// names Path now. The restart's operations are carried out by the system's own native program,
// which no redirection applies to: under WOW64 with the thread's redirection on, a path in the
// system folder (which this thread sees as the 32-bit one) becomes the same path in the 32-bit
// system folder's real name (SysWOW64). Any other path, and one in the subfolders that WOW64
// never redirects ("spool", "drivers\\etc" and the like), stays as it is.
std::wstring PathAtRestart(const std::wstring& Path);

// Turns the calling thread's WOW64 file-system redirection off for one operation on the
// 64-bit system folder and on again at the end of the scope; does nothing outside WOW64.
class Wow64FsRedirectionOff {
 public:
  Wow64FsRedirectionOff() : off_(EnableWow64FsRedirection(false)) {}
  ~Wow64FsRedirectionOff() {
    if (!off_) return;
    try {
      EnableWow64FsRedirection(true);
    } catch (...) {  // a destructor must not throw; IsWow64 answered a moment ago
    }
  }
  Wow64FsRedirectionOff(const Wow64FsRedirectionOff&) = delete;
  Wow64FsRedirectionOff& operator=(const Wow64FsRedirectionOff&) = delete;

 private:
  bool off_;
};

// True when the primary language (low ten bits) of Locale is Japanese ($11).
constexpr bool IsJapaneseLocale(LCID Locale) { return (Locale & 0x3FF) == 0x11; }

// Gives Font the Shift-JIS character set (128) on a Japanese thread locale; else leaves it.
// Font is any font object with SetCharset(BYTE).
template <class TFont>
void AdjustFontCharset(TFont& Font) {
  if (IsJapaneseLocale(GetThreadLocale())) Font.SetCharset(SHIFTJIS_CHARSET);
}

// The system's message text for a Windows error code, without trailing blanks, control
// characters and full stops; empty when the system has none.
std::string GetSysErrorText(int Code);

// Text Id of Module's string table tagged Language, read from the resource itself (not through the
// loader's choice of language), as UTF-16; nothing when that table or text is missing.
std::optional<std::wstring> StringTableText(HMODULE Module, LANGID Language, int Id);

// The abbreviated language name of the user's default locale (three letters, such as "ENU" or
// "DEU"); nullopt when the query fails.
std::optional<std::string> GetUserLanguageName();

// The NetBIOS name of the computer; empty on failure.
std::string GetComputerNameStr();

// The window's class name (at most 127 characters); empty on failure.
std::string GetWindowClassName(HWND Wnd);

// The message pump of the program: dispatches every message waiting in the calling thread's
// queue (TranslateMessage, DispatchMessage), then returns. A quit message stops it: it is taken
// from the queue and its exit code is the result. Hook, when given, sees every other message
// first, and a message it handled (true) is not dispatched.
std::optional<int> DispatchWaitingMessages(bool (*Hook)(const MSG& Msg) = nullptr);

// The pump for a walk or a wait that keeps the window alive: DispatchWaitingMessages, and a quit
// message that arrives is posted again with its exit code, so that the thread's message loop
// still ends on it (a quit is never swallowed on the way). True when a quit arrived.
bool ProcessMessages();

// The full path of the running program; empty when the system cannot tell it. In ANSI
// characters: a folder named outside the ANSI code page comes back with "?" in its name.
std::string ProgramPath();
// The same in wide characters, as the file system names it: the path the program's own files
// (beside it in its folder) are opened by, whatever the folder is called.
std::wstring ProgramPathW();

// The Windows system folder and the Windows folder as the system reports them; empty when
// the call fails or the path does not fit 260 characters.
std::string GetSystemDir();
std::string GetWindowsDir();

// The file version of FileName's fixed version record as "a.b.c.d"; empty when it has none.
std::string GetFileVersionStr(const std::string& FileName);

}  // namespace foundation
#endif
