// Shared pieces of the tests that run the installer component: a TSetup environment under the
// test's control, a record of the boxes the component would show, the journal's values and the
// script log's lines.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "engine/ScriptText.h"
#include "engine/SetupWizard.h"
#include "engine/wizard/SetupForm.h"
#include "foundation/FileLib.h"
#include "foundation/WinLib.h"
#include "tests/support/RegistrySnapshot.h"
#include "tests/support/TestFiles.h"

namespace setuptest {

struct ShownMessage {
  engine::TSetupMessageKind kind;
  std::string text;
  std::string caption;
};

// An environment with fixed folders; ProgramDir and WindowsDir point at the given folders.
inline engine::TSetupEnvironment MakeEnvironment(std::vector<std::string> args, std::vector<ShownMessage>* shown,
                                                 const std::string& programDir = "C:\\Setup",
                                                 const std::string& windowsDir = "C:\\windows") {
  engine::TSetupEnvironment env;
  env.Args = std::move(args);
  env.ProgramFilesDir = "C:\\Program Files";
  env.SystemDir = "C:\\windows\\system32";
  env.WindowsDir = windowsDir;
  env.ProgramDir = programDir;
  env.ProgramDirW = foundation::AnsiToWide(programDir);
  // The test program itself: the install run copies and removes the running program.
  env.ProgramPath = foundation::ProgramPath();
  env.ProgramPathW = foundation::ProgramPathW();
  env.Version = foundation::wvWinXPP;
  env.ShowMessage = [shown](HWND, engine::TSetupMessageKind kind, const std::string& text, const std::string& caption) {
    if (shown) shown->push_back({kind, text, caption});
  };
  env.SpecialFolder = [](int csidl) { return "C:\\Shell\\" + std::to_string(csidl); };
  return env;
}

// Shows Form at the size of the product's wizard, 619 by 413, filled by a TSetup that runs in the
// test environment of Args with its program in Dir, beside an empty "Setup.bin".
inline engine::TSetup& HostSetup(classlib::TForm& form, std::vector<std::string> args, std::vector<ShownMessage>* shown,
                                 const testsupport::ScratchDir& dir) {
  dir.Touch("Setup.bin");
  form.SetClientSize(619, 413);
  form.Show();
  auto& setup = classlib::CreateOwned<engine::TSetup>(
      form, MakeEnvironment(std::move(args), shown, dir.Path(), foundation::GetWindowsDir()));
  setup.SetParent(&form);
  setup.SetAlign(classlib::TAlign::alClient);
  return setup;
}

// Drops the quit request that ending a wizard posts, so that the next test starts clean.
inline void DrainQuit() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message != WM_QUIT) DispatchMessageA(&msg);
  }
}

// Every journal value of Product, of every version and mode, as "value key,name" entries of a
// registry snapshot in the process's own view.
inline std::vector<std::string> JournalValuesOf(const std::string& product) {
  testsupport::RegistrySnapshot snapshot;
  testsupport::SnapKey(HKEY_LOCAL_MACHINE, std::string(engine::kJournalRoot) + "\\" + product, 0, product, snapshot);
  std::vector<std::string> values;
  for (const auto& [entry, data] : snapshot)
    if (entry.rfind("value ", 0) == 0) values.push_back(entry + "=" + data);
  return values;
}

// The text of a log file line after its "yyyy/mm/dd hh:nn:ss " time stamp.
inline std::vector<std::string> LogTexts(const std::string& path) {
  std::vector<std::string> lines;
  const std::string content = testsupport::ReadText(path);
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find("\r\n", start);
    if (end == std::string::npos) end = content.size();
    const std::string line = content.substr(start, end - start);
    lines.push_back(line.size() >= 20 ? line.substr(20) : line);
    start = end + 2;
  }
  return lines;
}

}  // namespace setuptest
