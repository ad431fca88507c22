#include "devices/FPBase.h"

#include <dbt.h>

#include <array>

#include "devices/UsbSearch.h"
#include "devices/VendorLibrary.h"
#include "foundation/WinLib.h"

namespace devices {
namespace {

constexpr char kDeviceWindowClass[] = "TFPBaseDeviceWindow";
constexpr char kControlClass[] = "TFPBase";
// Posted by the worker to the device window: run DoError on the main thread.
constexpr UINT kSyncErrorMessage = WM_APP + 0x101;
constexpr DWORD kWaitStep = 100;  // ExecuteWait's wait step, in ms

// sndPlaySoundA of winmm.dll, bound at run time by full path (winmm is not a Known DLL).
constexpr std::array<const char*, 1> kWinmmNames{"sndPlaySoundA"};
constexpr UINT kSndAsync = 0x0001;  // SND_ASYNC

TFPBase* DeviceOf(HWND window) {
  return reinterpret_cast<TFPBase*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Registers a window class of this module once; the procedure finds its device through the
// window's user data.
void RegisterWindowClass(const char* name, WNDPROC proc) {
  WNDCLASSA existing{};
  HINSTANCE module = GetModuleHandleA(nullptr);
  if (GetClassInfoA(module, name, &existing)) return;
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = module;
  wc.lpszClassName = name;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassA(&wc);
}

HANDLE NewEvent(bool manualReset) { return CreateEventA(nullptr, manualReset, FALSE, nullptr); }

}  // namespace

// ---------------------------------------------------------------- window procedures

LRESULT CALLBACK DeviceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // No exception may unwind into the system's dispatcher.
  try {
    TFPBase* device = DeviceOf(window);
    if (device && message == WM_DEVICECHANGE) {
      device->WMDeviceChange(wParam);
      return TRUE;
    }
    if (device && message == kSyncErrorMessage) {
      device->DoError();
      SetEvent(device->syncDone_);
      return 0;
    }
    if (device && message == WM_PAINT && window == device->Handle()) {
      device->Paint();
      return 0;
    }
  } catch (...) {
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---------------------------------------------------------------- worker

TFPExecThread::TFPExecThread(TFPBase& device)
    : Device(device), wake_(NewEvent(false)), stop_(NewEvent(true)) {
  thread_ = std::thread([this] { Execute(); });
}

TFPExecThread::~TFPExecThread() {
  Terminate();
  if (thread_.joinable()) thread_.join();
  CloseHandle(wake_);
  CloseHandle(stop_);
}

uint64_t TFPExecThread::HandOver() {
  std::lock_guard guard(lock_);
  if (terminated_ || ended_) return 0;
  // A request not yet taken absorbs this one: both callers wait for the same operation.
  if (!Pending) ++requested_;
  Pending = true;
  SetEvent(wake_);
  return requested_;
}

void TFPExecThread::Terminate() {
  {
    std::lock_guard guard(lock_);
    terminated_ = true;
  }
  SetEvent(stop_);
}

bool TFPExecThread::Pause(DWORD ms) const { return WaitForSingleObject(stop_, ms) == WAIT_TIMEOUT; }

void TFPExecThread::Execute() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  HANDLE waits[2] = {stop_, wake_};
  for (;;) {
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    uint64_t ticket;
    {
      // The request is taken, and the device's flags reset, under the lock that Terminate
      // takes: after Terminate no new operation starts, and an abort requested after it is
      // never undone by this reset.
      std::lock_guard guard(lock_);
      if (terminated_) break;
      if (!Pending) continue;
      Pending = false;
      ticket = requested_;
      Device.Aborted = false;
      Device.Repeat = false;
      Device.Busy = true;
    }
    try {
      Device.RunOperation(*this);
    } catch (...) {
      // An exception that escapes an operation ends the worker; callers of ExecuteWait see it
      // through Ended.
      Device.Busy = false;
      break;
    }
    completed_ = ticket;
    Device.SignalOperationEnd();
  }
  ended_ = true;
  Device.SignalOperationEnd();
}

// ---------------------------------------------------------------- construction

TFPBase::TFPBase(classlib::TComponent* owner)
    : classlib::TComponent(owner), operationEnded_(NewEvent(true)), syncDone_(NewEvent(true)),
      mainThread_(GetCurrentThreadId()) {
  RegisterWindowClass(kDeviceWindowClass, DeviceWindowProc);
  // A message-only window: it needs no desktop, and device notifications reach it by handle.
  deviceWindow_ = CreateWindowExA(0, kDeviceWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!deviceWindow_) return;
  SetWindowLongPtrA(deviceWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  DEV_BROADCAST_DEVICEINTERFACE_A filter{};
  filter.dbcc_size = sizeof filter;  // 32 bytes
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  deviceNotification_ = RegisterDeviceNotificationA(deviceWindow_, &filter,
                                                    DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
}

TFPBase::~TFPBase() {
  StopThread();
  if (deviceNotification_) UnregisterDeviceNotification(deviceNotification_);
  if (deviceWindow_) DestroyWindow(deviceWindow_);
  if (handle_) DestroyWindow(handle_);
  CloseHandle(operationEnded_);
  CloseHandle(syncDone_);
}

void TFPBase::Teardown() {
  // Stop first, then abort: an abort after Terminate cannot be undone by the worker taking a
  // new request. The worker is gone before Close, so no SDK call follows the closing ones.
  if (Worker) Worker->Terminate();
  Abort(true);
  StopThread();
  Close();
}

void TFPBase::StopThread() { Worker.reset(); }

// ---------------------------------------------------------------- properties

void TFPBase::SetVID(int32_t value) {
  vid_ = value;
  connected_ = IsDevicePresent();
}

void TFPBase::SetPID(int32_t value) {
  pid_ = value;
  connected_ = IsDevicePresent();
}

void TFPBase::SetEnrollPolicy(TEnrollPolicy value) {
  const TDeviceType type = GetDeviceType();
  enrollPolicy_ = (type == dtFCS100 || type == dtFPS110) ? value : epEnrollCount;
}

bool TFPBase::IsDevicePresent() { return vid_ != 0 && IsUSBDevicePresent(vid_, pid_); }

int64_t TFPBase::DeviceID() const {
  return static_cast<int64_t>(static_cast<uint64_t>(int64_t{vid_}) << 32) + int64_t{pid_};
}

std::string TFPBase::GetTokenID() {
  return "FPDevice" + std::to_string(static_cast<int>(GetDeviceType()) & 127);
}

// ---------------------------------------------------------------- events

void TFPBase::DoDone() {
  if (OnDone) OnDone(this, GetTemplate());
}

void TFPBase::DoError() {
  if (ErrorCode != 0 && OnError) OnError(this, ErrorCode);
}

void TFPBase::DoVerify() {
  if (onVerify) onVerify(this, Score);
}

void TFPBase::DoSampleQuality() {
  if (OnSampleQuality) OnSampleQuality(this, Quality);
}

void TFPBase::Abort(bool value) {
  Aborted = value;
  if (value) Repeat = false;
}

void TFPBase::RestartAbort(bool value) {
  Repeat = value;
  Abort(true);
}

// ---------------------------------------------------------------- operations

uint64_t TFPBase::StartOperation() {
  if (Busy) return 0;
  if (!IsOpened() && !Open()) return 0;
  Aborted = false;
  Repeat = false;
  ClearCanvas();
  TriesLeft = Operation == ftEnroll ? GetEnrollCount() : 1;
  if (!Worker) Worker = std::make_unique<TFPExecThread>(*this);
  return Worker->HandOver();
}

void TFPBase::Start() { StartOperation(); }

void TFPBase::RunOperation(TFPExecThread& worker) {
  struct BusyGuard {
    std::atomic<bool>& busy;
    ~BusyGuard() { busy = false; }
  } guard{Busy};
  ExecuteOperation(worker);
}

void TFPBase::SignalOperationEnd() {
  // Other programs of the suite wait for an event named by the token.
  if (HANDLE named = OpenEventA(EVENT_MODIFY_STATE, TRUE, GetTokenID().c_str())) {
    SetEvent(named);
    CloseHandle(named);
  }
  SetEvent(operationEnded_);
}

bool TFPBase::ExecuteWait() {
  const std::string name = GetTokenID();
  // The named event is kept for the suite's other programs; the wait itself is on a private
  // event, which a foreign, already signalled event of that name cannot end early.
  HANDLE named = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  if (!named) return false;
  const FT_OPERATION operation = Operation;
  ResetEvent(operationEnded_);
  const uint64_t ticket = StartOperation();
  bool ended = ticket != 0;
  while (ended) {
    if (Worker->Completed() >= ticket) break;
    if (Worker->Ended()) {
      ended = false;
      break;
    }
    const DWORD r = WaitForSingleObject(operationEnded_, kWaitStep);
    if (r == WAIT_OBJECT_0) {
      ResetEvent(operationEnded_);
      continue;
    }
    if (Aborted) break;
    foundation::ProcessMessages();
  }
  CloseHandle(named);
  if (!ended) return false;
  const int32_t code = ErrorCode;
  return code == 0 || (operation == ftVerify && code == 1);
}

void TFPBase::SyncError(TFPExecThread& worker) {
  if (GetCurrentThreadId() == mainThread_ || !deviceWindow_) {
    DoError();
    return;
  }
  ResetEvent(syncDone_);
  if (!PostMessageA(deviceWindow_, kSyncErrorMessage, 0, 0)) return;
  // Teardown sets the stop event while the main thread may be waiting for this worker; the
  // message, if dispatched later, only sets syncDone_, which lives as long as the window.
  HANDLE waits[2] = {syncDone_, worker.StopEvent()};
  WaitForMultipleObjects(2, waits, FALSE, INFINITE);
}

// ---------------------------------------------------------------- device changes and sound

void TFPBase::WMDeviceChange(WPARAM event) {
  if (event == DBT_DEVICEARRIVAL) {
    if (!connected_ && IsDevicePresent()) {
      connected_ = true;
      if (OnDevConnected) OnDevConnected(this, DeviceID());
    }
  } else if (event == DBT_DEVICEREMOVECOMPLETE) {
    if (connected_ && !IsDevicePresent()) {
      connected_ = false;
      if (OnDevDisconnected) OnDevDisconnected(this, DeviceID());
    }
  }
}

void TFPBase::Beep() {
  if (!EnableBeep) return;
  static VendorLibrary winmm(L"winmm.dll", kWinmmNames);
  static std::once_flag loaded;
  std::call_once(loaded, [] { winmm.Load(); });
  using SndPlaySound = BOOL(WINAPI*)(LPCSTR, UINT);
  auto play = winmm.Get<SndPlaySound>(0);
  if (!play || !play("ding.wav", kSndAsync)) MessageBeep(0);
}

// ---------------------------------------------------------------- the control's window

void TFPBase::SetParentWindow(HWND parent, int width, int height) {
  if (handle_) DestroyWindow(handle_);
  handle_ = nullptr;
  if (!parent) return;
  RegisterWindowClass(kControlClass, DeviceWindowProc);
  handle_ = CreateWindowExA(0, kControlClass, "", WS_CHILD | (Visible ? WS_VISIBLE : 0), 0, 0,
                            width, height, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (handle_) SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HDC TFPBase::AcquireCanvas() { return handle_ ? GetDC(handle_) : nullptr; }

void TFPBase::ReleaseCanvas(HDC canvas) {
  if (canvas) ReleaseDC(handle_, canvas);
}

void TFPBase::ClearCanvas() {
  if (!Visible) return;
  HDC canvas = AcquireCanvas();
  if (!canvas) return;
  RECT client{};
  GetClientRect(handle_, &client);
  FillRect(canvas, &client, GetSysColorBrush(COLOR_BTNFACE));
  ReleaseCanvas(canvas);
}

void TFPBase::Paint() {
  PAINTSTRUCT ps;
  BeginPaint(handle_, &ps);
  EndPaint(handle_, &ps);
  ClearCanvas();
}

// ---------------------------------------------------------------- unit routines

void ReleaseNamedSemaphore(const std::string& name) {
  if (HANDLE semaphore = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, name.c_str())) {
    ReleaseSemaphore(semaphore, 1, nullptr);
    CloseHandle(semaphore);
  }
}

bool GlobalAtomExists(const std::string& name) { return GlobalFindAtomA(name.c_str()) != 0; }

void AddGlobalAtom(const std::string& name) { GlobalAddAtomA(name.c_str()); }

void DeleteGlobalAtom(const std::string& name) { GlobalDeleteAtom(GlobalFindAtomA(name.c_str())); }

}  // namespace devices
