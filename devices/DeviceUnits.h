// Start-up and end of the device layer as a whole, for the program's start and exit.
#pragma once

namespace devices {

// In the order of the units: the volume mount-point functions of the USB search, the sensor
// SDK, the pre-boot store library, the template engine, the face libraries.
void InitializeDeviceUnits();
// The reverse: face libraries, template engine, pre-boot store library, this process's
// reference of the sensor atom, the sensor SDK (aborting a transaction still active).
void FinalizeDeviceUnits();

}  // namespace devices
