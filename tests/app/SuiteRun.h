// The real setup program against the stand-in suite in a private Wine prefix: its distribution
// folder as a user downloads it, runs of it, the restart, and what an installation should leave:
// the files where the install scripts put them, the shortcuts, the product key and the counts.
#pragma once
#include <windows.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/PrefixState.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ShellLinkRead.h"

namespace suiterun {

using shelllink::ReadShellLink;
using shelllink::TShellLink;

inline constexpr char kProductKey[] = "SOFTWARE\\Ysel\\Senkora KX5100";
inline constexpr char kUninstallRoot[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr char kSharedDlls[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
inline constexpr char kLongName[] = "Ysel Palvenor fingerprint solution";
inline constexpr char kShortName[] = "Senkora KX5100";
// The stand-in suite programs append their command lines here.
inline constexpr char kRunLog[] = "C:\\SuiteStandinRuns.log";

// The Windows of the prefix the test runs in (SETUP_WINE_PREFIX): what the scripts' version
// conditions select.
struct TSystem {
  bool Is64 = false;     // a 64-bit Windows (the default prefix: Vista 64-bit class)
  bool IsVista = false;  // Vista class, 32- or 64-bit
};
TSystem PrefixSystem();

// Folders as this 32-bit process (and the setup program) names them.
std::string ProgramFilesDir();
std::string SystemDir();
std::string InstallDir(const std::string& ProductName = kLongName);
// The product's folder of the Start menu's programs, for all users.
std::string StartMenuFolder(const std::string& ProductName = kLongName);

enum class TCustomRes { Signed, Missing, Damaged };

// Copies the build's distribution folder (SETUP_DIST) into Folder: setup.exe, Setup.bin,
// "CustomRes.dll" as asked, and "doc". Returns the path of the copied setup.exe.
std::string PrepareSource(const std::string& Folder, TCustomRes CustomRes = TCustomRes::Signed);

// "Program" Args, started from Program's folder.
programrun::TRunResult RunSetup(const std::string& Program, const std::string& Args,
                                programrun::TRunOptions Options = {});

// Adds to Options' step a note of the class of every visible top-level window of the program
// other than a message box (class "#32770"; the run's boxes are noted by the run itself).
void NoteWindows(programrun::TRunOptions& Options, std::set<std::string>& Classes);

// The restart, as Wine makes it: the operations left for the next restart are carried out, and
// the RunOnce programs run.
void Restart();

// The lines of the stand-in programs' run log, each "<program name>\t<command line>".
std::vector<std::string> RunLog();

// The uninstall entries as Wine's own uninstaller lists them, one "key|||display name" a line.
std::vector<std::string> UninstallerList();

// A file's bytes; empty when it cannot be read. With NativeSystem, read with WOW64's
// redirection off (the 64-bit system folder).
std::string ReadFileBytes(const std::string& Path, bool NativeSystem = false);
bool FileExists(const std::string& Path, bool NativeSystem = false);

// Where the install scripts put a package file.
struct TPlacedFile {
  std::string Destination;    // as this process names it
  std::string PackageFile;    // the file of the package that lands there
  bool NativeSystem = false;  // in the 64-bit system folder
};
// Every file the scripts of the ten components place on System, with InstallDir as the install
// folder: 42 destinations on each kind of system (49 files in the package: six are alternatives
// for other systems, and no line installs "AFPUni.sys").
std::vector<TPlacedFile> ExpectedFiles(const TSystem& System, const std::string& InstallDir);

// The package file's stand-in as the build made it (SUITE_STANDINS).
std::string StandinBytes(const std::string& PackageFile);

// The whole prefix, and the differences between two captures without what changes by itself.
prefixstate::TState Capture();
prefixstate::TState Differences(const prefixstate::TState& Before, const prefixstate::TState& After,
                                const prefixstate::TAllowList& Expected);
// The whole prefix, with each shortcut as the shell reads it back (its bytes hold the times of
// its target, which differ from run to run).
prefixstate::TState CaptureState();
// What differs from run to run whatever the run: the stand-in programs log every start, and a
// cut run may have started a program once more; and Wine now and then writes the system
// environment's processor anew as that of the 32-bit programs it starts (the suite never writes
// there).
const prefixstate::TAllowList& RunToRun();

}  // namespace suiterun
