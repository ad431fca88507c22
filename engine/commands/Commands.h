// The script commands' handlers (TCommands, one file per family: CopyCommands.cpp,
// RegistryCommands.cpp, FolderCommands.cpp, ShortcutCommands.cpp, RunCommands.cpp,
// StatusCommands.cpp) and the operations they are built from that the engine uses too. Each
// works in the line's mode: uninstalling (mode 1) undoes what the other modes do.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "engine/RunOwnership.h"
#include "engine/commands/CommandTable.h"
#include "engine/commands/LineContext.h"

namespace engine {

class TCommands final : public TCommandHandlers {
 public:
  TStepResult Copy(TLineContext& Line) const override;
  TStepResult Run(TLineContext& Line) const override;
  TStepResult Registry(TLineContext& Line) const override;
  TStepResult Service(TLineContext& Line) const override;
  TStepResult Status(TLineContext& Line) const override;
  TStepResult Folder(TLineContext& Line) const override;
  TStepResult Shortcut(TLineContext& Line) const override;
};

// Runs the handler of the line's command (Line.Command); a command without one does nothing.
TStepResult RunCommand(TLineContext& Line);

// The system's shared-file counters (below HKEY_LOCAL_MACHINE): one value per shared file.
inline constexpr const char* kSharedDllsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// ---- Copy (CopyCommands.cpp) ----
// Writes Data to Dest through a new temporary file named after Temp (see WritePackageFile),
// with the copy status, the progress and the overwrite question. NativeSystemFolder: Dest lies
// in the 64-bit system folder. Notes: where the temporary file, the folders made and a move left
// to the restart are noted; unset, the line's notes.
bool WriteBufferToFile(const TLineContext& Line, std::span<const std::byte> Data, bool Compressed,
                       const std::string& Dest, const std::string& Temp, bool NativeSystemFolder = false,
                       TOwnershipNotes* Notes = nullptr);
// Positive to replace Dest by NewFile, negative to keep Dest, 0 to fail the copy: a newer
// installed version is replaced only when the user says so.
int ConfirmOverwrite(const TLineContext& Line, const std::string& NewFile, const std::string& Dest);
// The shared-file counter of Path; none when it is missing (or holds no count).
std::optional<int> SharedDllCount(const std::string& Path);
// Adds Delta to the shared-file counter of Path, Stored as SharedDllCount read it, and returns
// the new count; forced, installing sets it to 1 and uninstalling to 0. A file nobody counted
// is not uncounted (-1).
int UpdateSharedDllCount(const TLineContext& Line, const std::string& Path, std::optional<int> Stored,
                         int Delta);
// Deletes Path, or moves it aside into the temporary folder and deletes it at the restart;
// fires OnAfterDelete. NativeSystemFolder: Path lies in the 64-bit system folder.
bool RemoveFile(const TLineContext& Line, const std::string& Path, bool NativeSystemFolder = false);

// ---- Run (RunCommands.cpp) ----
enum class TProgramRun { NotStarted, Ended, OutlivedWait };
// Starts CmdLine (program path quoted when it has blanks; a program without a path is taken
// from the system folder); waits up to Seconds (below 1: until it ends) when Wait, showing
// rcRunWaiting meanwhile. Ended fires OnAfterRun with the exit code; OutlivedWait: the wait
// ended first, and the code shown stays rcRunWaiting.
TProgramRun RunProgram(const TLineContext& Line, const std::string& CmdLine, bool Wait, int Seconds,
                       WORD ShowWindow);

// ---- Registry (RegistryCommands.cpp) ----
// Takes the registry root name off Path; false (Root 0) when Path begins with none.
bool SplitRegRoot(std::string& Path, HKEY& Root);

}  // namespace engine
#endif
