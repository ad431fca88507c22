// Start-up binding of the suite's optional recognition libraries: the fingerprint template
// engine "Lumaxe.dll" and the face libraries "dcam.dll" and "FaceDetector.dll". Nothing in the
// program calls their entry points; they are looked up and kept for the life of the process.
#pragma once
#include "devices/VendorLibrary.h"

namespace devices {

// Entry points of the template engine, in the order of look-up.
enum TemplateEngineEntry : std::size_t {
  teVFInitialize, teVFFinalize, teVFCreateContext, teVFFreeContext, teVFGetParameter,
  teVFSetParameter, teVFExtract, teVFGeneralize, teVFVerify, teVFIdentifyStart,
  teVFIdentifyNext, teVFIdentifyEnd, teCount
};
enum DcamEntry : std::size_t { dcVemkX_Init, dcVemkX_UnInit, dcCount };
enum FaceDetectorEntry : std::size_t { fdFaceDetect, fdCount };

// Loads "Lumaxe.dll" when present and looks its entry points up; a missing library or export
// leaves the addresses null.
void LoadTemplateEngine();
void UnloadTemplateEngine();
const VendorLibrary& TemplateEngine();

// Loads "dcam.dll" and, independently of it, "FaceDetector.dll".
void LoadFaceLibraries();
// Frees "dcam.dll", then "FaceDetector.dll".
void UnloadFaceLibraries();
const VendorLibrary& DcamLibrary();
const VendorLibrary& FaceDetectorLibrary();

}  // namespace devices
