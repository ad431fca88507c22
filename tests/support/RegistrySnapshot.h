// Test support: the whole of a registry tree as text, in both views, and the difference between
// two such snapshots, so that a test proves what changed and that nothing else did.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace testsupport {

using RegistrySnapshot = std::map<std::string, std::string>;

inline void SnapKey(HKEY root, const std::string& path, REGSAM view, const std::string& label,
                    RegistrySnapshot& out) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return;
  out["key " + label] = "";
  std::vector<char> name(16384);
  std::vector<BYTE> data(65536);
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = static_cast<DWORD>(name.size()), dataSize = static_cast<DWORD>(data.size()), type = 0;
    if (RegEnumValueA(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS) break;
    out["value " + label + "," + std::string(name.data(), nameSize)] =
        std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data.data()), dataSize);
  }
  std::vector<std::string> subkeys;
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = static_cast<DWORD>(name.size());
    if (RegEnumKeyExA(key, i, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.emplace_back(name.data(), nameSize);
  }
  RegCloseKey(key);
  for (const std::string& sub : subkeys)
    SnapKey(root, path.empty() ? sub : path + "\\" + sub, view, label + "\\" + sub, out);
}

// The views a 32-bit process can ask for: both under WOW64, else the one there is.
inline std::vector<REGSAM> RegistryViews() {
  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  if (!wow64) return {KEY_WOW64_32KEY};
  return {KEY_WOW64_32KEY, KEY_WOW64_64KEY};
}

inline std::string ViewTag(REGSAM view) { return view == KEY_WOW64_32KEY ? "[32]" : "[64]"; }

// The whole of HKEY_CURRENT_USER in every view.
inline RegistrySnapshot SnapUserHive() {
  RegistrySnapshot out;
  for (REGSAM view : RegistryViews()) SnapKey(HKEY_CURRENT_USER, "", view, ViewTag(view) + "HKCU", out);
  return out;
}

// The whole of HKEY_LOCAL_MACHINE\SOFTWARE in every view (some seconds under Wine).
inline RegistrySnapshot SnapMachineSoftware() {
  RegistrySnapshot out;
  for (REGSAM view : RegistryViews())
    SnapKey(HKEY_LOCAL_MACHINE, "SOFTWARE", view, ViewTag(view) + "HKLM\\SOFTWARE", out);
  return out;
}

// "+ entry", "- entry" and "~ entry" lines for what was added, removed and changed.
inline std::vector<std::string> Diff(const RegistrySnapshot& before, const RegistrySnapshot& after) {
  std::vector<std::string> changes;
  for (const auto& [k, v] : after) {
    auto it = before.find(k);
    if (it == before.end())
      changes.push_back("+ " + k + (v.empty() ? "" : " = " + v));
    else if (it->second != v)
      changes.push_back("~ " + k + " = " + v);
  }
  for (const auto& [k, v] : before)
    if (!after.count(k)) changes.push_back("- " + k);
  return changes;
}

// The text a REG_DWORD value has in a snapshot.
inline std::string DwordText(DWORD value) {
  return std::to_string(REG_DWORD) + ":" + std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace testsupport
