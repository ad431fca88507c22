// The install run of TSetup (TInstallRun): the free-space check, the script run, the installed
// copies of the program and its package data file, the result, the restart question and the
// uninstall entry; and what it asks of the system, replaceable by tests: the free disk space and
// the restart question.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class TSetup;

// The install run of one engine, in the engine's mode. It reports through the engine's progress
// (TSetupProgress) and its result code; the wizard's part of the completion is the engine's.
class TInstallRun {
 public:
  explicit TInstallRun(TSetup& Setup) : setup_(Setup) {}

  // The run in the mode's direction: installing, upgrading and repairing run the script and then
  // copy the program and its package data file into the install folder; uninstalling runs the
  // script and then removes those copies. True with ResultCode rcSuccess when it succeeded.
  bool Run();
  // The part of the completion that needs no wizard control: the status line cleared and, after
  // a rollback, ResultCode rcNotRun and the mode turned to its opposite.
  void End();
  // The restart question by the reboot option (none in a silent run); true: restart now.
  bool AskForRestart();
  // Writes the Add/Remove Programs entry (installing, upgrading, repairing) or removes it
  // (uninstalling).
  void WriteUninstallEntry();
  // Provider, product name, version and the name suffix, separated by blanks.
  std::string GetUninstallKeyName() const;

 private:
  bool InstallForward();
  bool CopyInstalledFiles(HANDLE Program, std::vector<std::byte>& Block);
  bool RemoveInstalled();
  // Deletes the installed copy of the program, or leaves its deletion to the restart.
  void RemoveProgramCopy(const std::string& Path);

  TSetup& setup_;
};

// Removes Path and then its parents, Depth folders in all, each only when empty (or at the next
// restart); stops at a drive.
void RemoveFolders(const std::string& Path, int Depth);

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
