/*
 * Turns a set of options into the Windows calls that end, restart or suspend a session. Execute
 * collects the ExitWindowsEx flags in exitFlags_, then branches on OperatingSystem: the NT path
 * asks for the shutdown privilege and makes its request, the other path exits at once or arms a
 * timer and shows a modal delay box. The timer callback receives only a timer id, so a map shared
 * by all instances leads it back to the object whose ExitWindowsNow it must call.
 */
#include "engine/Shutdown.h"

#include <map>
#include <vector>

#include "foundation/FileLib.h"
#include "foundation/WinLib.h"

namespace engine {
namespace {

// A dialog template in memory: the warning text and, when asked, one Abort button.
class DelayBoxTemplate {
 public:
  // The order is fixed by the Win32 template format: header, menu, class, title, then the font
  // size and face that DS_SETFONT demands, then as many items as cdit says. Adding an Item call
  // means raising cdit too.
  DelayBoxTemplate(const std::string& message, bool withAbort) {
    Align();
    DLGTEMPLATE dialog{};
    dialog.style = DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE;
    dialog.cdit = withAbort ? 2 : 1;
    dialog.cx = 220;
    dialog.cy = withAbort ? 70 : 50;
    Put(dialog);
    Words({0, 0});  // no menu, default class
    Text("Warning");
    Words({8});
    Text("MS Shell Dlg");
    Item(SS_LEFT | WS_CHILD | WS_VISIBLE, 10, 10, 200, 30, 0xFFFF, 0x0082, message);
    if (withAbort)
      Item(BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 85, 48, 50, 14, IDABORT,
           0x0080, "Abort");
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(data_.data()); }

 private:
  template <class T>
  void Put(const T& value) {
    auto bytes = reinterpret_cast<const WORD*>(&value);
    data_.insert(data_.end(), bytes, bytes + sizeof(T) / sizeof(WORD));
  }
  void Words(std::initializer_list<WORD> words) { data_.insert(data_.end(), words); }
  // Text in the system's code page, as wide characters with the terminating zero.
  void Text(const std::string& text) {
    for (wchar_t c : foundation::AnsiToWide(text)) data_.push_back(static_cast<WORD>(c));
    data_.push_back(0);
  }
  // Items start on a 32-bit boundary.
  void Align() {
    // Before the first item the buffer holds 9 + 2 + 8 + 1 + 13 = 33 words, so one zero word is
    // added and the item starts at word 34.
    if (data_.size() % 2) data_.push_back(0);
  }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls,
            const std::string& text) {
    Align();
    DLGITEMTEMPLATE item{};
    item.style = style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = id;
    Put(item);
    Words({0xFFFF, cls});
    Text(text);
    Words({0});  // no creation data
  }
  std::vector<WORD> data_;
};

INT_PTR CALLBACK DelayBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    MessageBeep(MB_ICONWARNING);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDABORT) {
    EndDialog(dialog, IDABORT);
    return TRUE;
  }
  return FALSE;
}

bool SystemDelayBox(const std::string& message, bool allowAbort) {
  DelayBoxTemplate box(message, allowAbort);
  // A box that cannot be created yields 0 or -1 instead of IDABORT, so it counts as not aborted.
  return DialogBoxIndirectParamA(GetModuleHandleA(nullptr), box.Get(), GetActiveWindow(),
                                 DelayBoxProc, 0) == IDABORT;
}

// The delay timers of the Windows 9x path, by timer id.
std::map<UINT_PTR, TShutdown*>& Timers() {
  static std::map<UINT_PTR, TShutdown*> timers;
  return timers;
}

}  // namespace

ShutdownCalls SystemShutdownCalls() {
  // Filled by position: the order must match the fields of ShutdownCalls.
  return {::OpenProcessToken,        ::LookupPrivilegeValueA, ::AdjustTokenPrivileges,
          ::CloseHandle,             ::InitiateSystemShutdownA, ::SetSystemPowerState,
          ::ExitWindowsEx,           ::PostQuitMessage,         SystemDelayBox};
}

ShutdownCalls& ShutdownApi() {
  static ShutdownCalls calls = SystemShutdownCalls();
  return calls;
}

TShutdown::TShutdown(classlib::TComponent* owner) : TComponent(owner) { UseRunningSystem(); }

