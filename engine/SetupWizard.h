// TSetup: the installer engine as one component, with the published surface of properties,
// events and operations. It hosts the wizard frame, holds the product's settings, reads the
// command-line switches and runs the registered install scripts through its parts: the package
// (Package.h), the script run (ScriptRun.h), the start-up checks (StartupChecks.h), the script
// language (ScriptEngine.h), the script commands (commands/, each line's handler run with the
// line's context), the install run (InstallRun.h), and the progress and look of the frame
// (SetupProgress.h, wizard/FrameSurface.h).
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "classlib/Control.h"
#include "classlib/Graphics.h"
#include "engine/InstallRun.h"
#include "engine/LineRun.h"
#include "engine/Package.h"
#include "engine/ResultCodes.h"
#include "engine/RunNotes.h"
#include "engine/ScriptEngine.h"
#include "engine/ScriptRun.h"
#include "engine/ScriptText.h"
#include "engine/SetupProgress.h"
#include "engine/SetupTypes.h"
#include "engine/StartupChecks.h"
#include "engine/commands/LineContext.h"
#include "engine/wizard/FrameSurface.h"
#include "foundation/WinVersion.h"

namespace classlib {
class TImage;
}

namespace engine {

class TSetupUI;
class TWizardHost;

// What the engine takes from the system once, at construction, and the one call that shows
// something. Tests pass their own.
struct TSetupEnvironment {
  std::vector<std::string> Args;   // command-line arguments, without the program name
  std::string ProgramFilesDir;     // without a trailing backslash
  std::string SystemDir;           // without a trailing backslash
  std::string WindowsDir;          // without a trailing backslash
  std::string ProgramPath;         // the running program's full path
  std::string ProgramDir;          // folder of the running program, without a trailing backslash
  // The same two in wide characters, as the file system names them: the program's own files
  // (itself, the package data file beside it) are opened by these, so that a folder named
  // outside the ANSI code page works.
  std::wstring ProgramPathW;
  std::wstring ProgramDirW;
  foundation::TWin32Version Version = foundation::wvUnknown;
  // Shows Text in a modal box owned by Owner (may be null); the real one calls MessageBox.
  std::function<void(HWND Owner, TSetupMessageKind Kind, const std::string& Text, const std::string& Caption)>
      ShowMessage;
  // Shell special folders by CSIDL (empty when unavailable).
  std::function<std::string(int Csidl)> SpecialFolder;
  // Asks a Yes/No/Cancel question; IDYES, IDNO or IDCANCEL. The real one calls MessageBox.
  std::function<int(const std::string& Text, const std::string& Caption)> AskYesNoCancel;
};

// The running system's environment.
TSetupEnvironment CurrentSetupEnvironment();

// The published properties of TSetup in declaration order, as a form resource stores them.
struct TSetupProperties {
  bool ModifyEnabled = true;
  TRebootOption RebootOption = roDependOption;
  bool AutoRoolback = false;
  foundation::TWinVersionSet AcceptOS;
  int ButtonWidth = 120;
  int ButtonHeight = 21;
  bool Compressed = false;
  std::string DataFile;
  std::string ProductName;
  std::string ProductDisplayName;
  std::string ProductFolder;
  std::string ProductVersion = "1.0.0.0";
  TSetupPageSet ViewPage{spWelcome, spLicense, spSelectFolder, spInstall, spFinish};
  TSetupPage ActivePage = spWelcome;
  bool EnableLeftLogo = false;
  bool ShowBanner = true;
  bool ShowFooter = true;
  bool AllowUnInstall = true;
  std::string Provider = "Tessarine";
  bool Reboot = false;
  std::string CompatableVersion;
  // Values of the frame's controls; a missing one is not in the resource and stays as it is.
  const classlib::TBitmap* WelcomeBitmap = nullptr;
  const classlib::TBitmap* FinishBitmap = nullptr;
  const classlib::TBitmap* BannerBitmap = nullptr;
  const classlib::TBitmap* FooterBitmap = nullptr;
  std::optional<classlib::TFont> ProductFont;
  std::optional<classlib::TColor> Color;
  std::optional<classlib::TFont> Font;
};

// The published properties of TSetup that are plain values, read and written as they stand; the
// ones whose setting changes more (the product's names and folder, the pages, the frame's look)
// are TSetup's functions.
struct TSetupSettings {
  bool ModifyEnabled = true;  // the uninstall entry offers a change ("/m")
  TRebootOption RebootOption = roDependOption;
  bool AutoRoolback = false;  // the stored property's name, misspelt
  foundation::TWinVersionSet AcceptOS;
  bool Compressed = false;  // the package files are compressed
  std::string ProductName;
  bool EnableLeftLogo = false;
  bool AllowUnInstall = true;
  std::string CompatableVersion;  // the stored property's name, misspelt
};

// The published events of TSetup; each is fired only when set, with the engine as its sender.
struct TSetupEvents {
  TAfterDeleteEvent OnAfterDelete;
  TAfterCopyEvent OnAfterCopy;
  TBeforeCopyEvent OnBeforeCopy;
  TAfterRunEvent OnAfterRun;
  TBeforeRunEvent OnBeforeRun;
  TBeforeExecuteEvent OnBeforeExecute;
  TGetStatusEvent OnGetStatus;
  TDoneEvent OnDone;
  TErrorEvent OnError;
  TGetVersionEvent OnGetVersion;
  TGetInstallDirEvent OnGetInstallDir;
  TBeforeCopySetupEvent OnBeforeCopySetup;
  TGetDescriptionEvent OnGetDescription;
  TBeforePageChangeEvent OnBeforePageChange;
  TGetImageEvent OnGetImage;
  TOnBtnClickEvent OnBtnClick;
  TAfterPageChangeEvent OnAfterPageChange;
};

// The engine is a control 520 by 400 pixels whose client area the wizard frame fills. Its parts
// own their state: the package (TPackage), the script run (TScriptRun), the start-up checks
// (TStartupChecks), the script language (TScriptEngine), the install run (TInstallRun), and the
// wizard frame, which shows the run's progress (TSetupProgress) and its page flow (TWizardFlow),
// with its look as the application sets it (TFrameSurface). The engine reaches the frame only in
// the files of this surface (SetupWizard*.cpp), through the frame's own operations, never its
// controls; the frame reaches the engine through TWizardHost (ConnectFrame).
class TSetup : public classlib::TWinControl {
 public:
  explicit TSetup(classlib::TComponent* Owner);
  TSetup(classlib::TComponent* Owner, TSetupEnvironment Environment, TMacroTable& Macros = ProcessMacroTable());
  ~TSetup() override;

