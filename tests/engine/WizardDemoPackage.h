// The test product of the wizard demo: its names, script and package files, shared by the demo
// program and the tests that run it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace wizarddemo {

inline constexpr char kProductName[] = "Demo Suite";
inline constexpr char kProvider[] = "Tessa";
inline constexpr char kVersion[] = "1.0.0.0";
inline constexpr char kProductKey[] = "SOFTWARE\\Tessa\\Demo Suite";
// A line that always fails: a registry root that does not exist.
inline constexpr char kFailingLine[] = "REG:HKEY_NOWHERE\\Demo,Value,1,x";

struct PackageFile {
  const char* name;
  std::int32_t size;
};

inline std::vector<PackageFile> Files() { return {{"readme.txt", 1000}, {"tool.dat", 5000}}; }

inline std::vector<std::string> ScriptLines() {
  return {"STS:Preparing Demo Suite",
          "DIR:{InstallDir}\\data",
          "CPY:readme.txt {InstallDir}\\readme.txt",
          "CPY:tool.dat {InstallDir}\\data\\tool.dat",
          "REG:HKEY_LOCAL_MACHINE\\SOFTWARE\\Tessa\\Demo Suite,Version,1,1.0.0.0",
          "REG:HKEY_LOCAL_MACHINE\\SOFTWARE\\Tessa\\Demo Suite,RootDir,1,{InstallDir}",
          "STS:Demo Suite is in place"};
}

// The byte at Offset of the package data file (file after file, in registration order).
inline char PackageByte(std::size_t offset) { return static_cast<char>('A' + offset % 23); }

}  // namespace wizarddemo
