// The pre-boot store of the AES1610 sensor: each operation opens the sensor when needed, then
// calls one entry point of "ATSC70PBA.dll". The sensor is left open; closing it is the caller's.
#pragma once
#include "devices/PBABase.h"

namespace devices {

class TAES1610PBA : public TPBABase {
 public:
  using TPBABase::TPBABase;

  // The third status byte of the last Initialize that found the store usable.
  uint8_t StatusByte3 = 0;

  void SpareOperation1() override {}
  TPBAType GetPBAType() override { return ptAES; }
  // Usable when the status answers 40 or 42 (the third status byte is kept).
  bool Initialize() override;
  int32_t Enable(int32_t a, int32_t b) override;
  int32_t Disable() override;
  int32_t GetStatus(uint8_t* status1, uint8_t* status2, uint8_t* status3) override;
  int32_t AddTemplate(int32_t a, int32_t b, int32_t c, int32_t d) override;
  int32_t DeleteTemplate(int32_t a) override;
  int32_t DeleteAllTemplates() override;
  int32_t GetTemplate(int32_t a, int32_t b) override;
  int32_t GetCredentials(int32_t a, int32_t b, uint8_t c) override;
  int32_t UpdateTemplate(int32_t a, int32_t b) override;
  int32_t UpdateCredentials(int32_t a, int32_t b, uint8_t c) override;
  int32_t ConvertTemplate(int32_t a, int32_t b, int32_t c) override;

 private:
  // Opens the sensor when needed and calls Entry with Args; -91 when the sensor does not open,
  // no device is set or the library lacks the entry point (the device is then not touched).
  template <class... Args>
  int32_t Call(PbaEntry entry, Args... args);
};

// Loads "ATSC70PBA.dll" from the system folder when present (program start).
void LoadPBALibrary();
// Frees it (program end).
void UnloadPBALibrary();

}  // namespace devices