  // Assigns stored property values in declaration order, then Loaded, as reading a form does.
  void ReadProperties(const TSetupProperties& Values);

  // --- Published properties ---
  TSetupSettings Settings;
  // The frame's look (FrameSurface.h).
  TFrameSurface& Surface() { return surface_; }
  // The journal key of the current product, version and mode.
  std::string SetupLogPath() const;
  const std::string& DataFile() const { return dataFile_; }
  // Keeps the file-name part: everything after the last "\" or ":".
  void SetDataFile(const std::string& Value);
  const std::string& ProductDisplayName() const { return productDisplayName_; }
  // Also the product label's caption (with the name suffix after a blank when there is one).
  void SetProductDisplayName(std::string Value);
  const std::string& ProductFolder() const { return productFolder_; }
  // Empty changes nothing; else also resets the frame's install folder to the default.
  void SetProductFolder(std::string Value);
  const std::string& ProductVersion() const { return productVersion_; }
  // Also sets the product label to ProductName, a blank and the version.
  void SetProductVersion(std::string Value);
  TSetupPageSet ViewPage() const { return viewPage_; }
  // Rebuilds the frame's page list from the sheets of the pages in Value, in sheet order.
  void SetViewPage(TSetupPageSet Value);
  TSetupPage ActivePage() const { return activePage_; }
  void SetActivePage(TSetupPage Value);
  const std::string& Provider() const { return provider_; }
  // Empty changes nothing; else also resets the frame's install folder to the default.
  void SetProvider(std::string Value);
  // The end of this product's journals when the wizard ends (EndProductJournals), their notes
  // checked against the lines of this program.
  void EndJournals();
  // The frame's restart flag.
  bool Reboot() const;
  void SetReboot(bool Value);

