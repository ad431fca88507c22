// Stand-in for the sensor SDK library "ATSC70.DLL": the 25 stdcall entry points with the
// argument counts and records the device layer passes, scripted results (StandinScript.h) and a
// log of every call. Messages come from the script key "ATGetNextMessage" (message types, -1 for
// "no message"); each is a heap record of the message layout (type at 0, data at 4) until
// ATReleaseMessage gives it back. Buffers the caller passes are filled with recognisable bytes.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "tests/standins/StandinScript.h"

using standin::Log;
using standin::Next;
using standin::P;

namespace {

constexpr uint32_t kImageToken = 0x1A2B3C4D;  // the data value of a type-0 message
// Carries the size over to ATBuildMatchTemplate, which is not told how large its buffer is. While
// it is 0, that call fills nothing.
uint32_t lastMatchSize = 0;                    // size of the last ATGetMatchTemplateSize answer

// The two bytes of pad put data at offset 4, giving a record of 8 bytes.
struct Message {
  uint16_t type;
  uint16_t pad;
  uint32_t data;
};

// Allocates from the process heap because ATReleaseMessage frees with HeapFree on that same heap.
// A failed allocation returns null, which a caller of ATGetNextMessage sees as no message.
Message* NewMessage(int64_t type) {
  auto* m = static_cast<Message*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Message)));
  if (!m) return nullptr;
  m->type = static_cast<uint16_t>(type);
  m->data = type == 0 ? kImageToken : 0;
  return m;
}

using Callback = int32_t(__stdcall*)(void* context, void* message);
// Arguments for one callback, allocated by ATBeginAcquireImage and deleted by Deliver once the
// callback has returned.
struct Delivery {
  Callback callback;
  void* context;
  Message* message;
};

DWORD WINAPI Deliver(void* parameter) {
  auto* d = static_cast<Delivery*>(parameter);
  // The message is not freed here: it stays allocated until ATReleaseMessage receives it.
  const int32_t r = d->callback(d->context, d->message);
  // The thread id in the log lets a test see that the callback ran on a thread other than its own.
  standin::Log("Callback", {r, static_cast<int64_t>(GetCurrentThreadId())});
  delete d;
  return 0;
}

int32_t Result(const char* name, int64_t fallback = 0) {
  return static_cast<int32_t>(Next(name, fallback));
}

// Writes a rising sequence that wraps at 256: seed 0x10 and size 16 give 0x10 to 0x1F. A size of 0
// writes nothing.
void Fill(void* dst, uint32_t size, uint8_t seed) {
  auto* p = static_cast<uint8_t*>(dst);
  for (uint32_t i = 0; i < size; ++i) p[i] = static_cast<uint8_t>(seed + i);
}

}  // namespace

#define EXPORT extern "C" __declspec(dllexport)

EXPORT void __stdcall ATAbortTransaction() { Log("ATAbortTransaction"); }

EXPORT int32_t __stdcall ATBeginAcquireImage(Callback callback, void* context, int32_t a, int32_t b) {
  Log("ATBeginAcquireImage", {P(reinterpret_cast<void*>(callback)), P(context), a, b});
  // With a callback, the script key "CallbackMessage" names a message delivered through it
  // from a thread of the library's own.
  const int64_t type = callback ? Next("CallbackMessage", -1) : -1;
  // Type 0 is a real message, so only negative values mean that nothing is delivered.
  if (type >= 0) {
    auto* delivery = new Delivery{callback, context, NewMessage(type)};
    // Closing the handle does not stop the thread. The callback may therefore run before or after
    // this function returns.
    if (HANDLE t = CreateThread(nullptr, 0, Deliver, delivery, 0, nullptr)) CloseHandle(t);
  }
  return Result("ATBeginAcquireImage");
}

EXPORT int32_t __stdcall ATBeginEnrollA(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                        int32_t* f) {
  // Logs the value f points to, with -1 standing for a null pointer.
  Log("ATBeginEnrollA", {a, b, c, d, e, f ? *f : -1});
  return Result("ATBeginEnrollA");
}

EXPORT int32_t __stdcall ATBeginVerify(int32_t a, void* device, void** templ, int32_t d) {
  Log("ATBeginVerify", {a, P(device), templ ? P(*templ) : -1, d});
  return Result("ATBeginVerify");
}

EXPORT int32_t __stdcall ATBuildMatchTemplate(void* image, void* templ) {
  Log("ATBuildMatchTemplate", {P(image), P(templ)});
  int32_t r = Result("ATBuildMatchTemplate");
  // Success is judged on the low 16 bits alone, so 0x00010000 still fills the buffer and
  // 0x00000001 does not. The buffer must hold the size last answered by ATGetMatchTemplateSize, so
  // that call has to come first.
  if ((r & 0xFFFF) == 0 && templ) Fill(templ, lastMatchSize, static_cast<uint8_t>(Next("MatchTemplateSeed", 0x40)));
  return r;
}

EXPORT int32_t __stdcall ATBuildOrUpdateReferenceTemplate() {
  Log("ATBuildOrUpdateReferenceTemplate");
  return 0;
}

EXPORT void __stdcall ATCloseSensor() { Log("ATCloseSensor"); }

EXPORT void __stdcall ATClose() { Log("ATClose"); }

EXPORT int32_t __stdcall ATEndAcquireImage(void* image) {
  Log("ATEndAcquireImage", {P(image)});
  return Result("ATEndAcquireImage");
}

