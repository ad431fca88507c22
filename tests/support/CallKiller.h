// Ends a process right as one of its calls returns, as a power cut would at that instant: a
// registry value of a given name written (RegSetValueExA) or deleted (RegDeleteValueA), a file
// whose name matches a pattern made (CreateFileA) or moved (MoveFileExW). The program runs under the test as
// its debugger, with a breakpoint at the function's start and, once the call of the event is seen, at its
// return: the process stands still at each debug event, so it is ended before it runs one instruction past
// the call, however loaded the machine. (A watch from another process, as TEventKiller keeps, sees the event
// only after the program may have run on for several steps.)
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

namespace prefixstate {

struct TCallEvent {
  enum TKind { ValueSet, ValueDeleted, FileCreated, FileMoved };
  TKind Kind = ValueSet;
  std::string Name;     // ValueSet, ValueDeleted: the name of the value, in any letter case
  std::string Pattern;  // FileCreated, FileMoved: a pattern over the name part of the file ("*", "?")

  static TCallEvent Set(std::string Name);
  static TCallEvent Deleted(std::string Name);
  static TCallEvent Created(std::string Pattern);
  static TCallEvent Moved(std::string Pattern);
  std::string Describe() const;
};

class TCallKiller {
 public:
  explicit TCallKiller(TCallEvent Event);
  TCallKiller(const TCallKiller&) = delete;
  TCallKiller& operator=(const TCallKiller&) = delete;

  // The debugger's part: hands each debug event of the program here (programrun's
  // TRunOptions::OnDebugEvent) and gives how the program goes on.
  DWORD OnDebugEvent(const DEBUG_EVENT& Event);
  // True when the killer ended the process at the event.
  bool Killed() const { return killed_; }
  // What was seen at the event, or why the breakpoint could not be set.
  std::string Seen() const { return seen_; }

 private:
  DWORD OnBreakpoint(const DEBUG_EVENT& Event);
  bool Matches(const CONTEXT& Context);
  // Sets (On) or removes a breakpoint of ours; the program's byte there is kept meanwhile.
  bool Plant(std::uintptr_t Address, bool On);
  bool Planted(std::uintptr_t Address) const;

  TCallEvent event_;
  HANDLE process_ = nullptr;
  std::map<DWORD, HANDLE> threads_;
  std::map<std::uintptr_t, std::uint8_t> planted_;  // our breakpoints: address -> the program's byte
  std::uintptr_t entry_ = 0;                        // the function's start
  std::uintptr_t return_ = 0;                       // where the call of the event returns to
  DWORD caller_ = 0;                                // the thread of that call
  std::map<DWORD, std::uintptr_t> stepping_;        // threads stepping over a breakpoint's instruction
  bool armed_ = false;
  bool killed_ = false;
  std::string seen_;
};

}  // namespace prefixstate