  // The published events, fired only when set.
  TSetupEvents Events;

  // --- Public state and accessors ---
  int SetupMode() const { return setupMode_; }
  // Index of the script line being executed; 0 until the first line runs.
  int CmdID() const { return run_.CurrentIndex(); }
  // A TResultCode: rcSuccess after a successful run, a negative code for each kind of failure.
  int ResultCode() const { return resultCode_; }
  // The one writer of the result code: each step of the run leaves its code here.
  void SetResultCode(int Code) { resultCode_ = Code; }
  // The command-line switches as read at construction; their Mode is the mode the run started
  // in, SetupMode the current one.
  const TSetupSwitches& Switches() const { return switches_; }
  TRollbackState RollbackState() const { return run_.State(); }
  // The product's version found installed at the start (TStartupChecks).
  const std::string& InstalledVersion() const { return startup_.InstalledVersion(); }
  const std::string& ProgramFilesDir() const { return programFilesDir_; }
  // What the engine took from the system at construction.
  const TSetupEnvironment& Environment() const { return environment_; }
  // The folder Temp under the Windows folder, with a trailing backslash.
  const std::string& TempDir() const { return tempDir_; }
  // The reboot marker: ProductName followed by ProductVersion in the Windows folder.
  std::string RebootMarkerPath() const;
  TSetupUI& Frame() { return *frame_; }
  const TSetupUI& Frame() const { return *frame_; }
  TMacroTable& Macros() { return macros_; }

  // Registers a component's script lines and package files, with those of its files that belong
  // in the 64-bit system folder (see TPackageTable).
  bool RegisterComponent(const std::vector<std::string>& Lines, const std::vector<std::string>& FileNames,
                         const std::vector<std::int32_t>& Sizes, const std::vector<std::string>& NativeFiles = {}) {
    return package_.RegisterComponent(Lines, FileNames, Sizes, NativeFiles);
  }
  // The package file table and the script line table.
  const TPackageTable& Package() const { return package_.Table(); }
  // Every registered script line, in registration order.
  const std::vector<std::string>& ScriptLines() const { return package_.Table().Lines(); }

  // The install folder ("{InstallDir}"); in installing mode first renewed from the frame's
  // install folder without a trailing backslash.
  std::string GetInstallDir();
  // Text appended after a blank to the uninstall key name, "{DisplayName}" and the product label.
  void SetNameSuffix(std::string Suffix) { nameSuffix_ = std::move(Suffix); }

  // --- Script language (ScriptEngine.h) ---
  TScriptEngine& Script() { return script_; }
  // Line with every per-mode group and then every macro replaced.
  std::string ExpandMacros(const std::string& Line) const;
  // Runs a script line read into its action: its prefix and condition, then its command's
  // handler. The step result says whether a failed step ended the line (never when forced); a
  // skipped line gives an empty result and leaves ResultCode as it was.
  TStepResult ExecuteAction(const TScriptAction& Action);
  // The path of the script log: the install folder followed directly by "Log.txt".
  std::string ScriptLogPath();

  // --- Package files and the loader ---
  // Reserves the package buffer and starts the loader thread on the package data file.
  void StartLoader() { package_.StartLoader(dataFile_, environment_.ProgramDirW); }

