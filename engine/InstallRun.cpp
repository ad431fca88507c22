// The install run of TSetup: the free-space check, the script run, the installed copies of the
// program and the package data file, the result, the restart question and the uninstall entry.
// It reports through TSetupProgress; the wizard's part of the completion is SetupWizardFrame.cpp.
#include "engine/InstallRun.h"

#include <windows.h>

#include <vector>

#include "classlib/Forms.h"
#include "engine/EngineTexts.h"
#include "engine/Journal.h"
#include "engine/SetupWizard.h"
#include "engine/commands/Commands.h"
#include "foundation/Exception.h"
#include "foundation/FileLib.h"
#include "foundation/Handle.h"
#include "foundation/RegLib.h"
#include "foundation/StrLib.h"
#include "foundation/WinLib.h"
#include "resources/TextIds.h"

namespace engine {

namespace {

constexpr char kUninstallRoot[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kCopiedLine[] = "CPY:SETUP.EXE";

BOOL WINAPI SystemDiskFreeSpace(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                                LPDWORD freeClusters, LPDWORD totalClusters) {
  return GetDiskFreeSpaceA(root, sectorsPerCluster, bytesPerSector, freeClusters, totalClusters);
}

int SystemMessageBox(const std::string& text, const std::string& caption, UINT flags) {
  return classlib::ShowMessageBox(text, caption, flags);
}

// Minutes and seconds of the local time, two digits each: the temporary copy's name prefix.
std::string TwoDigitTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[8];
  wsprintfA(text, "%02u%02u", now.wMinute, now.wSecond);
  return text;
}

// Reads the whole of an open file into a zero-filled block of its size.
bool ReadWhole(HANDLE file, std::vector<std::byte>& block) {
  std::size_t done = 0;
  while (done < block.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(block.size() - done, 1 << 20)), got = 0;
    if (!ReadFile(file, block.data() + done, chunk, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

// True when Program is the program that the uninstall entry under EntryKey starts ("\"path\" /u"):
// the copy the installation made of itself.
bool StartedByUninstallEntry(const std::string& Program, const std::string& EntryKey) {
  const std::string command = foundation::ReadRegString(HKEY_LOCAL_MACHINE, EntryKey, "UninstallString", "");
  if (command.size() < 2 || command.front() != '"') return false;
  const std::size_t end = command.find('"', 1);
  return end != std::string::npos && lstrcmpiA(command.substr(1, end - 1).c_str(), Program.c_str()) == 0;
}

}  // namespace

InstallRunCalls SystemInstallRunCalls() { return {SystemDiskFreeSpace, SystemMessageBox}; }

InstallRunCalls& InstallRunApi() {
  static InstallRunCalls calls = SystemInstallRunCalls();
  return calls;
}

std::uint64_t GetFileSizeByName(const std::string& Path) {
  return foundation::GetFolderSize(foundation::FolderPart(Path), foundation::FileNamePart(Path), false,
                                   ~FILE_ATTRIBUTE_DIRECTORY);
}

bool EnoughDiskSpace(const std::string& Drive, std::uint32_t Total) {
  DWORD sectors = 0, bytes = 0, freeClusters = 0, totalClusters = 0;
  if (!InstallRunApi().GetDiskFreeSpaceA(Drive.c_str(), &sectors, &bytes, &freeClusters, &totalClusters))
    return false;
  const std::uint64_t cluster = static_cast<std::uint64_t>(sectors) * bytes;
  if (cluster == 0) return false;
  return Total / cluster <= freeClusters;
}

std::string TInstallRun::GetUninstallKeyName() const {
  const TSetup& setup = setup_;
  std::string name = setup.Provider() + " " + setup.Settings.ProductName + " " + setup.ProductVersion();
  if (!setup.nameSuffix_.empty()) name += " " + setup.nameSuffix_;
  return name;
}

void TInstallRun::WriteUninstallEntry() {
  TSetup& setup = setup_;
  const std::string program =
      setup.GetInstallDir() + "\\" + foundation::FileNamePart(setup.environment_.ProgramPath);
  const std::string key = kUninstallRoot + GetUninstallKeyName();
  switch (setup.SetupMode()) {
    case smInstalling:
    case smUpgrading:
    case smRepairing:
      if (!setup.Settings.AllowUnInstall) return;
      if (setup.SetupMode() == smUpgrading) {
        // The older version's entry, under the name older setups used and under the full name
        // this engine writes.
        const std::string& name = setup.Settings.ProductName;
        const std::string& older = setup.InstalledVersion();
        const std::string& suffix = setup.nameSuffix_;
        foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, kUninstallRoot + name + " " + older);
        foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, kUninstallRoot + setup.Provider() + " " + name + " " +
                                                         older + (suffix.empty() ? "" : " " + suffix));
      }
      foundation::WriteRegString(HKEY_LOCAL_MACHINE, key, "DisplayIcon", program + ",0");
      foundation::WriteRegString(HKEY_LOCAL_MACHINE, key, "DisplayName", GetUninstallKeyName());
      foundation::WriteRegString(HKEY_LOCAL_MACHINE, key, "UninstallString", "\"" + program + "\" /u");
      if (setup.Settings.ModifyEnabled)
        foundation::WriteRegString(HKEY_LOCAL_MACHINE, key, "ModifyPath", "\"" + program + "\" /m");
      break;
    case smUninstalling:
      foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, key);
      break;
    default:
      break;
  }
}

void RemoveFolders(const std::string& Path, int Depth) {
  if (Depth == 0) return;
  std::string folder = Path;
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  if (folder.find('\\') == std::string::npos) return;
  foundation::DeleteFileOrFolder(folder);
  RemoveFolders(foundation::FolderPart(folder), Depth - 1);
}

bool TInstallRun::Run() {
  const int mode = setup_.SetupMode();
  const bool forward = mode == smInstalling || mode == smUpgrading || mode == smRepairing;
  if (!(forward ? InstallForward() : RemoveInstalled())) return false;
  setup_.progress_->CompleteProgress();
  setup_.SetResultCode(rcSuccess);
  return true;
}

bool TInstallRun::InstallForward() {
  TSetup& setup = setup_;
  const std::uint32_t total = setup.Package().Total();
  const std::string drive = setup.GetInstallDir().substr(0, 3);
  setup.SetResultCode(rcDiskFull);
  if (!EnoughDiskSpace(drive, total)) throw foundation::Exception(LoadEngineText(IDS_DISK_FULL));
  setup.SetResultCode(rcProgramCopyFailed);
  // Opened by its wide path: the folder it runs from may be named outside the ANSI code page.
  foundation::UniqueHandle file(CreateFileW(setup.environment_.ProgramPathW.c_str(), GENERIC_READ,
                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                            nullptr));
  if (!file) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return false;
  std::vector<std::byte> block(static_cast<std::size_t>(size.QuadPart));
  setup.progress_->SetProgressMax(static_cast<std::int64_t>(total + block.size()));
  if (!setup.RunScript() || setup.RollbackState() != rsNone) return false;
  if (TJournal(journal::RegistryStore(), setup.SetupLogPath()).ProgramCopied()) return true;
  bool copied = false;
  try {
    copied = CopyInstalledFiles(file.get(), block);
  } catch (const foundation::EAbort&) {
    copied = false;  // the end of the step that reported the failed copy
  }
  // A failed copy is a failing step: rolled back like a failing line when asked, and it leaves
  // nothing of its own behind.
  if (!copied && setup.Settings.AutoRoolback) {
    setup.run_.RollbackAll(setup.ScriptLines());
    TRunNotes notes = setup.LineNotes(std::string(kProgramCopiesLine));
    setup.lines_.Undo(notes);
  }
  return copied;
}

bool TInstallRun::CopyInstalledFiles(HANDLE program, std::vector<std::byte>& block) {
  TSetup& setup = setup_;
  const std::string dir = setup.GetInstallDir() + "\\";
  const std::string name = foundation::FileNamePart(setup.environment_.ProgramPath);
  const std::string& dataFile = setup.DataFile();
  // The copies are noted as the journal value that records them; what an earlier attempt left
  // is taken back first.
  TRunNotes notes = setup.LineNotes(std::string(kProgramCopiesLine));
  bool restartNeeded = false;
  notes.TakeBack(restartNeeded);
  if (restartNeeded) setup.SetReboot(true);
  setup.SetResultCode(rcProgramCopyFailed);
  if (!ReadWhole(program, block)) return false;
  if (!WriteBufferToFile(setup.Script().LineContext(), block, false, dir + name,
                         setup.TempDir() + TwoDigitTime() + name, false, &notes))
    return false;
  if (!setup.package_.WaitForData(setup.Package().Total()) ||
      !WriteBufferToFile(setup.Script().LineContext(), setup.package_.Data(), false, dir + dataFile,
                         setup.TempDir() + dataFile, false, &notes)) {
    setup.Script().RaiseError(rcCopyFailed, dataFile);  // logs, fires OnError and ends the step unless forced
    return false;
  }
  TJournal(journal::RegistryStore(), setup.SetupLogPath()).MarkProgramCopied(kCopiedLine);
  return true;
}

bool TInstallRun::RemoveInstalled() {
  TSetup& setup = setup_;
  const std::string& program = setup.environment_.ProgramPath;
  setup.progress_->SetProgressMax(setup.Package().Total() +
                                  static_cast<std::uint32_t>(GetFileSizeByName(program)));
  if (!setup.RunScript() || setup.RollbackState() != rsNone) return false;
  // The install folder of a removal is the running program's folder. Only when the running
  // program is the installed copy there are the files beside it the installation's copies: any
  // other copy (a distribution folder's, run to finish a removal whose installed copy is gone
  // already) keeps itself, its package data file and its folders.
  const std::string dir = setup.GetInstallDir() + "\\";
  const std::string copy = dir + foundation::FileNamePart(program);
  if (lstrcmpiA(copy.c_str(), program.c_str()) == 0 &&
      StartedByUninstallEntry(program, kUninstallRoot + GetUninstallKeyName())) {
    RemoveFile(setup.Script().LineContext(), dir + setup.DataFile());
    RemoveProgramCopy(copy);
    RemoveFolders(foundation::FolderPart(program), 2);
  }
  // Folders that the copies of the install made, once empty.
  setup.LineNotes(std::string(kProgramCopiesLine)).RemoveCreated();
  return true;
}

void TInstallRun::RemoveProgramCopy(const std::string& Path) {
  // The copy is the running program when the uninstall entry started it. It is not moved aside:
  // it stays where the entry finds it until the restart deletes it, so an uninstall cut from
  // here on can be run again from it. What an earlier attempt left to the restart goes first.
  TRunNotes notes = setup_.LineNotes(std::string(kProgramCopiesLine));
  bool restartNeeded = false;
  notes.TakeBack(restartNeeded);
  if (!foundation::DeleteFileNow(Path)) {
    notes.DeleteAtRestart(Path);
    setup_.SetReboot(true);
  }
  if (setup_.Events.OnAfterDelete) setup_.Events.OnAfterDelete(&setup_, setup_.CmdID(), Path, false);
}

void TInstallRun::End() {
  setup_.progress_->SetStatus("");
  if (setup_.RollbackState() != rsNone) {
    setup_.SetResultCode(rcNotRun);
    setup_.SetMode(setup_.SetupMode() == smInstalling ? smUninstalling : smInstalling);
  }
}

bool TInstallRun::AskForRestart() {
  // A silent run never restarts Windows and shows no question of its own.
  if (setup_.Switches().Silent) return false;
  const bool reboot = setup_.Reboot();
  const std::string& caption = setup_.Settings.ProductName;
  switch (setup_.Settings.RebootOption) {
    case roDependForce:
      if (!reboot) return false;
      [[fallthrough]];
    case roForce:
      InstallRunApi().MessageBoxA(LoadEngineText(IDS_RESTART_NEEDED), caption, MB_OK);
      return true;
    case roDependOption:
      if (!reboot) return false;
      [[fallthrough]];
    case roOption:
      return InstallRunApi().MessageBoxA(
                 LoadEngineText(IDS_RESTART_NEEDED) + "\r\n" + LoadEngineText(IDS_RESTART_NOW_QUESTION),
                 caption, MB_YESNO) == IDYES;
  }
  return false;
}

}  // namespace engine
