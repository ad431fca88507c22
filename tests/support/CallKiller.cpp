/*
 * Steers a debugged process through its debug events until one chosen call returns, then
 * terminates it. OnDebugEvent keeps the process and thread handles and passes breakpoints to
 * OnBreakpoint, which at the first one plants a breakpoint on the function's entry. Matches then
 * compares a call's arguments with the event. A hit moves the breakpoint to the return address;
 * other calls are single-stepped past the entry and the breakpoint is put back. Process creation
 * has to be reported first, since the memory reads and writes use its handle.
 */
#include "tests/support/CallKiller.h"

#include <cstring>

#include "foundation/PatternList.h"
#include "foundation/StrLib.h"

namespace prefixstate {

namespace {

constexpr std::uint8_t kBreak = 0xCC;           // int3
constexpr DWORD kWow64Breakpoint = 0x4000001F;  // the loader's breakpoint of a 32-bit program
constexpr DWORD kTrapFlag = 0x100;


}  // namespace

TCallEvent TCallEvent::Set(std::string Name) {
  TCallEvent event;
  event.Kind = ValueSet;
  event.Name = std::move(Name);
  return event;
}

TCallEvent TCallEvent::Deleted(std::string Name) {
  TCallEvent event = Set(std::move(Name));
  event.Kind = ValueDeleted;
  return event;
}

TCallEvent TCallEvent::Created(std::string Pattern) {
  TCallEvent event;
  event.Kind = FileCreated;
  event.Pattern = std::move(Pattern);
  return event;
}

TCallEvent TCallEvent::Moved(std::string Pattern) {
  TCallEvent event = Created(std::move(Pattern));
  event.Kind = FileMoved;
  return event;
}

std::string TCallEvent::Describe() const {
  switch (Kind) {
    case ValueSet:
      return "the value " + Name + " is written";
    case ValueDeleted:
      return "the value " + Name + " is deleted";
    case FileCreated:
      return "a file " + Pattern + " is made";
    case FileMoved:
      return "a file " + Pattern + " is moved";
  }
  return {};
}

TCallKiller::TCallKiller(TCallEvent Event) : event_(std::move(Event)) {}

// Brings the breakpoint at Address into the wanted state and reports whether it is in that state.
// planted_ changes only after the write into the process has succeeded, so it stays a true record
// of what stands there.
bool TCallKiller::Plant(std::uintptr_t Address, bool On) {
  const auto planted = planted_.find(Address);
  // Planting twice must do nothing: a second pass would read back 0xCC and keep that as the
  // program's own byte.
  if (On == (planted != planted_.end())) return true;
  std::uint8_t byte = kBreak;
  SIZE_T done = 0;
  if (On) {
    std::uint8_t original = 0;
    if (!ReadProcessMemory(process_, reinterpret_cast<void*>(Address), &original, 1, &done) || done != 1)
      return false;
    if (!WriteProcessMemory(process_, reinterpret_cast<void*>(Address), &byte, 1, &done) || done != 1)
      return false;
    planted_[Address] = original;
  } else {
    byte = planted->second;
    if (!WriteProcessMemory(process_, reinterpret_cast<void*>(Address), &byte, 1, &done) || done != 1)
      return false;
    planted_.erase(planted);
  }
  // Code bytes were changed from outside, so the processor must not go on with a stale copy of the
  // instruction.
  FlushInstructionCache(process_, reinterpret_cast<void*>(Address), 1);
  return true;
}

bool TCallKiller::Planted(std::uintptr_t Address) const { return planted_.count(Address) != 0; }

// The call's arguments, read from the program's stack at the function's first instruction: the
// return address, then the arguments (both functions are WINAPI).
bool TCallKiller::Matches(const CONTEXT& Context) {
  // Three 32-bit slots: stack[0] is the return address, stack[1] the first argument, stack[2] the
  // second. The value name is the second argument of both registry functions, after the key; the
  // file path is the first argument of both file functions.
  DWORD stack[3] = {};
  SIZE_T done = 0;
  if (!ReadProcessMemory(process_, reinterpret_cast<void*>(static_cast<std::uintptr_t>(Context.Esp)), stack,
                         sizeof stack, &done) ||
      done != sizeof stack)
    return false;
  if (event_.Kind == TCallEvent::ValueSet || event_.Kind == TCallEvent::ValueDeleted) {
    // Zeroed and read one byte short, so the text ends in a zero whatever the process holds there.
    // The same goes for the path buffers below.
    char name[MAX_PATH * 2] = {};
    ReadProcessMemory(process_, reinterpret_cast<void*>(static_cast<std::uintptr_t>(stack[2])), name,
                      sizeof name - 1, &done);
    if (lstrcmpiA(event_.Name.c_str(), name) != 0) return false;
    seen_ =
        std::string("the value ") + name + (event_.Kind == TCallEvent::ValueSet ? " written" : " deleted");
  } else if (event_.Kind == TCallEvent::FileCreated) {
    char path[MAX_PATH * 2] = {};
    ReadProcessMemory(process_, reinterpret_cast<void*>(static_cast<std::uintptr_t>(stack[1])), path,
                      sizeof path - 1, &done);
    if (!foundation::MatchPatternNoCase(foundation::FileNamePart(path, "\\/"), event_.Pattern)) return false;
    seen_ = std::string(path) + " made";
  } else {
    // The first argument of MoveFileExW is the existing name, so the pattern is held against the
    // name the file had before the move.
    wchar_t wide[MAX_PATH] = {};
    ReadProcessMemory(process_, reinterpret_cast<void*>(static_cast<std::uintptr_t>(stack[1])), wide,
                      sizeof wide - sizeof(wchar_t), &done);
    char narrow[MAX_PATH * 2] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow - 1, nullptr, nullptr);
    if (!foundation::MatchPatternNoCase(foundation::FileNamePart(narrow, "\\/"), event_.Pattern)) return false;
    seen_ = std::string(narrow) + " moved";
  }
  // Stored only on a match. OnBreakpoint plants its second breakpoint at this address.
  return_ = stack[0];
  return true;
}

