// The script commands of TSetup: copy (CPY, DLL), run (RUN, XRN), registry (REG, XRK and the
// second XRN entry), service (SVC), folder (DIR) and shortcut (SCT), and the operations they are
// built from. Uninstalling (mode 1) undoes what the other modes do.
#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "foundation/StringList.h"
#include "engine/EngineTexts.h"
#include "engine/Journal.h"
#include "engine/SetupWizard.h"
#include "engine/ShellLink.h"
#include "foundation/FileLib.h"
#include "foundation/Handle.h"
#include "foundation/RegLib.h"
#include "foundation/StrLib.h"
#include "foundation/WinLib.h"
#include "resources/TextIds.h"

namespace engine {

namespace {

constexpr const char* kSharedDlls = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The predefined root keys, at $80000000 plus their position.
constexpr std::array<const char*, 7> kRegRoots{"HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE",
                                               "HKEY_USERS",            "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                               "HKEY_DYN_DATA"};

int IntOr(const std::string& text, int fallback) {
  int value;
  return TryStrToInt(text, value) ? value : fallback;
}

struct ServiceHandleCloser {
  void operator()(SC_HANDLE h) const noexcept { CloseServiceHandle(h); }
};
using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, ServiceHandleCloser>;

}  // namespace

// ---- Copy ----

void TSetup::CopyHandler(int Command, std::string& Args, const std::string& Line) {
  const TCopyItems items = CopyLineItems(Args);
  const std::string source = ExpandMacros(items.Source);
  const int file = IndexOfFile(source);
  if (file < 0) RaiseError(rcCopyFailed, Line);  // returns only when forced
  const std::string temp = tempDir_ + foundation::FileNamePart(source);
  const std::string dest = ExpandMacros(items.Dest);
  const bool native = IsNativeSystemFile && IsNativeSystemFile(source);
  if (setupMode_ == smUninstalling)
    UninstallCopy(Command, file, dest, native);
  else
    InstallCopy(Command, file, dest, temp, Line, native);
}

void TSetup::UninstallCopy(int Command, int File, const std::string& Dest, bool Native) {
  const bool remove = Command == scCPY || UncountRemovedDll(Dest) == 0;
  // A copy of the run that still waited for the restart, and was taken back, never replaced Dest.
  if (remove && !NeverReplaced(Dest)) {
    progress_->SetStatus(LoadEngineText(IDS_DELETING_FILE) + Dest + "...");
    LogDetail(Command, Dest);
    RemoveFile(Dest, Native);
  }
  if (File < 0) return;
  const std::int64_t size = Package().Size(static_cast<std::size_t>(File));
  progress_->StepProgress(RollbackState() != rsNone ? -size : size);
}

void TSetup::InstallCopy(int Command, int File, const std::string& Dest, const std::string& Temp,
                         const std::string& Line, bool Native) {
  std::string dest = Dest;
  bool canExec = true;
  if (OnBeforeCopy) OnBeforeCopy(this, CmdID(), dest, canExec);
  if (!canExec || File < 0) return;
  const auto index = static_cast<std::size_t>(File);
  const auto end = static_cast<std::uint32_t>(Package().Offset(index)) + static_cast<std::uint32_t>(Package().Size(index));
  if (!WaitForData(end)) {
    // Without its bytes the file cannot be installed: the run fails and can roll back.
    if (setupMode_ == smInstalling || setupMode_ == smUpgrading || setupMode_ == smRepairing) RaiseError(rcCopyFailed, Line);
    return;
  }
  LogDetail(Command, dest);
  if (!WriteBufferToFile(PackageFileData(File), compressed_, dest, Temp, Native)) {
    RaiseError(rcCopyFailed, Line);
    return;
  }
  if (OnAfterCopy) OnAfterCopy(this, CmdID(), dest);
  // Counted only once the file is in place, as the line's last step.
  if (Command == scDLL && setupMode_ == smInstalling) CountInstalledDll(dest);
}

void TSetup::CountInstalledDll(const std::string& Dest) {
  LineNotes().NoteKeys(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", kSharedDlls);
  if (force_) {
    UpdateSharedDllCount(Dest, +1);  // sets the count to 1: the same however often it runs
    return;
  }
  // The count and the line's journal value are two registry writes, and a run may end between
  // them. A note of the count before the change, kept in the journal beside the line, tells the
  // line that runs again after such an interruption that it has counted already.
  const std::string key = JournalKeyOf(smInstalling);
  const std::string note = JournalValueName(CmdID()) + "-count";
  const int current = foundation::ReadRegInteger(HKEY_LOCAL_MACHINE, kSharedDlls, Dest, 0);
  int before = 0;
  if (auto noted = journal::Read(key, note); noted && TryStrToInt(*noted, before) && current == before + 1) return;
  journal::Write(key, note, std::to_string(current));
  UpdateSharedDllCount(Dest, +1);
}

int TSetup::UncountRemovedDll(const std::string& Dest) {
  // An uninstallation cut between the count and the line's journal value runs the line again:
  // taking one again would delete another product's share, or (the count gone at zero) keep
  // the file for good. A note of the count before the change, as when counting, tells the line
  // it has counted already. Forced counts are the same however often they run, and a rollback
  // of an installation records nothing of the kind.
  const std::string key = JournalKeyOf(smUninstalling);
  if (force_ || setupMode_ != smUninstalling || LineJournalKey() != key) return UpdateSharedDllCount(Dest, -1);
  const std::string note = JournalValueName(CmdID()) + "-count";
  const int current = foundation::ReadRegInteger(HKEY_LOCAL_MACHINE, kSharedDlls, Dest, 0);  // 0 also when gone
  int before = 0;
  const auto noted = journal::Read(key, note);
  if (noted && TryStrToInt(*noted, before) && before > 0 && current == before - 1) return current;
  journal::Write(key, note, std::to_string(current));
  return UpdateSharedDllCount(Dest, -1);
}

int TSetup::UpdateSharedDllCount(const std::string& Path, int Delta) {
  // Two defaults tell a missing counter from a stored one.
  const int stored = foundation::ReadRegInteger(HKEY_LOCAL_MACHINE, kSharedDlls, Path, 0);
  const bool missing = stored == 0 && foundation::ReadRegInteger(HKEY_LOCAL_MACHINE, kSharedDlls, Path, 1) == 1;
  // Removing a file nobody counted would give -1: keep the file and write nothing.
  if (missing && Delta < 0 && !force_) return -1;
  int count = stored + Delta;
  if (force_ && setupMode_ == smInstalling) count = 1;
  if (force_ && setupMode_ == smUninstalling) count = 0;
  if (count != 0)
    foundation::WriteRegInteger(HKEY_LOCAL_MACHINE, kSharedDlls, Path, count);
  else
    foundation::DeleteRegValue(HKEY_LOCAL_MACHINE, kSharedDlls, Path);
  return count;
}

bool TSetup::RemoveFile(const std::string& Path, bool NativeSystemFolder) {
  std::optional<foundation::Wow64FsRedirectionOff> native;
  if (NativeSystemFolder) native.emplace();
  // A file that is not there needs nothing (a line may repeat the destination of another).
  if (!foundation::DeleteFileNow(Path) && GetFileAttributesA(Path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // In use: move it aside into the temporary folder (on the same drive only) and delete it
    // there. The line notes the file moved aside and whatever it leaves to the restart.
    TRunNotes notes = LineNotes();
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[8];
    wsprintfA(stamp, "%02u%02u", now.wMinute, now.wSecond);
    std::string moved = tempDir_ + foundation::FileNamePart(Path) + stamp;
    bool movedAtRestart = false;
    if (!Path.empty() && moved[0] == Path[0]) {
      bool delayed = false;
      notes.NoteTemporary(moved);
      notes.MoveFileOrDelay(moved, Path, delayed);
      if (delayed) SetReboot(true);
      movedAtRestart = delayed;
    } else {
      moved = Path;
    }
    if (movedAtRestart) {
      // The file reaches its moved name only at the restart: delete it there right after.
      notes.DeleteAtRestart(moved);
    } else {
      bool delayed = false;
      notes.DeleteFileOrFolderEx(moved, delayed);
      if (delayed) SetReboot(true);
      if (!delayed && moved != Path) notes.DropTemporary(moved);
    }
  }
  native.reset();  // the handler runs with the redirection as usual
  if (OnAfterDelete) OnAfterDelete(this, CmdID(), Path, false);
  return true;
}

// ---- Run ----

void TSetup::RunHandler(int Command, std::string& Args, const std::string& Line) {
  const std::string text = ExpandMacros(Args);
  const int show = IntOr(foundation::GetItem(3, text, ','), 0);
  const int seconds = IntOr(foundation::GetItem(2, text, ','), 10);
  std::string cmd = foundation::GetItem(1, text, ',');
  bool canExec = true;
  if (OnBeforeRun) OnBeforeRun(this, CmdID(), cmd, canExec);
  if (!canExec) return;
  LogDetail(Command, cmd);
  if (!RunProgram(cmd, seconds != 0, seconds, static_cast<WORD>(show))) RaiseError(rcRunFailed, Line);
}

bool TSetup::RunProgram(const std::string& CmdLine, bool Wait, int Seconds, WORD ShowWindow) {
  if (CmdLine.empty()) return true;
  std::string cmd = WithProgramInSystemFolder(CmdLine, environment_.SystemDir);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = ShowWindow;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr, nullptr, &startup,
                      &info))
    return false;
  foundation::UniqueHandle process(info.hProcess), thread(info.hThread);
  if (Wait) {
    const int before = ResultCode;
    ResultCode = rcRunWaiting;
    // Seconds above 0: a full second of waiting for each; otherwise until the program ends.
    for (int left = Seconds;;) {
      foundation::ProcessMessages();
      if (WaitForSingleObject(process.get(), 1000) != WAIT_TIMEOUT) break;
      if (left > 0 && --left == 0) return true;
    }
    ResultCode = before;
  }
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process.get(), &code);
  if (OnAfterRun) OnAfterRun(this, CmdID(), CmdLine, static_cast<int>(code));
  return true;
}

// ---- Registry ----

void TSetup::RegistryHandler(int Command, std::string& Args, const std::string& Line) {
  std::string text = ExpandMacros(Args);
  if (text.empty()) return;
  const std::string rootName = foundation::GetItem(1, text, '\\');
  HKEY root = nullptr;
  if (!SplitRegRoot(text, root)) {
    RaiseError(rcRegistryFailed, Line);
    return;
  }
  // Keys an installing line is about to create, so that undoing it removes them once empty.
  if (Command == scREG && setupMode_ != smUninstalling)
    LineNotes().NoteKeys(root, rootName, foundation::GetItem(1, text, ','));
  bool ok;
  if (Command == scREG)
    ok = ApplyRegEntry(root, text);
  else if (Command == scXRK)
    // A key that is gone already is deleted: undoing or repeating the line must not fail.
    ok = foundation::DeleteRegKey(root, text) || !foundation::OpenRegKey(root, text, false, true);
  else
    ok = foundation::DeleteRegValue(root, foundation::GetItem(1, text, ','), foundation::GetItem(2, text, ','));
  if (!ok) RaiseError(rcRegistryFailed, Line);
  LogDetail(Command, text);
}

bool TSetup::SplitRegRoot(std::string& Path, HKEY& Root) {
  const std::string first = foundation::GetItem(1, Path, '\\');
  for (std::size_t i = 0; i < kRegRoots.size(); ++i) {
    if (first != kRegRoots[i]) continue;
    Root = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u + i));
    Path = foundation::DeleteItem(1, Path, '\\');
    return true;
  }
  Root = nullptr;
  return false;
}

