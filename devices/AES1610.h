// The fingerprint device component of the AES1610 swipe sensor, driven through the sensor SDK.
// The global atom "FPAES1610" marks the sensor as taken: a process that finds it refuses to open
// the sensor. Operations run as a loop of SDK transactions on the worker thread, with an optional
// confirmation of every enrolment by one more capture (verify-after-enroll).
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/FPBase.h"

namespace devices {

inline constexpr char kSensorAtom[] = "FPAES1610";
inline constexpr char kEngineSemaphore[] = "FPEngine.dll";

class TAES1610 : public TFPBase {
 public:
  explicit TAES1610(classlib::TComponent* owner);
  // Stops the worker, closes the sensor, then frees the template blocks.
  ~TAES1610() override;

  // Confirm each enrolment by capturing one more template and matching it.
  std::atomic<bool> VerifyAfterEnroll{false};
  // The current template (the enrolled reference, or the last captured match template).
  std::vector<uint8_t> Template;
  // The match template that confirmed the last enrolment.
  std::atomic<int32_t> EnrolledTemplateSize{0};
  std::vector<uint8_t> EnrolledTemplate;

  void ExecuteOperation(TFPExecThread& worker) override;
  const void* GetTemplate() override { return Template.empty() ? nullptr : Template.data(); }
  void SetTemplate(std::span<const uint8_t> bytes) override;
  int32_t SpareQuery() override { return 0; }
  int32_t GetDeviceNumbers() override { return 1; }
  TDeviceType GetDeviceType() override { return dtAES1610; }
  // TFPBase's abort; a true Value also aborts the SDK transaction.
  void Abort(bool value) override;
  std::string GetTokenID() override { return kSensorAtom; }
  // True when open; false when another user holds the sensor, the SDK is missing or opening
  // fails (ErrorCode then holds the SDK's code).
  bool Open() override;
  // Closes the sensor and removes this process's reference of the atom. Does not wait for a
  // running operation: it sees Aborted at its next check.
  void Close() override;
  int32_t GetEnrollCount() override { return 8; }

 private:
  // One transaction of the operation loop; false when the loop ends.
  bool RunPass(TFPExecThread& worker);
  void BeginTransaction();
  void CheckStartError(TFPExecThread& worker);
  void Poll(TFPExecThread& worker);
  void DecideNextPass(TFPExecThread& worker);

  // Arguments the SDK receives by address; they live as long as its transaction.
  int32_t enrollArgument_ = 0;
  const void* verifyTemplate_ = nullptr;
};

// The device the setup uses: a TAES1610 owned by Owner, with verify-after-enroll, watching
// vendor $08FF and any product. Remembered in CreatedDevice and CreatedDeviceToken.
TAES1610& CreateAES1610Device(classlib::TComponent& owner);
extern TAES1610* CreatedDevice;
extern std::string CreatedDeviceToken;

// This process added the atom "FPAES1610" and has not removed it since.
bool AtomAdded();
// Program end: removes this process's reference of the atom when it still holds one.
void ReleaseAES1610Unit();

}  // namespace devices
