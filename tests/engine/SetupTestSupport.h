// Shared pieces of the installer-component tests: a TSetup environment under the test's
// control, scratch folders, and a record of the boxes the component would show.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "engine/ScriptText.h"
#include "engine/SetupWizard.h"
#include "engine/wizard/SetupForm.h"
#include "foundation/WinLib.h"

namespace setuptest {

struct ShownMessage {
  engine::TSetupMessageKind kind;
  std::string text;
  std::string caption;
};

// A scratch folder below the system's temporary folder, emptied and removed at the end.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name) {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "engine-test-" + name + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~ScratchDir() { RemoveTree(path_); }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }
  void Touch(const std::string& name) const {
    HANDLE h = CreateFileA(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }

 private:
  static void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        const std::string full = dir + "\\" + name;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
          RemoveTree(full);
        else
          DeleteFileA(full.c_str());
      } while (FindNextFileA(find, &data));
      FindClose(find);
    }
    RemoveDirectoryA(dir.c_str());
  }
  std::string path_;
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
  // The test program itself: the install run copies and removes the running program.
  env.ProgramPath = foundation::ProgramPath();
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
                                 const ScratchDir& dir) {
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

// Every value below Key of HKEY_LOCAL_MACHINE, at any depth, as "subkey\\name=data" (the
// subkey path relative to Key), sorted; empty when the key is missing.
inline void CollectValues(HKEY key, const std::string& prefix, std::vector<std::string>& out) {
  char name[1024];
  BYTE data[4096];
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = sizeof name, dataLength = sizeof data - 1, type = 0;
    if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS) break;
    std::string text(reinterpret_cast<const char*>(data), dataLength);
    if (!text.empty() && text.back() == '\0') text.pop_back();
    out.push_back(prefix + std::string(name, nameLength) + "=" + text);
  }
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = sizeof name;
    if (RegEnumKeyExA(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY child;
    if (RegOpenKeyExA(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
    CollectValues(child, prefix + std::string(name, nameLength) + "\\", out);
    RegCloseKey(child);
  }
}
inline std::vector<std::string> RegistryValuesBelow(const std::string& keyPath) {
  std::vector<std::string> values;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
  CollectValues(key, "", values);
  RegCloseKey(key);
  std::sort(values.begin(), values.end());
  return values;
}
// Every journal value of Product, of every version and mode.
inline std::vector<std::string> JournalValuesOf(const std::string& product) {
  return RegistryValuesBelow(std::string(engine::kJournalRoot) + "\\" + product);
}

// The text of a log file line after its "yyyy/mm/dd hh:nn:ss " time stamp.
inline std::vector<std::string> LogTexts(const std::string& path) {
  std::vector<std::string> lines;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return lines;
  std::string content;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(h, buffer, sizeof buffer, &read, nullptr) && read > 0) content.append(buffer, read);
  CloseHandle(h);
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