EXPORT int32_t __stdcall ATEndEnroll(uint8_t* record, int32_t b) {
  uint32_t size = 0, refSize = 0;
  void* ref = nullptr;
  if (record) {
    // Reads the total size at offset 0, the buffer pointer at 20 and the buffer size at 24.
    // Copying 4 bytes into a pointer relies on a 32-bit build; memcpy avoids any alignment demand
    // on the record.
    std::memcpy(&size, record, 4);
    std::memcpy(&ref, record + 20, 4);
    std::memcpy(&refSize, record + 24, 4);
  }
  Log("ATEndEnroll", {size, P(ref), refSize, b});
  int32_t r = Result("ATEndEnroll");
  if ((r & 0xFFFF) == 0 && ref) Fill(ref, refSize, 0x10);
  return r;
}

EXPORT int32_t __stdcall ATEndVerifyA(uint8_t* record, int32_t b) {
  uint32_t size = 0;
  if (record) std::memcpy(&size, record, 4);
  Log("ATEndVerifyA", {size, b});
  // The score takes bytes 32 and 33, so the record must declare at least 34 bytes. A smaller one
  // is left untouched and no score is taken from the script.
  if (record && size >= 34) {
    auto score = static_cast<uint16_t>(Next("VerifyScore", 0));
    std::memcpy(record + 32, &score, 2);
  }
  return Result("ATEndVerifyA");
}

EXPORT void __stdcall ATForceAutoCal() { Log("ATForceAutoCal"); }

EXPORT uint32_t __stdcall ATGetImageBufferSize() {
  Log("ATGetImageBufferSize");
  return static_cast<uint32_t>(Next("ATGetImageBufferSize", 64));
}

EXPORT void* __stdcall ATGetImagePixelPointer() {
  Log("ATGetImagePixelPointer");
  return nullptr;
}

EXPORT int32_t __stdcall ATGetImageXYSizes(void* image, uint16_t* width, uint16_t* height) {
  Log("ATGetImageXYSizes", {static_cast<int64_t>(reinterpret_cast<uintptr_t>(image))});
  // Without scripted values the image is 4 by 3 pixels, the same fallbacks ATCopyImagePixels uses.
  if (width) *width = static_cast<uint16_t>(Next("ImageWidth", 4));
  if (height) *height = static_cast<uint16_t>(Next("ImageHeight", 3));
  return Result("ATGetImageXYSizes");
}

EXPORT uint32_t __stdcall ATGetMatchTemplateSize(void* image) {
  Log("ATGetMatchTemplateSize", {P(image)});
  // Stored before returning so that the following build call writes exactly the size announced
  // here.
  lastMatchSize = static_cast<uint32_t>(Next("ATGetMatchTemplateSize", 12));
  return lastMatchSize;
}

EXPORT int32_t __stdcall ATGetMinMaxEnrollTouch() {
  Log("ATGetMinMaxEnrollTouch");
  return 0;
}

EXPORT void* __stdcall ATGetNextMessage() {
  // Fetched before logging so that the log shows which type was handed out, including -1 for none.
  int64_t type = Next("ATGetNextMessage", -1);
  Log("ATGetNextMessage", {type});
  return type < 0 ? nullptr : NewMessage(type);
}

EXPORT int32_t __stdcall ATGetReferenceTemplateSize(int32_t a) {
  Log("ATGetReferenceTemplateSize", {a});
  return Result("ATGetReferenceTemplateSize", 16);
}

EXPORT void __stdcall ATInit() { Log("ATInit"); }

EXPORT int32_t __stdcall ATOpenSensorA(int32_t a, int32_t b) {
  Log("ATOpenSensorA", {a, b});
  return Result("ATOpenSensorA");
}

EXPORT int32_t __stdcall ATReleaseMessage(void* message) {
  auto* m = static_cast<Message*>(message);
  // The type has to be read before the record is freed. A null message is logged as -1 and
  // skipped.
  Log("ATReleaseMessage", {m ? m->type : -1});
  if (m) HeapFree(GetProcessHeap(), 0, m);
  return Result("ATReleaseMessage", 0);
}

EXPORT int32_t __stdcall ATVerifyMatchTemplateA(void* match, void** refs, int32_t count,
                                                uint8_t* record, int32_t e) {
  uint32_t size = 0;
  if (record) std::memcpy(&size, record, 4);
  // Only the first reference is logged, whatever count says, so refs must hold at least one entry
  // when it is not null.
  Log("ATVerifyMatchTemplateA", {P(match), refs ? P(refs[0]) : -1, count, size, e});
  if (record && size >= 34) {
    auto score = static_cast<uint16_t>(Next("MatchScore", 0));
    std::memcpy(record + 32, &score, 2);
  }
  return Result("ATVerifyMatchTemplateA");
}

EXPORT int32_t __stdcall ATSetPDCParamsA() {
  Log("ATSetPDCParamsA");
  return 0;
}

EXPORT void __stdcall ATCopyImagePixels(void* dst, void* image) {
  Log("ATCopyImagePixels", {P(dst), static_cast<int64_t>(reinterpret_cast<uintptr_t>(image))});
  // The dimensions are asked of the script again, not remembered from ATGetImageXYSizes, so a test
  // that scripts them has to supply matching values for both calls.
  uint32_t w = static_cast<uint32_t>(Next("ImageWidth", 4));
  uint32_t h = static_cast<uint32_t>(Next("ImageHeight", 3));
  // The destination must hold w * h bytes; the fallback size gives 12 bytes, 0x80 to 0x8B.
  if (dst) Fill(dst, w * h, 0x80);
}