void TShutdown::UseRunningSystem() {
  if (foundation::IsWindowsNT()) {
    OperatingSystem = TShOs::shWinNT;
    NTMachineName = foundation::GetComputerNameStr();
  } else {
    OperatingSystem = TShOs::shWin95;
  }
}

TShutdown::~TShutdown() {
  // The map holds a plain pointer, so the entry must go with the object, or a later tick would
  // call into a destroyed one.
  if (shutdownTimer_) {
    KillTimer(nullptr, shutdownTimer_);
    Timers().erase(shutdownTimer_);
  }
}

bool TShutdown::Execute() {
  static const struct {
    TShutdownOption option;
    UINT flag;
  } kFlags[] = {{shoForce, EWX_FORCE},
                {shoLogoff, EWX_LOGOFF},
                {shoPoweroff, EWX_POWEROFF},
                {shoReboot, EWX_REBOOT},
                {shoShutdown, EWX_SHUTDOWN}};
  exitFlags_ = 0;
  // shoForce with shoReboot gives 4 | 2 = 6. EWX_LOGOFF is 0, so shoLogoff adds no bit; shoSuspend
  // and shoHibernate have no entry here.
  for (const auto& entry : kFlags)
    if (Options.Contains(entry.option)) exitFlags_ |= entry.flag;
  if (OperatingSystem == TShOs::shWinNT) return ExecuteWinNT();
  ExecuteWin95();
  return true;
}

bool TShutdown::ExecuteWinNT() {
  ShutdownCalls& api = ShutdownApi();
  bool ok = true;
  HANDLE token = nullptr;
  if (!api.OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    ok = false;
    token = nullptr;
  }
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!api.LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid))
    ok = false;
  TOKEN_PRIVILEGES previous{};
  DWORD returned = 0;
  if (!api.AdjustTokenPrivileges(token, FALSE, &privileges, sizeof previous, &previous, &returned))
    ok = false;
  if (token) api.CloseHandle(token);
  // The request is made even when the privilege could not be enabled; the texts are passed
  // whole, in buffers of their own that the call may write to.
  std::string machine = NTMachineName, message = MessageString;
  // Reboot is tested first and wins over the other options. Of the three branches, only this one
  // uses TimeOut, the machine name and the message.
  if (Options.Contains(shoReboot)) {
    api.InitiateSystemShutdownA(machine.data(), message.data(), static_cast<DWORD>(TimeOut),
                                Options.Contains(shoForce), TRUE);
  } else if (Options.Contains(shoSuspend) || Options.Contains(shoHibernate)) {
    // The first argument chooses: TRUE suspends, FALSE hibernates, so suspend wins when both
    // options are set.
    api.SetSystemPowerState(Options.Contains(shoSuspend), Options.Contains(shoForce));
  } else {
    api.ExitWindowsEx(exitFlags_, 0);
    api.PostQuitMessage(0);
  }
  return ok;
}

void TShutdown::ExecuteWin95() {
  if (TimeOut == 0) {
    ExitWindowsNow();
    return;
  }
  if (!shutdownTimer_) {
    // Without a window, SetTimer picks the id itself and returns it, or 0 on failure. The interval
    // is in milliseconds: a TimeOut of 30 becomes 30000.
    shutdownTimer_ = SetTimer(nullptr, 0, static_cast<UINT>(TimeOut) * 1000, TimerTick);
    if (shutdownTimer_) Timers()[shutdownTimer_] = this;
  } else {
    // Passing the existing id replaces that timer instead of adding a second one, so the map entry
    // still fits.
    SetTimer(nullptr, shutdownTimer_, static_cast<UINT>(TimeOut) * 1000, TimerTick);
  }
  // The timer fires while the box is open; Abort stops it.
  if (ShutdownApi().ShowDelayBox(MessageString, AllowAbort) && AllowAbort && shutdownTimer_) {
    KillTimer(nullptr, shutdownTimer_);
    Timers().erase(shutdownTimer_);
    shutdownTimer_ = 0;
  }
}

void TShutdown::ExitWindowsNow() { ShutdownApi().ExitWindowsEx(exitFlags_, 0); }

void CALLBACK TShutdown::TimerTick(HWND, UINT, UINT_PTR id, DWORD) {
  // A tick already queued can arrive after KillTimer; its id is then missing from the map and
  // nothing happens.
  auto it = Timers().find(id);
  if (it != Timers().end()) it->second->ExitWindowsNow();
}

}  // namespace engine
