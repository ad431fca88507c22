// Kills a running install for real and starts it again: the second run resumes at the line
// that was running when the process died.
#include <gtest/gtest.h>

#include "engine/Journal.h"
#include "engine/ScriptText.h"
#include "tests/support/SetupTestSupport.h"

namespace {

// Finds the probe beside the running test program: the module's own path is cut at its last
// backslash and the probe's file name put in its place, so both programs must be built into one
// folder.
std::string ProbePath() {
  char path[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path);
  return dir.substr(0, dir.rfind('\\')) + "\\engine_resume_probe.exe";
}

using testsupport::ReadText;

// The program path goes in quotes so that a space in it does not split the command line. The
// caller owns both handles in the result and must close them; after a failed start they are null,
// which the callers assert on.
PROCESS_INFORMATION StartProbe(const std::string& args) {
  std::string commandLine;
  commandLine.append(1, '"').append(ProbePath()).append("\" ").append(args);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    ADD_FAILURE() << "cannot start " << commandLine << ": " << GetLastError();
  return process;
}

TEST(ResumeAfterKill, SecondRunResumesAtTheLineThatWasRunning) {
  testsupport::ScratchDir dir("kill");
  const std::string product = "KillResume";
  const std::string progress = dir.File("progress.txt"), ready = dir.File("ready.txt");
  const std::string key = engine::JournalKeyPath(product, "1.0.0.0", engine::smInstalling);

  PROCESS_INFORMATION first = StartProbe(product + " \"" + progress + "\" 6 \"" + ready + "\"");
  ASSERT_NE(first.hProcess, nullptr);
  // Polls for at most 200 sleeps of 50 ms, about ten seconds.
  for (int waited = 0; ReadText(ready).empty() && waited < 200; ++waited) Sleep(50);
  ASSERT_EQ(ReadText(ready), "blocked") << "the probe never reached line 6";
  ASSERT_TRUE(TerminateProcess(first.hProcess, 99));
  // Termination completes asynchronously; the wait keeps the dying process from overlapping with
  // the journal checks and the second run.
  WaitForSingleObject(first.hProcess, 10000);
  CloseHandle(first.hThread);
  CloseHandle(first.hProcess);

  // Lines 0..5 were recorded; the line that was running when the process died was not.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(engine::journal::Read(key, engine::JournalValueName(i)).has_value(), i < 6) << i;

  // No line has the number -1, so this run goes to its end.
  PROCESS_INFORMATION second = StartProbe(product + " \"" + progress + "\" -1 \"" + ready + "\"");
  ASSERT_NE(second.hProcess, nullptr);
  ASSERT_EQ(WaitForSingleObject(second.hProcess, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD exitCode = 0;
  GetExitCodeProcess(second.hProcess, &exitCode);
  CloseHandle(second.hThread);
  CloseHandle(second.hProcess);
  EXPECT_EQ(exitCode, 0u);

  // The 6 stands twice: the first run wrote it before it was killed, and the second ran that line
  // again.
  EXPECT_EQ(ReadText(progress), "0\n1\n2\n3\n4\n5\n6\n6\n7\n8\n9\n");
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(engine::journal::Read(key, engine::JournalValueName(i)), "STS:step" + std::to_string(i)) << i;
  engine::journal::DeleteProductJournals(product);
}

}  // namespace
