// The system work of a silent install and uninstall of the suite, as a flat list of operations
// with every macro expanded: what the setup program does to files, registry, shortcuts and
// programs, and nothing of how it decides. The floor program carries a plan out with plain
// system calls and the NSIS script is written from it, so both do what the suite's tables ask
// for on the system the plan was made on. No Windows calls: builds natively too.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/components/SuiteScripts.h"
#include "engine/ScriptText.h"
#include "foundation/WinVersion.h"

namespace bench {

// One operation. Paths are full Windows paths; registry roots are "HKCU" or "HKLM" and keys are
// as the 32-bit program's view names them.
enum class TOpKind {
  Write,         // package bytes [Offset, Offset + Size) to Path through a new temporary file
                 // named after Source in the temporary folder; Native: the 64-bit system folder
  WriteFile,     // the whole file Source to Path through a new temporary file
  CopyNew,       // Source copied to Path, only when Path does not exist
  CopyTree,      // every file and folder below Source copied into Path
  MakeDir,       // Path and its missing parents
  RegKey,        // the key Root\Key
  RegString,     // Name = Data (REG_SZ)
  RegDword,      // Name = Data (decimal, REG_DWORD)
  RegMultiAdd,   // Data added to the multi-string Name
  SharedAdd,     // the SharedDLLs count of Path up by one
  Link,          // a shortcut: Path is its folder, Name its name, Data its target, Args, Work
                 // (the working folder's source), Icon and IconIndex
  Run,           // Data as a command line, waited for up to Wait seconds (below 0: to its end,
                 // 0: not at all), its window shown as Show
  ShellRun,      // the program Path with the parameters Args started through the shell,
                 // hidden, waited for up to Wait seconds when Wait is not 0
  Delete,        // the file Path, or at the next restart when it cannot go now
  DeleteShared,  // the SharedDLLs count of Path down by one; at 0 the value and the file go
  RemoveDir,     // the folder Path, or at the next restart; with Files, its files first
  DeleteTree,    // the folder Path with everything in it
  RegDeleteKey,  // Root\Key with its subkeys
  RegDeleteValue,
  RegMultiRemove,
  RestartMarker,  // an empty file at Path, deleted by the next restart
  RemoveEmptyKey,  // Root\Key when it holds no value and no subkey
  RemoveEmptyDir,  // the folder Path when it is empty
};

struct TPlanOp {
  TOpKind Kind{};
  std::string Path;    // file or folder
  std::string Source;  // package file name, or source file or folder
  std::uint32_t Offset = 0;
  std::uint32_t Size = 0;
  bool Native = false;
  bool Files = false;
  std::string Root;
  std::string Key;
  std::string Name;
  std::string Data;
  std::string Args;
  std::string Work;
  std::string Icon;
  int IconIndex = 0;
  int Wait = 0;
  int Show = 0;
  // The script line the operation belongs to, for the breakdown; empty for the setup's own steps.
  std::string Line;
};

// What the plan depends on in the system it is made for.
struct TPlanFacts {
  std::function<std::string(std::string_view)> Expand;  // every macro of a text replaced
  foundation::TWin32Version Version = foundation::wvUnknown;
  bool Wow64 = false;             // a 32-bit program on 64-bit Windows
  std::string SystemDir;          // as the 32-bit program sees it
  std::string InstallDir;         // without a trailing backslash
  std::string ProgramDir;         // the folder of setup.exe, "Setup.bin", "CustomRes.dll", "doc"
  std::string SetupFileName;      // "setup.exe"
  std::string DataFile;           // "Setup.bin"
  std::string UninstallKey;       // below HKLM: SOFTWARE\...\Uninstall\<provider product version>
  std::string RestartMarker;      // the file a run that needs a restart leaves in the Windows folder
  // What exists before the install: a key ("HKCU", "HKLM" and the path as the 32-bit program's
  // view names it) and a folder. A line's undo removes the keys and folders the line made.
  std::function<bool(const std::string& Root, const std::string& Key)> KeyExisted;
  std::function<bool(const std::string& Folder)> FolderExisted;
};

// The plan of a silent install: every line of the ten units that runs on Facts.Version, with
// what the main form does at the status lines, the copies of the setup program and of the
// package into the install folder, the main form's work at the end, the uninstall entry and the
// restart marker (the suite always asks for a restart, which a silent run leaves for later).
std::vector<TPlanOp> InstallPlan(const TPlanFacts& Facts);

// The plan of a silent uninstall of what InstallPlan installed: the lines backward, undoing
// each and removing the keys and folders it made once they are empty, with the main form's
// clean-up, the removal of the installed copies and of the
// uninstall entry, and the restart marker.
std::vector<TPlanOp> UninstallPlan(const TPlanFacts& Facts);

// A plan as text, one operation per line, fields separated by tabs (no field holds a tab or a
// line break), and back; false when Text is not a plan.
std::string PlanToText(const std::vector<TPlanOp>& Plan);
bool PlanFromText(std::string_view Text, std::vector<TPlanOp>& Plan);

}  // namespace bench
