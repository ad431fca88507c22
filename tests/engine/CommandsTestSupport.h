// A TSetup over a small package in a scratch folder, for the tests of lines run by the engine
// (the run notes, the commands wired to the engine), with the helpers the command tests share.
#pragma once
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LineFixture.h"
#include "classlib/ComCtrls.h"
#include "engine/SetupWizard.h"
#include "tests/support/SetupTestSupport.h"
#include "tests/support/TestFiles.h"

namespace commandtest {

using testsupport::Exists;
using testsupport::ReadText;
using testsupport::UnixToDos;
using testsupport::WriteText;

// The raw value Name of Root\Key and its type; false when there is none.
inline bool ReadValue(HKEY root, const std::string& key, const std::string& name, DWORD& type, std::string& data) {
  HKEY k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  char buffer[2048] = {};
  DWORD size = sizeof(buffer) - 2;
  bool ok = RegQueryValueExA(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
  RegCloseKey(k);
  if (ok) data.assign(buffer, size);
  return ok;
}

// A REG_DWORD of Root\Key, or Missing when the value is not there.
inline long long ReadDword(HKEY root, const std::string& key, const std::string& name, long long missing = -999) {
  DWORD type = 0;
  std::string data;
  if (!ReadValue(root, key, name, type, data) || type != REG_DWORD || data.size() != 4) return missing;
  DWORD value;
  memcpy(&value, data.data(), 4);
  return value;
}

// The restart: Wine's "wineboot -r" carries out the operations scheduled for it.
inline bool Restart() {
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  std::string cmd = "\"" + std::string(system) + "\\wineboot.exe\" -r";
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  bool ended = WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ended;
}

class CommandFixture {
 public:
  explicit CommandFixture(const std::string& name) : dir(name) {}

  // Makes the engine with Args, writes the package of Files (compressed when asked), registers
  // Files and Lines, and starts the loader. SizeDelta changes the registered size of the first
  // file only in the table, not in the package (a package of the wrong size).
  void Make(const std::vector<PackageFile>& files, const std::vector<std::string>& lines,
            std::vector<std::string> args = {}, bool compress = false, int sizeDelta = 0) {
    const TestPackage written = WriteTestPackage(dir, files, compress, sizeDelta);
    engine::TSetupEnvironment env = setuptest::MakeEnvironment(std::move(args), nullptr, dir.Path());
    env.AskYesNoCancel = [this](const std::string& text, const std::string& caption) {
      questions.push_back(caption + "|" + text);
      return answer;
    };
    setup = std::make_unique<engine::TSetup>(nullptr, std::move(env), macros);
    setup->Settings.Compressed = compress;
    setup->Frame().pgb->SetMax(1 << 30);
    setup->SetDataFile("Setup.bin");
    setup->RegisterComponent(lines, written.Names, written.Sizes);
    setup->StartLoader();
  }

  // Runs one script line; 0 when it did not end with a failure, else the code it ended with,
  // which is the ResultCode then.
  int Exec(const std::string& line) {
    const engine::TStepResult result = setup->Script().ExecuteCommand(line);
    if (!result.Ended) return 0;
    EXPECT_EQ(setup->ResultCode(), result.Code);
    EXPECT_EQ(result.Message, line);
    return result.Code;
  }

  std::string Path(const std::string& name) const { return dir.File(name); }

  testsupport::ScratchDir dir;
  // The overwrite questions asked ("caption|text") and the answer each gets.
  std::vector<std::string> questions;
  int answer = IDCANCEL;
  engine::TMacroTable macros;
  std::unique_ptr<engine::TSetup> setup;
};

}  // namespace commandtest