// Handles the process's breakpoints in three stages: the first one arms the killer, one at the
// entry looks for the event, and one at the return in the calling thread ends the process. The
// result tells the debug loop whether the exception was ours or goes on to the program.
DWORD TCallKiller::OnBreakpoint(const DEBUG_EVENT& Event) {
  const auto address = reinterpret_cast<std::uintptr_t>(Event.u.Exception.ExceptionRecord.ExceptionAddress);
  if (!armed_) {
    // The loader's breakpoint: every library the program imports is in place. The function's
    // address is ours too (Wine maps its libraries at the same place in every process), which
    // the bytes there must show.
    armed_ = true;
    const bool value = event_.Kind == TCallEvent::ValueSet || event_.Kind == TCallEvent::ValueDeleted;
    const char* const names[] = {"RegSetValueExA", "RegDeleteValueA", "CreateFileA", "MoveFileExW"};
    // The names stand in the order of TKind, because Kind is the index: FileMoved is 3 and picks
    // MoveFileExW. A new kind needs its name at the same position.
    const char* name = names[event_.Kind];
    HMODULE module = GetModuleHandleA(value ? "advapi32.dll" : "kernel32.dll");
    const auto function =
        reinterpret_cast<std::uintptr_t>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    std::uint8_t theirs[16] = {};
    SIZE_T done = 0;
    if (!function ||
        !ReadProcessMemory(process_, reinterpret_cast<void*>(function), theirs, sizeof theirs, &done) ||
        std::memcmp(theirs, reinterpret_cast<const void*>(function), sizeof theirs) != 0 ||
        !Plant(function, true)) {
      // entry_ stays 0 here, so no later breakpoint is taken for ours and the program runs on
      // without being ended.
      seen_ = "no breakpoint could be set";
      return DBG_CONTINUE;
    }
    entry_ = function;
    return DBG_CONTINUE;
  }
  // The thread counts as well as the address, since another thread can run through the same return
  // point while the call is still under way.
  if (return_ != 0 && address == return_ && Event.dwThreadId == caller_) {
    // The call has returned, and the program stands still here: the cut comes now.
    if (TerminateProcess(process_, 99)) killed_ = true;
    return DBG_CONTINUE;
  }
  const auto thread = threads_.find(Event.dwThreadId);
  // entry_ and return_ are 0 until they are known, so address 0 must not count as equal to them.
  // Breakpoints that are not ours are left to the program's own handlers.
  if (thread == threads_.end() || address == 0 || (address != entry_ && address != return_))
    return DBG_EXCEPTION_NOT_HANDLED;
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  if (!GetThreadContext(thread->second, &context)) return DBG_EXCEPTION_NOT_HANDLED;
  // The processor has already passed the one-byte int3, so Eip stands at address + 1 and would
  // otherwise resume inside the original instruction. This is also right when the breakpoint has
  // meanwhile been removed for another thread: the instruction is whole again and is simply run.
  context.Eip = static_cast<DWORD>(address);  // back to the instruction the breakpoint stood on
  // caller_ is 0 until the event is found, so only the first matching call is followed.
  if (address == entry_ && caller_ == 0 && Matches(context)) {
    // The call of the event: the function's breakpoint goes, and one waits where it returns.
    caller_ = Event.dwThreadId;
    Plant(entry_, false);
    Plant(return_, true);
  } else if (Planted(address)) {
    // Another call, or another thread at the return: over that one instruction without the
    // breakpoint, which is set again after it.
    Plant(address, false);
    context.EFlags |= kTrapFlag;
    // Remembered for each thread, so that the single-step exception that follows finds the
    // breakpoint to put back.
    stepping_[Event.dwThreadId] = address;
  }
  SetThreadContext(thread->second, &context);
  return DBG_CONTINUE;
}

