// The copy commands: CPY copies a package file and removes it when uninstalling; DLL does the
// same for a shared file, counted in the system's shared-file counters. With the file writer,
// the overwrite question, the counters and the file remover they are built from.
#include <windows.h>

#include <optional>

#include "engine/EngineTexts.h"
#include "engine/Journal.h"
#include "engine/PackageWriter.h"
#include "engine/commands/Commands.h"
#include "foundation/FileLib.h"
#include "foundation/RegLib.h"
#include "foundation/StrLib.h"
#include "foundation/WinLib.h"
#include "resources/TextIds.h"

namespace engine {

namespace {

// Counts an installed shared file once per line, also when the line runs again after an
// interruption between its count and its journal value.
void CountInstalledDll(const TLineContext& Line, const std::string& Dest) {
  Line.Notes().NoteKeys("HKEY_LOCAL_MACHINE", kSharedDllsKey);
  const std::optional<int> stored = SharedDllCount(Dest);
  if (Line.Force) {
    UpdateSharedDllCount(Line, Dest, stored, +1);  // sets the count to 1: the same however often it runs
    return;
  }
  // The count and the line's journal value are two registry writes, and a run may end between
  // them. A note of the count before the change, kept in the journal beside the line, tells the
  // line that runs again after such an interruption that it has counted already.
  const TJournal journal(journal::RegistryStore(), Line.JournalKey(smInstalling));
  const int current = stored.value_or(0);
  if (const std::optional<int> before = journal.CountNote(Line.CmdID); before && current == *before + 1)
    return;
  journal.NoteCount(Line.CmdID, current);
  UpdateSharedDllCount(Line, Dest, stored, +1);
}

// Takes one from the count of a shared file being removed and gives the count left; in an
// uninstallation once per line, also when the line runs again after an interruption between
// its count and its journal value.
int UncountRemovedDll(const TLineContext& Line, const std::string& Dest) {
  // An uninstallation cut between the count and the line's journal value runs the line again:
  // taking one again would delete another product's share, or (the count gone at zero) keep
  // the file for good. A note of the count before the change, as when counting, tells the line
  // it has counted already. Forced counts are the same however often they run, and a rollback
  // of an installation records nothing of the kind.
  const std::string key = Line.JournalKey(smUninstalling);
  const std::optional<int> stored = SharedDllCount(Dest);
  if (Line.Force || Line.Mode != smUninstalling || Line.LineKey != key)
    return UpdateSharedDllCount(Line, Dest, stored, -1);
  const TJournal journal(journal::RegistryStore(), key);
  const int current = stored.value_or(0);  // 0 also when gone
  const std::optional<int> before = journal.CountNote(Line.CmdID);
  if (before && *before > 0 && current == *before - 1) return current;
  journal.NoteCount(Line.CmdID, current);
  return UpdateSharedDllCount(Line, Dest, stored, -1);
}

void UninstallCopy(const TLineContext& Line, int File, const std::string& Dest, bool Native) {
  const bool remove = !Line.As<TCopyAction>().Shared || UncountRemovedDll(Line, Dest) == 0;
  // A copy of the run that still waited for the restart, and was taken back, never replaced Dest.
  if (remove && !Line.NeverReplacedDest(Dest)) {
    Line.Progress().SetStatus(LoadEngineText(IDS_DELETING_FILE) + Dest + "...");
    Line.Detail(Dest);
    RemoveFile(Line, Dest, Native);
  }
  if (File < 0) return;
  const std::int64_t size = Line.Package().Table().Size(static_cast<std::size_t>(File));
  Line.Progress().StepProgress(Line.Rollback != rsNone ? -size : size);
}

TStepResult InstallCopy(const TLineContext& Line, int File, const std::string& Dest, const std::string& Temp,
                        bool Native) {
  std::string dest = Dest;
  bool canExec = true;
  Fire(Line.Events.OnBeforeCopy, Line.Events.Sender, Line.CmdID, dest, canExec);
  if (!canExec || File < 0) return {};
  const TPackageTable& table = Line.Package().Table();
  const auto index = static_cast<std::size_t>(File);
  const auto end =
      static_cast<std::uint32_t>(table.Offset(index)) + static_cast<std::uint32_t>(table.Size(index));
  if (!Line.Package().WaitForData(end)) {
    // Without its bytes the file cannot be installed: the run fails and can roll back.
    if (Line.Mode == smInstalling || Line.Mode == smUpgrading || Line.Mode == smRepairing)
      return Line.Fail(rcCopyFailed);
    return {};
  }
  Line.Detail(dest);
  if (!WriteBufferToFile(Line, Line.Package().FileData(File), Line.Compressed, dest, Temp, Native))
    return Line.Fail(rcCopyFailed);
  Fire(Line.Events.OnAfterCopy, Line.Events.Sender, Line.CmdID, dest);
  // Counted only once the file is in place, as the line's last step.
  if (Line.As<TCopyAction>().Shared && Line.Mode == smInstalling) CountInstalledDll(Line, dest);
  return {};
}

}  // namespace

TStepResult TCommands::Copy(TLineContext& Line) const {
  const TCopyAction& items = Line.As<TCopyAction>();
  const std::string source = Line.Expand(items.Source);
  const int file = Line.Package().Table().IndexOfFile(source);
  TStepResult result;
  if (file < 0) {
    result = Line.Fail(rcCopyFailed);
    if (result.Ended) return result;
  }
  const std::string temp = Line.TempDir + foundation::FileNamePart(source);
  const std::string dest = Line.Expand(items.Dest);
  // The package table knows the files that belong in the 64-bit system folder.
  const bool native = file >= 0 && Line.Package().Table().NativeSystemFile(static_cast<std::size_t>(file));
  if (Line.Mode == smUninstalling) {
    UninstallCopy(Line, file, dest, native);
    return result;
  }
  TStepResult copied = InstallCopy(Line, file, dest, temp, native);
  return copied.Code != rcInProgress ? copied : result;
}

bool WriteBufferToFile(const TLineContext& Line, std::span<const std::byte> Data, bool Compressed,
                       const std::string& Dest, const std::string& Temp, bool NativeSystemFolder,
                       TOwnershipNotes* Notes) {
  TWriteFileHooks hooks;
  hooks.NativeSystemFolder = NativeSystemFolder;
  hooks.Notes = Notes ? Notes : &Line.Notes();
  hooks.ShowCopying = [&Line](const std::string& dest) {
    Line.Progress().SetStatus(LoadEngineText(IDS_COPYING_FILE) + dest + "...");
  };
  hooks.Progress = [&Line](std::uint32_t bytes) { Line.Progress().StepProgress(bytes); };
  hooks.ConfirmOverwrite = [&Line](const std::string& newFile, const std::string& dest) {
    return ConfirmOverwrite(Line, newFile, dest);
  };
  bool delayed = false;
  const bool ok = WritePackageFile(Data, Compressed, Dest, Temp, hooks, delayed);
  if (delayed) Line.NeedRestart();
  return ok;
}

int ConfirmOverwrite(const TLineContext& Line, const std::string& NewFile, const std::string& Dest) {
  const std::string installed = foundation::GetFileVersionStr(Dest);
  // A missing or version-less destination is always replaced.
  if (installed.empty() || CompareVersions(foundation::GetFileVersionStr(NewFile), installed) >= 0) return 1;
  // Asked in silent mode as well: only the user may keep a newer file.
  const std::string text = Dest + "\r\n" + LoadEngineText(IDS_OVERWRITE_NEWER);
  const int answer = Line.Ask ? Line.Ask(text, Line.Product) : IDCANCEL;
  if (answer == IDYES) return 1;
  if (answer == IDNO) return -1;
  return 0;
}

std::optional<int> SharedDllCount(const std::string& Path) {
  return foundation::FindRegInteger(HKEY_LOCAL_MACHINE, kSharedDllsKey, Path);
}

int UpdateSharedDllCount(const TLineContext& Line, const std::string& Path, std::optional<int> Stored,
                         int Delta) {
  // Removing a file nobody counted would give -1: keep the file and write nothing.
  if (!Stored && Delta < 0 && !Line.Force) return -1;
  int count = Stored.value_or(0) + Delta;
  if (Line.Force && Line.Mode == smInstalling) count = 1;
  if (Line.Force && Line.Mode == smUninstalling) count = 0;
  if (count != 0)
    foundation::WriteRegInteger(HKEY_LOCAL_MACHINE, kSharedDllsKey, Path, count);
  else
    foundation::DeleteRegValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, Path);
  return count;
}