bool TSetup::ApplyRegEntry(HKEY Root, const std::string& Text) {
  const bool uninstalling = setupMode_ == smUninstalling;
  try {
    const TRegItems items = RegLineItems(Text);
    const std::string &key = items.Key, &name = items.Name, &type = items.Type, &value = items.Value;
    if (items.KeyOnly) {
      if (uninstalling) {
        foundation::DeleteRegKey(Root, key);
        return true;
      }
      return foundation::OpenRegKey(Root, key, true, false) != nullptr;
    }
    if (type.empty()) return false;
    // What the registry operation itself reports does not count.
    switch (type[0]) {
      case '1':
        uninstalling ? foundation::DeleteRegValue(Root, key, name) : foundation::WriteRegString(Root, key, name, value);
        return true;
      case '2': {
        if (uninstalling) {
          foundation::DeleteRegValue(Root, key, name);
          return true;
        }
        int number;
        if (!TryStrToInt(value, number)) return false;
        foundation::WriteRegInteger(Root, key, name, number);
        return true;
      }
      case '3':
        uninstalling ? foundation::RemoveRegMultiSzItem(Root, key, name, value)
                     : foundation::AddRegMultiSzItem(Root, key, name, value);
        return true;
      default:
        return false;
    }
  } catch (const std::exception&) {
    return false;  // a multi-string value that holds a string or an integer
  }
}

