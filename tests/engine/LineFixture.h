// A script command's line context over a small package in a scratch folder, with no engine
// component and no wizard frame: the command tests run a line's handler directly and see what
// it reports through the context (progress, status, failures, restart, result code, events).
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/commands/Commands.h"
#include "foundation/FileLib.h"
#include "foundation/WinLib.h"
#include "tests/support/TestFiles.h"
#include "tools/PackageBuilder.h"

namespace commandtest {

// The progress a line reports, as the frame would show it.
class TRecordedProgress final : public engine::TSetupProgress {
 public:
  void SetStatus(const std::string& Text) override { Status = Text; }
  void SetProgressMax(std::int64_t Max) override { this->Max = Max; }
  void StepProgress(std::int64_t Delta) override { Position = std::max<std::int64_t>(0, Position + Delta); }
  void CompleteProgress() override { Position = Max; }

  std::string Status;
  std::int64_t Position = 0;
  std::int64_t Max = 1 << 30;
};

// The package: each file's name and content, in package order.
struct PackageFile {
  std::string Name;
  std::string Content;
};

// Writes the files into Dir's folder "pkg" and the package of them (compressed when asked) as
// Dir's "Setup.bin"; gives the names and sizes to register, the first size changed by SizeDelta.
struct TestPackage {
  std::vector<std::string> Names;
  std::vector<std::int32_t> Sizes;
};
inline TestPackage WriteTestPackage(const testsupport::ScratchDir& dir, const std::vector<PackageFile>& files,
                                    bool compress, int sizeDelta) {
  CreateDirectoryA(dir.File("pkg").c_str(), nullptr);
  std::vector<tools::TPackageEntry> table;
  for (const auto& f : files) {
    testsupport::WriteText(dir.File("pkg\\" + f.Name), f.Content);
    table.push_back({f.Name, std::nullopt});
  }
  TestPackage out;
  for (const auto& [n, s] :
       tools::WritePackage(dir.File("pkg"), table, dir.File("Setup.bin"), compress).Files) {
    out.Names.push_back(n);
    out.Sizes.push_back(static_cast<std::int32_t>(s));
  }
  if (!out.Sizes.empty()) out.Sizes[0] += sizeDelta;
  return out;
}

class LineFixture {
 public:
  explicit LineFixture(const std::string& name) : dir(name) {}

  // Writes the package of Files (compressed when asked), registers them and starts the loader.
  // SizeDelta changes the registered size of the first file only in the table, not in the
  // package (a package of the wrong size). NativeFiles: the files that belong in the 64-bit
  // system folder.
  void Make(const std::vector<PackageFile>& files, bool compress = false, int sizeDelta = 0,
            const std::vector<std::string>& nativeFiles = {}) {
    const TestPackage written = WriteTestPackage(dir, files, compress, sizeDelta);
    Compressed = compress;
    package.RegisterComponent({}, written.Names, written.Sizes, nativeFiles);
    package.StartLoader("Setup.bin", foundation::AnsiToWide(dir.Path()));
  }

  // The context of a line of Command with its Action in the fixture's run.
  engine::TLineContext Context(int command = engine::scNone, engine::TCommandAction action = {},
                               std::string line = {}) {
    engine::TLineContext context(macros, package, progress);
    context.Command = command;
    context.CmdID = CmdID;
    context.Line = std::move(line);
    context.Action = std::move(action);
    context.Mode = Mode;
    context.Force = Force;
    context.Rollback = Rollback;
    context.Compressed = Compressed;
    context.SystemDir = SystemDir;
    context.TempDir = TempDir;
    context.Product = Product;
    context.Version = Version;
    context.LineKey = engine::JournalKeyPath(Product, Version, Mode);
    context.Events = {nullptr,     &OnAfterDelete, &OnAfterCopy, &OnBeforeCopy,
                      &OnAfterRun, &OnBeforeRun,   &OnGetStatus};
    context.ReportFailure = [this](int code, const std::string& text) {
      ResultCode = code;
      failures.push_back(std::to_string(code) + "-" + text);
    };
    context.ShowCode = [this](int code) { return std::exchange(ResultCode, code); };
    context.LogDetail = [this](int command, const std::string& text) {
      details.push_back(std::to_string(command) + ":" + text);
    };
    context.RestartNeeded = [this] { Reboot = true; };
    context.Ask = [this](const std::string& text, const std::string& caption) {
      questions.push_back(caption + "|" + text);
      return answer;
    };
    return context;
  }

  // Runs the command of one script line (no prefix, no condition) in the fixture's run; 0 when
  // no failure ended it, else the code it ended with. ResultCode is the code the line leaves.
  int Exec(const std::string& line) {
    engine::TScriptAction action = engine::InterpretScriptLine(line);
    if (!action.Runs(false)) return 0;
    engine::TLineContext context = Context(action.Parsed.Command, std::move(action.Action), line);
    ResultCode = engine::rcInProgress;
    const engine::TStepResult result = engine::RunCommand(context);
    if (result.Code != engine::rcInProgress) ResultCode = result.Code;
    if (!result.Ended) return 0;
    EXPECT_EQ(result.Message, line);
    return result.Code;
  }

  std::string Path(const std::string& name) const { return dir.File(name); }

  testsupport::ScratchDir dir;
  engine::TMacroTable macros;
  engine::TPackage package;
  TRecordedProgress progress;
  // The run the lines run in.
  int Mode = engine::smInstalling;
  bool Force = false;
  engine::TRollbackState Rollback = engine::rsNone;
  bool Compressed = false;
  int CmdID = 0;
  std::string Product = "Commands";
  std::string Version = "1.0.0.0";
  std::string SystemDir = foundation::GetSystemDir();
  std::string TempDir = foundation::GetWindowsDir() + "\\Temp\\";
  engine::TAfterDeleteEvent OnAfterDelete;
  engine::TAfterCopyEvent OnAfterCopy;
  engine::TBeforeCopyEvent OnBeforeCopy;
  engine::TAfterRunEvent OnAfterRun;
  engine::TBeforeRunEvent OnBeforeRun;
  engine::TGetStatusEvent OnGetStatus;
  // What the lines reported: failures ("code-line"), detail lines ("command:text"), the
  // overwrite questions ("caption|text") and the answer each gets, the restart, the code.
  std::vector<std::string> failures;
  std::vector<std::string> details;
  std::vector<std::string> questions;
  int answer = IDCANCEL;
  bool Reboot = false;
  int ResultCode = 0;
};

}  // namespace commandtest