// Takes one debug event and returns the status for continuing it. The handles gathered here serve
// the later memory and context calls.
DWORD TCallKiller::OnDebugEvent(const DEBUG_EVENT& Event) {
  switch (Event.dwDebugEventCode) {
    case CREATE_PROCESS_DEBUG_EVENT:
      process_ = Event.u.CreateProcessInfo.hProcess;
      threads_[Event.dwThreadId] = Event.u.CreateProcessInfo.hThread;
      // The system closes the process and thread handles itself when they exit; the file handle is
      // the debugger's to close, here and for each library loaded.
      if (Event.u.CreateProcessInfo.hFile) CloseHandle(Event.u.CreateProcessInfo.hFile);
      return DBG_CONTINUE;
    case CREATE_THREAD_DEBUG_EVENT:
      threads_[Event.dwThreadId] = Event.u.CreateThread.hThread;
      return DBG_CONTINUE;
    case EXIT_THREAD_DEBUG_EVENT:
      threads_.erase(Event.dwThreadId);
      return DBG_CONTINUE;
    case LOAD_DLL_DEBUG_EVENT:
      if (Event.u.LoadDll.hFile) CloseHandle(Event.u.LoadDll.hFile);
      return DBG_CONTINUE;
    case EXCEPTION_DEBUG_EVENT: {
      const DWORD code = Event.u.Exception.ExceptionRecord.ExceptionCode;
      if (code == EXCEPTION_BREAKPOINT || code == kWow64Breakpoint) return OnBreakpoint(Event);
      const auto step = stepping_.find(Event.dwThreadId);
      // Only a step that we asked for is swallowed; a single-step exception in a thread without an
      // entry in stepping_ goes to the program.
      if (code == EXCEPTION_SINGLE_STEP && step != stepping_.end()) {
        const std::uintptr_t again = step->second;
        stepping_.erase(step);
        // The entry breakpoint comes back only while the event is still awaited, since a match in
        // another thread may have retired it during the step. The return breakpoint comes back
        // until the process has been ended.
        if ((again == entry_ && caller_ == 0) || (again == return_ && !killed_)) Plant(again, true);
        const auto thread = threads_.find(Event.dwThreadId);
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        if (thread != threads_.end() && GetThreadContext(thread->second, &context)) {
          context.EFlags &= ~kTrapFlag;
          SetThreadContext(thread->second, &context);
        }
        return DBG_CONTINUE;
      }
      return DBG_EXCEPTION_NOT_HANDLED;
    }
    default:
      return DBG_CONTINUE;
  }
}

}  // namespace prefixstate
