// The whole state of the Wine prefix this process runs in (see PrefixState.h for the entries).
#pragma once
#include <windows.h>

#include <string>

#include "tests/support/PrefixState.h"

namespace prefixstate {

// Both registry hives, the machine's and the users' (each with its 32-bit view), as the prefix's
// server holds them this moment, and every folder and file of drive C. The registry comes from
// one save of each hive by the server, so it is exact whatever the server has written to its
// files; the hash of a file whose size and write time are unchanged since an earlier capture of
// this process is taken from that capture.
TState CapturePrefixState();

// Just drive C, or just the registry.
void CaptureFiles(const std::string& Root, TState& State);
bool CaptureRegistry(TState& State);

}  // namespace prefixstate
