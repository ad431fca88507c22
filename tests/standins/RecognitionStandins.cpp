// Stand-ins for the template-engine and face libraries. The program only looks their entry
// points up, so each export logs its name and answers 0. One source builds three libraries:
// STANDIN_LUMAXE, STANDIN_DCAM or STANDIN_FACEDETECTOR selects the exports.
#include <windows.h>

#include <cstdint>

#include "tests/standins/StandinScript.h"

#define EXPORT extern "C" __declspec(dllexport)
#define ENTRY(name) \
  EXPORT int32_t __stdcall name() { standin::Log(#name); return 0; }

#if defined(STANDIN_LUMAXE)
ENTRY(VFInitialize)
ENTRY(VFFinalize)
ENTRY(VFCreateContext)
ENTRY(VFFreeContext)
ENTRY(VFGetParameter)
ENTRY(VFSetParameter)
ENTRY(VFExtract)
ENTRY(VFGeneralize)
ENTRY(VFVerify)
ENTRY(VFIdentifyStart)
ENTRY(VFIdentifyNext)
ENTRY(VFIdentifyEnd)
#elif defined(STANDIN_DCAM)
ENTRY(VemkX_Init)
ENTRY(VemkX_UnInit)
#elif defined(STANDIN_FACEDETECTOR)
ENTRY(FaceDetect)
#endif
