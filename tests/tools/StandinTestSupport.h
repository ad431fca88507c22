// Small pieces shared by the tests that run the build's stand-in suite under Wine.
#pragma once
#include <windows.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

namespace standintest {

// Path with forward slashes (as the build names its folders) turned into backslashes.
inline std::string WindowsPath(std::string Path) {
  for (char& c : Path)
    if (c == '/') c = '\\';
  return Path;
}

// The file Name in the Folder the build made the stand-ins in, as a Windows path.
inline std::string StandinPath(std::string_view Folder, std::string_view Name) {
  return WindowsPath(std::string(Folder) + "\\" + std::string(Name));
}

inline std::string ReadWholeFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool HklmKeyExists(const std::string& Path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, Path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

inline bool PathExists(const std::string& Path) {
  return GetFileAttributesA(Path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// True when a top-level window of Class exists and is shown (it is found before it is shown).
inline bool WindowShown(std::string_view Class) {
  const HWND window = FindWindowA(std::string(Class).c_str(), nullptr);
  return window && IsWindowVisible(window);
}

// Waits up to 30 s for Condition to hold (a key appears, a window is shown); its last answer.
template <class Condition>
bool WaitUntil(Condition condition) {
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       std::chrono::steady_clock::now() < until;) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

}  // namespace standintest
