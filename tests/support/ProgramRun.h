// Runs a program as its own process, as a user or a script would start it, with a bound on its
// run time, and lets the test look at it while it runs: its message boxes, its windows.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace programrun {

struct TRunResult {
  bool Started = false;
  bool Ended = false;  // ended by itself within the bound
  DWORD ExitCode = 0;
  std::vector<std::string> Boxes;  // the texts of the message boxes it showed, in order
};

// A message box of the running program: its window and its texts (caption first, then every
// child's text, each followed by "|").
struct TDialog {
  HWND Window = nullptr;
  std::string Text;
};

// Visible dialog boxes (class "#32770") of process Pid.
std::vector<TDialog> DialogsOf(DWORD Pid);

// Presses the button with the command Id (IDOK, IDYES, IDNO, ...) of Dialog.
void Answer(const TDialog& Dialog, int Id);

// What to do with a message box; the default notes it and answers OK, No or closes it.
using TDialogHandler = std::function<void(const TDialog& Dialog)>;
void DefaultAnswer(const TDialog& Dialog);

struct TRunOptions {
  std::vector<std::pair<std::string, std::string>> Env;  // variables set for the program only
  DWORD BoundMs = 120000;
  std::string Folder;                                    // its current folder; empty: ours
  std::function<void(const PROCESS_INFORMATION&)> Step;  // called about every 50 ms
  TDialogHandler OnDialog = DefaultAnswer;
  // When set, the program runs under this thread as its debugger (only the program itself, not
  // the programs it starts): each of its debug events is handed here, and the answer is how the
  // program goes on (DBG_CONTINUE, DBG_EXCEPTION_NOT_HANDLED).
  std::function<DWORD(const DEBUG_EVENT&)> OnDebugEvent;
};

// Starts CommandLine and waits for its end, at most BoundMs; a program that outlives the bound
// is ended and reported as not ended. Every message box is noted once and handed to OnDialog.
TRunResult Run(const std::string& CommandLine, const TRunOptions& Options = {});

// The top-level visible windows of process Pid whose class is ClassName (any class when empty).
std::vector<HWND> WindowsOf(DWORD Pid, const std::string& ClassName = {});

// The first visible child window of Top (at any depth) whose text is Text, of the class
// ClassName when one is given ("Button" for push and radio buttons); nullptr when none.
HWND FindChildByText(HWND Top, const std::string& Text, const std::string& ClassName = {});

// Asks the test runner for a picture of the screen named Name and waits until it is taken: the
// runner (tests/engine/wizard-screens.sh) names its folder in WIZARD_SHOTS and takes a picture for
// each request file Name.req there, answering with Name.done. Without a runner it does nothing.
void Screenshot(const std::string& Name);

}  // namespace programrun