// ---- Service ----

void TSetup::ServiceHandler(int Command, std::string& Args, const std::string& Line) {
  LogDetail(Command, Args);
  if (!ApplyService(ExpandMacros(Args))) RaiseError(ResultCode, Line);
}

bool TSetup::ApplyService(const std::string& Text) {
  if (setupMode_ == smRepairing || Text.empty()) return true;
  ResultCode = rcNoServiceManager;
  ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) return false;
  auto item = [&](int i) { return foundation::GetItem(i, Text, ','); };
  const std::string name = item(1), display = item(2), program = item(6), group = item(7);
  ResultCode = rcServiceFailed;
  int type, start, errorControl, tag;
  if (!TryStrToInt(item(3), type) || !TryStrToInt(item(4), start) || !TryStrToInt(item(5), errorControl) ||
      !TryStrToInt(item(8), tag))
    return false;
  const bool installing = setupMode_ == smInstalling, uninstalling = setupMode_ == smUninstalling;
  // Another product still uses the program.
  if ((installing || uninstalling) && foundation::ReadRegInteger(HKEY_LOCAL_MACHINE, kSharedDlls, program, 0) > 1)
    return true;
  ServiceHandle service;
  if (installing) {
    DWORD tagId = static_cast<DWORD>(tag);
    service.reset(CreateServiceA(manager.get(), name.c_str(), display.c_str(), SERVICE_ALL_ACCESS,
                                 static_cast<DWORD>(type), static_cast<DWORD>(start),
                                 static_cast<DWORD>(errorControl), program.c_str(), group.c_str(), &tagId, nullptr,
                                 nullptr, nullptr));
  }
  if (!service) service.reset(OpenServiceA(manager.get(), name.c_str(), SERVICE_ALL_ACCESS));
  if (!service) return false;
  // Marked for deletion without being stopped first.
  if (uninstalling && !DeleteService(service.get())) return false;
  return true;
}

