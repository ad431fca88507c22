// Stand-in for the pre-boot store library "ATSC70PBA.dll": the eleven stdcall entry points with
// the argument counts the store component passes, scripted 32-bit results (StandinScript.h; the
// caller keeps only the low 16 bits) and a log of every call with its arguments.
#include <windows.h>

#include <cstdint>

#include "tests/standins/StandinScript.h"

using standin::Log;
using standin::Next;

namespace {
int32_t Result(const char* name) { return static_cast<int32_t>(Next(name, 0)); }
}  // namespace

#define EXPORT extern "C" __declspec(dllexport)

EXPORT int32_t __stdcall PBAEnable(int32_t a, int32_t b) {
  Log("PBAEnable", {a, b});
  return Result("PBAEnable");
}

EXPORT int32_t __stdcall PBADisable() {
  Log("PBADisable");
  return Result("PBADisable");
}

EXPORT int32_t __stdcall PBAGetStatus(uint8_t* s1, uint8_t* s2, uint8_t* s3) {
  Log("PBAGetStatus", {standin::P(s1), standin::P(s2), standin::P(s3)});
  if (s1) *s1 = static_cast<uint8_t>(Next("StatusByte1", 0));
  if (s2) *s2 = static_cast<uint8_t>(Next("StatusByte2", 0));
  if (s3) *s3 = static_cast<uint8_t>(Next("StatusByte3", 0));
  return Result("PBAGetStatus");
}

EXPORT int32_t __stdcall PBAAddTemplate(int32_t a, int32_t b, int32_t c, int32_t d) {
  Log("PBAAddTemplate", {a, b, c, d});
  return Result("PBAAddTemplate");
}

EXPORT int32_t __stdcall PBADeleteTemplate(int32_t a) {
  Log("PBADeleteTemplate", {a});
  return Result("PBADeleteTemplate");
}

EXPORT int32_t __stdcall PBADeleteAllTemplates() {
  Log("PBADeleteAllTemplates");
  return Result("PBADeleteAllTemplates");
}

EXPORT int32_t __stdcall PBAGetTemplate(int32_t a, int32_t b) {
  Log("PBAGetTemplate", {a, b});
  return Result("PBAGetTemplate");
}

EXPORT int32_t __stdcall PBAGetCredentials(int32_t a, int32_t b, uint8_t c) {
  Log("PBAGetCredentials", {a, b, c});
  return Result("PBAGetCredentials");
}

EXPORT int32_t __stdcall PBAUpdateTemplate(int32_t a, int32_t b) {
  Log("PBAUpdateTemplate", {a, b});
  return Result("PBAUpdateTemplate");
}

EXPORT int32_t __stdcall PBAUpdateCredentials(int32_t a, int32_t b, uint8_t c) {
  Log("PBAUpdateCredentials", {a, b, c});
  return Result("PBAUpdateCredentials");
}

EXPORT int32_t __stdcall PBAConvertTemplate(int32_t a, int32_t b, int32_t c) {
  Log("PBAConvertTemplate", {a, b, c});
  return Result("PBAConvertTemplate");
}
