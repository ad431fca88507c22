// Pre-boot-authentication store components: the sensor keeps templates that the computer
// checks before the operating system starts. TPBABase works through a fingerprint device
// component that must be open while the store is used; the entry points of the store library
// "ATSC70PBA.dll" are bound here and loaded by the unit of the store subclass.
#pragma once
#include <cstdint>

#include "classlib/Component.h"
#include "devices/VendorLibrary.h"

namespace devices {

class TFPBase;

enum TPBAType : uint8_t { ptAES, ptUPEK };

// Entry points of the store library, in the order of look-up.
enum PbaEntry : std::size_t {
  PBAEnable, PBADisable, PBAGetStatus, PBAAddTemplate, PBADeleteTemplate, PBADeleteAllTemplates,
  PBAGetTemplate, PBAGetCredentials, PBAUpdateTemplate, PBAUpdateCredentials, PBAConvertTemplate,
  PbaEntryCount
};
// The store library; loaded by LoadPBALibrary (AES1610PBA.h).
VendorLibrary& PbaLibrary();

// A wrapper's answer when the sensor cannot be opened (or the store cannot be reached).
inline constexpr int32_t kSensorNotOpened = -91;

class TPBABase : public classlib::TComponent {
 public:
  explicit TPBABase(classlib::TComponent* owner) : classlib::TComponent(owner) {}

  TFPBase* FPVcl() const { return fpVcl_; }
  // Takes the device only while none is set; not owned.
  void SetFPVcl(TFPBase* device) {
    if (!fpVcl_) fpVcl_ = device;
  }
  TPBAType PBAType() { return GetPBAType(); }

  virtual void SpareOperation1() = 0;
  virtual void SpareOperation2() {}
  virtual TPBAType GetPBAType() = 0;
  // Whether the store is usable.
  virtual bool Initialize() = 0;
  // The store's operations answer the library's 16-bit result as 0..65535, or -91.
  virtual int32_t Enable(int32_t a, int32_t b) = 0;
  virtual int32_t Disable() = 0;
  virtual int32_t GetStatus(uint8_t* status1, uint8_t* status2, uint8_t* status3) = 0;
  virtual int32_t AddTemplate(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
  virtual int32_t DeleteTemplate(int32_t a) = 0;
  virtual int32_t DeleteAllTemplates() = 0;
  virtual int32_t GetTemplate(int32_t a, int32_t b) = 0;
  virtual int32_t GetCredentials(int32_t a, int32_t b, uint8_t c) = 0;
  virtual int32_t UpdateTemplate(int32_t a, int32_t b) = 0;
  virtual int32_t UpdateCredentials(int32_t a, int32_t b, uint8_t c) = 0;
  virtual int32_t ConvertTemplate(int32_t a, int32_t b, int32_t c) = 0;

 private:
  TFPBase* fpVcl_ = nullptr;
};

}  // namespace devices
