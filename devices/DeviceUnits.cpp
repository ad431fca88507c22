/*
 * Starts the device layer's libraries and releases them in reverse order.
 */
#include "devices/DeviceUnits.h"

#include "devices/AES1610.h"
#include "devices/AES1610PBA.h"
#include "devices/RecognitionLoaders.h"
#include "devices/SensorSdk.h"
#include "devices/UsbSearch.h"

namespace devices {

void InitializeDeviceUnits() {
  ResolveVolumeMountPointFunctions();
  LoadSensorSDK();
  LoadPBALibrary();
  LoadTemplateEngine();
  LoadFaceLibraries();
}

void FinalizeDeviceUnits() {
  UnloadFaceLibraries();
  UnloadTemplateEngine();
  UnloadPBALibrary();
  // No start-up step matches this: TAES1610::Open adds the atom, and Close may already have
  // removed it.
  ReleaseAES1610Unit();
  UnloadSensorSDK();
}

}  // namespace devices
