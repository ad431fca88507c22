// Finding a running program by the base name of its executable.
#pragma once
#ifdef _WIN32
#include <string_view>

#include "foundation/Handle.h"

namespace foundation {

// Rights of the handle FindProcessByName returns: enough to read the process's modules and to
// end it, which is what its callers do; the handle is not inheritable, so no program the setup
// starts later receives it.
inline constexpr DWORD kFindProcessAccess =
    PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE | SYNCHRONIZE;

// The first of (at most 1,025) running processes whose main module's base name equals ExeName,
// ignoring the case of a-z only; an empty handle when none is found. Only the processes that the
// system lists under an executable of that name are opened. Never raises.
UniqueHandle FindProcessByName(std::string_view ExeName);

}  // namespace foundation
#endif
