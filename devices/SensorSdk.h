// Binding to the sensor SDK library "ATSC70.DLL": its 25 stdcall entry points, loaded once at
// program start from the system folder, the handling of its messages for a device component,
// and the comparison of two templates. A missing library or export leaves the entry point null,
// and nothing here calls a null entry point.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "devices/VendorLibrary.h"

namespace devices {

class TFPBase;

// The entry points, in the order of look-up.
enum SdkEntry : std::size_t {
  ATAbortTransaction, ATBeginAcquireImage, ATBeginEnrollA, ATBeginVerify, ATBuildMatchTemplate,
  ATBuildOrUpdateReferenceTemplate, ATCloseSensor, ATClose, ATEndAcquireImage, ATEndEnroll,
  ATEndVerifyA, ATForceAutoCal, ATGetImageBufferSize, ATGetImagePixelPointer, ATGetImageXYSizes,
  ATGetMatchTemplateSize, ATGetMinMaxEnrollTouch, ATGetNextMessage, ATGetReferenceTemplateSize,
  ATInit, ATOpenSensorA, ATReleaseMessage, ATVerifyMatchTemplateA, ATSetPDCParamsA,
  ATCopyImagePixels, SdkEntryCount
};

// Signatures as the program calls them. Results called 16-bit are the low half of the 32-bit
// result register (Sdk16 below).
namespace sdk {
using Proc = void(WINAPI*)();
using Callback = int32_t(WINAPI*)(void* context, void* message);
using BeginAcquireImage = int32_t(WINAPI*)(Callback, void* context, int32_t, int32_t);
using BeginEnroll = int32_t(WINAPI*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t*);
using BeginVerify = int32_t(WINAPI*)(int32_t, void* device, const void* const* templ, int32_t);
using BuildMatchTemplate = int32_t(WINAPI*)(void* image, void* templ);
using EndAcquireImage = int32_t(WINAPI*)(void* image);
using EndRecord = int32_t(WINAPI*)(void* record, int32_t);
using Size = uint32_t(WINAPI*)();
using SizeOf = uint32_t(WINAPI*)(void* image);
using ImageXYSizes = int32_t(WINAPI*)(void* image, uint16_t* width, uint16_t* height);
using NextMessage = void*(WINAPI*)();
using ReferenceSize = int32_t(WINAPI*)(int32_t);
using OpenSensor = int32_t(WINAPI*)(int32_t, int32_t);
using ReleaseMessage = int32_t(WINAPI*)(void* message);
using VerifyMatch = int32_t(WINAPI*)(const void* match, const void* const* refs, int32_t count,
                                     void* record, int32_t);
using CopyPixels = void(WINAPI*)(void* destination, void* image);
}  // namespace sdk

// A 16-bit SDK result, sign-extended as it goes into ErrorCode.
inline int32_t Sdk16(int32_t raw) { return static_cast<int16_t>(raw & 0xFFFF); }

// The loaded library and its entry points.
const VendorLibrary& SensorSdk();
// Calls a void entry point without arguments when it is present; false when it is missing.
bool CallSdk(SdkEntry entry);

// An SDK transaction (enrolment, verification or image capture) is under way. Shared by every
// device of the process.
extern std::atomic<bool> TransactionActive;
// The next touch message of type 20 is not counted.
extern std::atomic<bool> SkipNextTouch;

void LoadSensorSDK();
// Aborts a transaction still active, frees the library and forgets every entry point.
void UnloadSensorSDK();

// Handles one SDK message for Device and gives it back with ATReleaseMessage, whose result it
// returns. Nothing raised inside escapes. Also the callback handed to ATBeginAcquireImage.
int32_t HandleSensorMessage(TFPBase* device, void* message);
// HandleSensorMessage in the shape of the SDK's callback (the context is the device).
int32_t WINAPI SensorMessageCallback(void* context, void* message);

// True when the SDK matches the two templates; the score goes to Score when given. An answer
// of -124 initialises the SDK and tries once more.
bool MatchTemplates(const void* reference, const void* match, int32_t* score);

// Block := a copy of Length bytes of Source (the block is resized in place).
std::vector<uint8_t>& CopyToBlock(const void* source, std::vector<uint8_t>& block,
                                  std::size_t length);

}  // namespace devices
