// The main function of the Win32 test programs: GoogleTest's own, and before the process ends a
// wait until every thread of it has finished starting.
//
// Wine (8.0, 32-bit) cannot end a process while one of its threads is still in its first call
// to the Wine server: the signal that ends that thread finds no thread environment set up yet,
// faults, and the whole process dies by SIGSEGV (exit status 139) although every test passed.
// GoogleTest starts such a thread late: the first time the main thread uses one of its
// thread-local values (the first skipped or failed check), it starts a thread that watches the
// main thread's end. When that happens shortly before the end, the watcher may still be
// starting. A thread that has been suspended and has handed over its context has finished
// starting, so each other thread is suspended, asked for its context and resumed before main
// returns.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

namespace {

void WaitUntilEveryThreadHasStarted() {
  const DWORD process = GetCurrentProcessId(), self = GetCurrentThreadId();
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self) continue;
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID);
    if (!thread) continue;
    if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
      CONTEXT context{};
      context.ContextFlags = CONTEXT_CONTROL;
      // Returns once the thread has stopped where it can hand over its context.
      GetThreadContext(thread, &context);
      ResumeThread(thread);
    }
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  WaitUntilEveryThreadHasStarted();
  return result;
}
