// What the install run asks of the system, replaceable by tests: the free disk space and the
// restart question.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace engine {

struct InstallRunCalls {
  BOOL(WINAPI* GetDiskFreeSpaceA)(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                                  LPDWORD freeClusters, LPDWORD totalClusters);
  int (*MessageBoxA)(const std::string& text, const std::string& caption, UINT flags);
};
// The table in use; tests assign their own entries and restore it afterwards.
InstallRunCalls& InstallRunApi();
InstallRunCalls SystemInstallRunCalls();

// The size of the file Path (0 when there is none).
std::uint64_t GetFileSizeByName(const std::string& Path);
// The drive (for example "C:\") has room for Total bytes in whole clusters (rounded down).
bool EnoughDiskSpace(const std::string& Drive, std::uint32_t Total);

}  // namespace engine
