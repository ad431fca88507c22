// The fingerprint device component: the base of the sensor components. It watches the USB bus
// for its device, runs one device operation at a time (enrolment, verification, template capture)
// on a worker thread of its own and reports progress and results through events. Opening,
// closing, the operation itself and the template store come from a subclass.
//
// Threads: the constructing thread (the main thread) sets properties, calls Start, ExecuteWait,
// Open and Close and receives the device-change messages; the worker runs ExecuteOperation and
// everything it calls. Fields that both threads touch are atomic.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "classlib/Component.h"

namespace devices {

enum FT_OPERATION : uint8_t { ftEnroll, ftVerify, ftGetPreEnrollTemplate, ftGetVerifyTemplate };
enum TSecurityLevel : uint8_t { fsLevelAuto, fsLevelA, fsLevelB, fsLevelC, fsLevelD, fsLevelE };
enum TEnrollPolicy : uint8_t { epEnrollCount, epEnrollQuality };
enum TDeviceType : uint8_t {
  dtURU, dtFCS100, dtAES4000, dtFDX01, dtSMF2001U, dtFPS110, dtAES3500, dtFPC2000, dtMBF200,
  dtSTM01A1, dtATW100, dtFPC6000, dtAES2501, dtLTC500, dtLTS500, dtVFS101, dtCMV300, dtEVS060,
  dtLTTSS500, dtLTTC500, dtWusb106, dtAES1610, dtATW200, dtFLB6000, dtUPEK_VT, dt026, dt027,
  dt028, dt029, dt030, dtVemk, dtVF, dtPenpower, dt034, dt035, dt036, dt037, dt038, dt039, dt040
};

using classlib::TNotifyEvent;
using foundation::TObject;
using TSampleQualityEvent = std::function<void(TObject* Sender, int intQuality)>;
using TFPDoneEvent = std::function<void(TObject* Sender, const void* binTemplate)>;
using TFPErrorEvent = std::function<void(TObject* Sender, int intErrCode)>;
using TFPVerifyEvent = std::function<void(TObject* Sender, int score)>;
// The bitmap is valid only during the call.
using TFPSampleEvent = std::function<void(TObject* Sender, HBITMAP bmp)>;
using TFPDevicePlugEvent = std::function<void(TObject* Sender, int64_t deviceID)>;
using TStatusEvent = std::function<void(TObject* Sender, int Status)>;
using TEnrollProgressEvent = std::function<void(TObject* Sender, int Position, int Max)>;

class TFPBase;

// The worker of one device: sleeps until an operation is handed over, then runs it on the
// device. Created at the first Start, reused for every operation, ended by the device's teardown
// or by an exception that escapes an operation.
class TFPExecThread {
 public:
  explicit TFPExecThread(TFPBase& device);
  ~TFPExecThread();  // Terminate, then wait until the thread has ended
  TFPExecThread(const TFPExecThread&) = delete;
  TFPExecThread& operator=(const TFPExecThread&) = delete;

  // Hands one operation over (merging with one not yet taken). Returns its ticket, or 0 when
  // the thread has ended and will run nothing more.
  uint64_t HandOver();
  // The ticket of the last operation run to its end.
  uint64_t Completed() const { return completed_; }
  bool Ended() const { return ended_; }
  // Asks the loop to end: an operation not yet taken is dropped, a running one finishes.
  void Terminate();
  // Sleeps Ms milliseconds or until Terminate; false when terminated.
  bool Pause(DWORD ms) const;
  // Set by Terminate; other waits of the worker watch it too.
  HANDLE StopEvent() const { return stop_; }

  TFPBase& Device;

 private:
  void Execute();

  std::mutex lock_;  // guards Pending, requested_ and terminated_
  bool Pending = false;
  bool terminated_ = false;
  uint64_t requested_ = 0;
  std::atomic<uint64_t> completed_{0};
  std::atomic<bool> ended_{false};
  HANDLE wake_;  // auto-reset: one hand-over
  HANDLE stop_;  // manual-reset: Terminate
  std::thread thread_;
};

class TFPBase : public classlib::TComponent {
 public:
  explicit TFPBase(classlib::TComponent* owner);
  // Only releases the window and the notification and joins a worker left running. The most
  // derived class's destructor must call Teardown first: a base destructor cannot reach the
  // subclass's Abort and Close.
  ~TFPBase() override;

  // --- fields shared with the worker ---
  std::atomic<FT_OPERATION> Operation{ftEnroll};
  std::atomic<bool> Busy{false};
  std::atomic<int32_t> Opened{0};
  std::atomic<int32_t> TriesLeft{0};
  std::atomic<int32_t> Quality{0};
  std::atomic<int32_t> TemplateSize{0};
  std::atomic<int32_t> Score{0};
  std::atomic<int32_t> ErrorCode{0};
  std::atomic<bool> Aborted{false};
  std::atomic<bool> Repeat{false};

  // --- fields of the main thread ---
  std::atomic<bool> EnableBeep{true};
  std::atomic<bool> Visible{true};
  TSecurityLevel SecurityLevel = fsLevelAuto;
  int32_t MaxEnrollTry = 10;

  TNotifyEvent OnReady;
  TSampleQualityEvent OnSampleQuality;
  TFPDoneEvent OnDone;
  TFPErrorEvent OnError;
  TFPVerifyEvent onVerify;
  TFPSampleEvent onSample;
  TFPDevicePlugEvent OnDevConnected;
  TFPDevicePlugEvent OnDevDisconnected;
  TStatusEvent OnStatus;
  TEnrollProgressEvent OnEnrollProgress;

