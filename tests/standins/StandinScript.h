// Scripted results and a call log for the stand-ins of the vendor libraries.
//
// A test writes a script file and names it in STANDIN_SCRIPT; every line is a key followed by
// integers, e.g. "ATOpenSensorA -124 0". Each call of an entry point takes the next value of its
// key; the last value repeats; a key without a line answers the caller's default. Every call is
// appended to the file named in STANDIN_LOG as one line: the entry point's name and its
// arguments. The script is read once per load of the library, so a test that reloads the
// library starts its queues afresh. Log lines from several processes interleave whole.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

namespace standin {

// The next scripted value of Key, or Default when the script has none.
int64_t Next(const char* key, int64_t fallback);

// Appends "Name a1 a2 ..." to the log.
void Log(const char* name, std::initializer_list<int64_t> args = {});

// 0 for a null pointer, 1 for any other: pointers are logged by presence only.
inline int64_t P(const void* p) { return p ? 1 : 0; }

}  // namespace standin
