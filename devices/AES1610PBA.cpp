/*
 * Routes each pre-boot store operation through one template, Call, which looks up the library's
 * entry point, opens the shared device if needed and then makes the call. Initialize builds on
 * GetStatus to judge the store usable. LoadPBALibrary has to run before the operations can reach
 * the library.
 */
#include "devices/AES1610PBA.h"

#include <windows.h>

#include "devices/FPBase.h"

namespace devices {

// The function pointer type is deduced from the arguments, so each wrapper's parameter types must
// match the library's signature exactly.
template <class... Args>
int32_t TAES1610PBA::Call(PbaEntry entry, Args... args) {
  using Fn = int32_t(WINAPI*)(Args...);
  auto fn = PbaLibrary().Get<Fn>(entry);
  TFPBase* device = FPVcl();
  if (!fn || !device) return kSensorNotOpened;
  if (!device->IsOpened() && !device->Open()) return kSensorNotOpened;
  // Keeps the low 16 bits without sign: a library answer of -1 returns as 65535, so it can't be
  // mistaken for the negative kSensorNotOpened.
  return static_cast<uint16_t>(fn(args...) & 0xFFFF);
}

bool TAES1610PBA::Initialize() {
  uint8_t status1 = 0, status2 = 0, status3 = 0;
  const int32_t r = GetStatus(&status1, &status2, &status3);
  if (r == 40 || r == 42) {
    // Any other answer leaves the byte from an earlier success in place.
    StatusByte3 = status3;
    return true;
  }
  return false;  // -91 (no sensor), 38, and every other answer
}

int32_t TAES1610PBA::Enable(int32_t a, int32_t b) { return Call(PBAEnable, a, b); }
int32_t TAES1610PBA::Disable() { return Call(PBADisable); }
int32_t TAES1610PBA::GetStatus(uint8_t* status1, uint8_t* status2, uint8_t* status3) {
  return Call(PBAGetStatus, status1, status2, status3);
}
int32_t TAES1610PBA::AddTemplate(int32_t a, int32_t b, int32_t c, int32_t d) {
  return Call(PBAAddTemplate, a, b, c, d);
}
int32_t TAES1610PBA::DeleteTemplate(int32_t a) { return Call(PBADeleteTemplate, a); }
int32_t TAES1610PBA::DeleteAllTemplates() { return Call(PBADeleteAllTemplates); }
int32_t TAES1610PBA::GetTemplate(int32_t a, int32_t b) { return Call(PBAGetTemplate, a, b); }
int32_t TAES1610PBA::GetCredentials(int32_t a, int32_t b, uint8_t c) {
  return Call(PBAGetCredentials, a, b, c);
}
int32_t TAES1610PBA::UpdateTemplate(int32_t a, int32_t b) { return Call(PBAUpdateTemplate, a, b); }
int32_t TAES1610PBA::UpdateCredentials(int32_t a, int32_t b, uint8_t c) {
  return Call(PBAUpdateCredentials, a, b, c);
}
int32_t TAES1610PBA::ConvertTemplate(int32_t a, int32_t b, int32_t c) {
  return Call(PBAConvertTemplate, a, b, c);
}

void LoadPBALibrary() { PbaLibrary().Load(); }
void UnloadPBALibrary() { PbaLibrary().Unload(); }

}  // namespace devices
