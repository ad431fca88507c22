/*
 * Keeps one library object for each optional recognition DLL, created at first use. The load and
 * unload functions act on these objects, while outside callers get them as const references and so
 * cannot load or unload through them.
 */
#include "devices/RecognitionLoaders.h"

#include <array>

namespace devices {
namespace {

// The names follow the order of TemplateEngineEntry. An entry added to the enum without a name
// here still compiles and leaves a null name at the end.
constexpr std::array<const char*, teCount> kTemplateEngineNames{
    "VFInitialize", "VFFinalize",      "VFCreateContext", "VFFreeContext",
    "VFGetParameter", "VFSetParameter", "VFExtract",      "VFGeneralize",
    "VFVerify",     "VFIdentifyStart", "VFIdentifyNext",  "VFIdentifyEnd"};
constexpr std::array<const char*, dcCount> kDcamNames{"VemkX_Init", "VemkX_UnInit"};
constexpr std::array<const char*, fdCount> kFaceDetectorNames{"FaceDetect"};

VendorLibrary& TemplateEngineLib() {
  static VendorLibrary library(L"Lumaxe.dll", kTemplateEngineNames);
  return library;
}
VendorLibrary& DcamLib() {
  static VendorLibrary library(L"dcam.dll", kDcamNames);
  return library;
}
VendorLibrary& FaceDetectorLib() {
  static VendorLibrary library(L"FaceDetector.dll", kFaceDetectorNames);
  return library;
}

}  // namespace

void LoadTemplateEngine() { TemplateEngineLib().Load(); }
void UnloadTemplateEngine() { TemplateEngineLib().Unload(); }
const VendorLibrary& TemplateEngine() { return TemplateEngineLib(); }

void LoadFaceLibraries() {
  DcamLib().Load();
  FaceDetectorLib().Load();
}
void UnloadFaceLibraries() {
  DcamLib().Unload();
  FaceDetectorLib().Unload();
}
const VendorLibrary& DcamLibrary() { return DcamLib(); }
const VendorLibrary& FaceDetectorLibrary() { return FaceDetectorLib(); }

}  // namespace devices