  // --- Run control (RunControl.cpp) ---
  // Starts the run: the windows (see CreateWindows), start-up checks, the wizard's first page;
  // silent: returns when it finished.
  bool Execute();
  // Makes the windows of the form this component sits on: a silent run the form's own alone, the
  // wizard every window of its pages. When one
  // cannot be made, sets ResultCode rcNotRun, writes the failure to the script log when logging and
  // raises classlib::ECreateWindowError; nothing of the run has happened then. A component on no
  // form has no windows to make.
  void CreateWindows();
  // Runs the script in the mode's direction with journal, resume and rollback (TScriptRun).
  bool RunScript() { return run_.Run(ScriptLines(), Settings.AutoRoolback); }
  // Changes the mode, carrying the journal key along when no script run is in progress.
  void SetMode(int Mode);
  // Ends the silent wait with Code as the ResultCode.
  void SignalFinish(int Code);

  // The install run (InstallRun.h).
  TInstallRun& InstallRun() { return installRun_; }

 protected:
  void Loaded() override;

 private:
  // The parts of the run that work with the engine's own state.
  friend class TInstallRun;
  friend class TScriptEngine;
  friend class TStartupChecks;

  // The frame steps of Execute (SetupWizardFrame.cpp): the first sheet in front; the licence,
  // folder and style pages out of the page list; Next disabled; the install folder shown; the
  // wizard started in the current mode; the silent run's walk through its pages.
  void ShowFirstSheet();
  void RemoveInstallingPages();
  void DisableNext();
  void SetTargetDir(const std::string& Dir);
  void StartWizard();
  void WalkWizard();

  // The silent run: walks the wizard's pages, then waits for the run's end.
  void WaitForFinish();
  // The folder of the running program without a trailing backslash: the install folder
  // outside installing mode.
  std::string ProgramFolder() const;
  // The mode's journal key; empty for a mode without a name.
  std::string JournalKeyOf(int Mode) const;
  // The notes of a line (RunNotes.h) by its journal value name; empty: the line being executed.
  // They go into the key of the script run that is on, else into the current mode's key.
  TRunNotes LineNotes(const std::string& Line = {});
  // What the line named Line of Version's journal may have made, from the script line as this
  // program expands it (the copies of the program and its package for every line: the end of an
  // uninstall removes them under the last line's notes); only the temporary folder for the lines
  // of another version.
  TNoteScope LineScope(std::string_view Version, const std::string& Line) const;
  // A note the line does not own: ignored, and written to the script log ("/l").
  void LogIgnoredNote(const std::string& Note, const std::string& Text);
  // The key the notes of a line go into (see LineNotes).
  std::string LineJournalKey() const;

  TSetupEnvironment environment_;
  TMacroTable& macros_;
  TSetupUI* frame_ = nullptr;
  TFrameSurface surface_;
  // The frame's link to this engine.
  std::unique_ptr<TWizardHost> frameHost_;
  // The frame, as the run reports its progress to it.
  TSetupProgress* progress_ = nullptr;

  // Published property fields.
  std::string dataFile_;
  std::string productDisplayName_;
  std::string productFolder_;
  std::string productVersion_;
  TSetupPageSet viewPage_;
  TSetupPage activePage_ = spWelcome;
  std::string provider_;

  // Run-time state.
  int resultCode_ = 0;
  int setupMode_ = smInstalling;
  TSetupSwitches switches_;
  TPackage package_;
  TScriptRun run_;
  TScriptEngine script_{*this};
  TInstallRun installRun_{*this};
  TStartupChecks startup_{*this};
  std::string programFilesDir_;
  std::string tempDir_;
  std::string nameSuffix_;
  // Set by SignalFinish; the silent wait ends only on it.
  bool finishSignalled_ = false;
  // What each line of the script run owns besides its effect; the notes of the line being
  // executed are shared by its steps (LineContext).
  TLineRun lines_;
};

// Gives Setup's frame its link to the engine (TWizardHost), which answers the frame's events
// (SetupWizardFrame.cpp); the engine keeps it.
std::unique_ptr<TWizardHost> ConnectFrame(TSetup& Setup);

}  // namespace engine
#endif