  // --- properties ---
  int32_t VID() const { return vid_; }
  int32_t PID() const { return pid_; }
  // Store the id, then refresh Connected by a USB search, without a plug event.
  void SetVID(int32_t value);
  void SetPID(int32_t value);
  int32_t ActiveDevice() const { return activeDevice_; }
  virtual void SetActiveDevice(int32_t value) { activeDevice_ = value; }
  int32_t DeviceNumbers() { return GetDeviceNumbers(); }
  TEnrollPolicy EnrollPolicy() const { return enrollPolicy_; }
  // Kept only for device types that support it (dtFCS100, dtFPS110); else epEnrollCount.
  virtual void SetEnrollPolicy(TEnrollPolicy value);
  TDeviceType DeviceType() { return GetDeviceType(); }
  std::string TokenID() { return GetTokenID(); }
  bool Connected() const { return connected_; }
  HWND DeviceWindow() const { return deviceWindow_; }
  HDEVNOTIFY DeviceNotification() const { return deviceNotification_; }
  // The control's own window, once it has a parent; null in the setup, which gives it none.
  HWND Handle() const { return handle_; }
  // Gives the control a child window of Parent (Width x Height at the origin); its paint
  // clears it and sensor images are drawn on it.
  void SetParentWindow(HWND parent, int width, int height);

  // --- virtual operations ---
  virtual bool IsOpened() { return Opened != 0; }
  // Runs one operation on the worker thread.
  virtual void ExecuteOperation(TFPExecThread& worker) = 0;
  // The current template block; null when there is none.
  virtual const void* GetTemplate() = 0;
  // Replaces the current template with a copy of Bytes.
  virtual void SetTemplate(std::span<const uint8_t> bytes) { (void)bytes; }
  virtual void DoDone();
  virtual void DoError();
  virtual void DoVerify();
  virtual void DoSampleQuality();
  virtual int32_t SpareQuery() = 0;
  virtual int32_t GetDeviceNumbers() { return 1; }
  virtual TDeviceType GetDeviceType() = 0;
  // Aborted := Value; a true Value also clears Repeat.
  virtual void Abort(bool value);
  virtual void SetRepeat(bool value) { Repeat = value; }
  // "FPDevice" and the decimal device-type ordinal.
  virtual std::string GetTokenID();
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Hands the operation in Operation to the worker; nothing when busy or when opening fails.
  virtual void Start();
  // Start, then wait (dispatching this thread's messages) until the operation has ended or is
  // aborted. True when it ended with ErrorCode 0, or 1 for a verification that matched; false
  // when nothing was started.
  virtual bool ExecuteWait();
  virtual void ClearCanvas();
  // Repeat := Value, then Abort(true).
  virtual void RestartAbort(bool value);
  virtual int32_t GetEnrollCount() { return 3; }
  // VID is set and a USB device with VID and PID is present.
  virtual bool IsDevicePresent();

  // The device-change handler (DBT_DEVICEARRIVAL and DBT_DEVICEREMOVECOMPLETE).
  void WMDeviceChange(WPARAM event);
  // Runs DoError on the main thread and waits for it; called by the operation on Worker.
  void SyncError(TFPExecThread& worker);
  // Plays the sample sound when EnableBeep.
  void Beep();
  // The operation's identity passed to the plug events: VID << 32 + PID.
  int64_t DeviceID() const;
  // The canvas of the control's window; null without one. Release with ReleaseCanvas.
  HDC AcquireCanvas();
  void ReleaseCanvas(HDC canvas);
  // Held while one SDK message is handled for this device: the poll loop and the SDK's
  // callback thread never handle two messages of one device at once.
  std::recursive_mutex& MessageLock() { return messageLock_; }

 protected:
  // The first act of the most derived destructor: stops the worker (a running operation is
  // aborted and awaited, so nothing reaches the SDK from it afterwards), then closes the device.
  void Teardown();
  // Ends and frees the worker.
  void StopThread();

 private:
  friend class TFPExecThread;
  friend LRESULT CALLBACK DeviceWindowProc(HWND, UINT, WPARAM, LPARAM);
  // One operation on the worker: flags, ExecuteOperation, then the end signals.
  void RunOperation(TFPExecThread& worker);
  // The hand-over of Start; the ticket of the operation, 0 when none was handed over.
  uint64_t StartOperation();
  void SignalOperationEnd();
  void Paint();

  int32_t vid_ = 0, pid_ = 0, activeDevice_ = 0;
  TEnrollPolicy enrollPolicy_ = epEnrollCount;
  bool connected_ = false;
  HWND deviceWindow_ = nullptr;
  std::atomic<HWND> handle_{nullptr};
  HDEVNOTIFY deviceNotification_ = nullptr;
  HANDLE operationEnded_;  // private: set by the worker after every operation
  HANDLE syncDone_;        // set on the main thread when SyncError's DoError has run
  const DWORD mainThread_;  // the constructing thread, which owns DeviceWindow
  std::recursive_mutex messageLock_;
  std::unique_ptr<TFPExecThread> Worker;
};

// Releases an existing semaphore of that name by one; nothing when there is none.
void ReleaseNamedSemaphore(const std::string& name);
bool GlobalAtomExists(const std::string& name);
// Adds one reference of the global atom; the atom value is not kept.
void AddGlobalAtom(const std::string& name);
// Removes one reference of the global atom, whoever added it.
void DeleteGlobalAtom(const std::string& name);

}  // namespace devices