// ---- Folder ----

void TSetup::FolderHandler(int, std::string& Args, const std::string&) {
  const std::string flag = foundation::GetItem(2, Args, ',');
  const std::string folder = ExpandMacros(foundation::GetItem(1, Args, ','));
  TRunNotes notes = LineNotes();
  if (setupMode_ != smUninstalling) {
    notes.NoteFolders(folder);
    foundation::ForceDirectories(folder);  // a failure is not an error of the line
    return;
  }
  // Undone by a rollback, the line leaves what was there before the run: the folders it made go
  // with its notes once empty (ExecuteLine), the files in them with the lines that copied them.
  // Removing more would delete files of the user's, or leave the removal of a folder that stays,
  // or that goes at once, to a restart the rolled-back run would then ask for.
  if (RollbackState() == rsRunning) return;
  bool delayed = false;
  if (flag == "F") {
    foundation::TStringList files;
    foundation::FindFiles(folder, files, "*", true, FILE_ATTRIBUTE_ARCHIVE);
    for (std::size_t i = 0; i < files.Count(); ++i) {
      notes.DeleteFileOrFolderEx(files.Strings(i), delayed);
      if (delayed) SetReboot(true);
    }
  }
  notes.DeleteFileOrFolderEx(folder, delayed);
  if (delayed) SetReboot(true);
  if (OnAfterDelete) OnAfterDelete(this, CmdID(), folder, true);
}

// ---- Shortcut ----

void TSetup::ShortcutHandler(int Command, std::string& Args, const std::string& Line) {
  LogDetail(Command, Args);
  if (!ApplyShortcut(ExpandMacros(Args))) RaiseError(rcShortcutFailed, Line);
}

bool TSetup::ApplyShortcut(const std::string& Text) {
  auto item = [&](int i) { return foundation::GetItem(i, Text, ','); };
  if (setupMode_ == smUninstalling) return RemoveFile(ChangeFileExt(item(1) + "\\" + item(2), ".lnk"));
  TRunNotes notes = LineNotes();
  return !CreateShellLink(item(1), item(2), item(3), item(4), item(5), item(6), IntOr(item(7), 0), &notes).empty();
}

}  // namespace engine