bool RemoveFile(const TLineContext& Line, const std::string& Path, bool NativeSystemFolder) {
  std::optional<foundation::Wow64FsRedirectionOff> native;
  if (NativeSystemFolder) native.emplace();
  // A file that is not there needs nothing (a line may repeat the destination of another).
  if (!foundation::DeleteFileNow(Path) && GetFileAttributesA(Path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // In use: move it aside into the temporary folder (on the same drive only) and delete it
    // there. The line notes the file moved aside and whatever it leaves to the restart.
    TRunNotes& notes = Line.Notes();
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[8];
    wsprintfA(stamp, "%02u%02u", now.wMinute, now.wSecond);
    std::string moved = Line.TempDir + foundation::FileNamePart(Path) + stamp;
    bool movedAtRestart = false;
    if (!Path.empty() && moved[0] == Path[0]) {
      bool delayed = false;
      notes.NoteTemporary(moved);
      notes.MoveFileOrDelay(moved, Path, delayed);
      if (delayed) Line.NeedRestart();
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
      if (delayed) Line.NeedRestart();
      if (!delayed && moved != Path) notes.DropTemporary(moved);
    }
  }
  native.reset();  // the handler runs with the redirection as usual
  Fire(Line.Events.OnAfterDelete, Line.Events.Sender, Line.CmdID, Path, false);
  return true;
}

}  // namespace engine
