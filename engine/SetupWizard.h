// TSetup: the installer engine as one component, with the published surface of properties,
// events and operations. It hosts the wizard frame, holds the product's settings, reads the
// command-line switches and runs the registered install scripts through its parts: the package
// (Package.h), the script run (ScriptRun.h), the script language, the script commands
// (commands/, each line's handler run with the line's context), the install run, and the
// progress the frame shows (SetupProgress.h).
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
#include "engine/Package.h"
#include "engine/ResultCodes.h"
#include "engine/RunNotes.h"
#include "engine/ScriptRun.h"
#include "engine/ScriptText.h"
#include "engine/SetupProgress.h"
#include "engine/SetupTypes.h"
#include "engine/commands/LineContext.h"
#include "foundation/WinVersion.h"

namespace classlib {
class TImage;
}

namespace engine {

class TSetupUI;
class TWizardHost;

// Message-box kinds the engine shows at start-up.
enum TSetupMessageKind : int { mkError, mkRestartPending };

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

// The engine is a control 520 by 400 pixels whose client area the wizard frame fills. Its parts
// own their state: the package (TPackage), the script run (TScriptRun), and the wizard frame,
// which shows the run's progress (TSetupProgress) and its page flow (TWizardFlow). The engine
// reaches the frame only in the files of this surface (SetupWizard*.cpp), through the frame's
// own operations, never its controls; the frame reaches the engine through TWizardHost.
class TSetup : public classlib::TWinControl {
 public:
  explicit TSetup(classlib::TComponent* Owner);
  TSetup(classlib::TComponent* Owner, TSetupEnvironment Environment, TMacroTable& Macros = ProcessMacroTable());
  ~TSetup() override;

  // Assigns stored property values in declaration order, then Loaded, as reading a form does.
  void ReadProperties(const TSetupProperties& Values);

  // --- Published properties ---
  bool ModifyEnabled() const { return modifyEnabled_; }
  void SetModifyEnabled(bool Value) { modifyEnabled_ = Value; }
  // The journal key of the current product, version and mode.
  std::string SetupLogPath() const;
  TRebootOption RebootOption() const { return rebootOption_; }
  void SetRebootOption(TRebootOption Value) { rebootOption_ = Value; }
  bool AutoRoolback() const { return autoRoolback_; }  // the stored property's name, misspelt
  void SetAutoRoolback(bool Value) { autoRoolback_ = Value; }
  foundation::TWinVersionSet AcceptOS() const { return acceptOS_; }
  void SetAcceptOS(foundation::TWinVersionSet Value) { acceptOS_ = Value; }
  // Stored in the frame; its fixed layout does not use them.
  int ButtonWidth() const;
  void SetButtonWidth(int Value);
  int ButtonHeight() const;
  void SetButtonHeight(int Value);
  bool Compressed() const { return compressed_; }
  void SetCompressed(bool Value) { compressed_ = Value; }
  const std::string& DataFile() const { return dataFile_; }
  // Keeps the file-name part: everything after the last "\" or ":".
  void SetDataFile(const std::string& Value);
  const std::string& ProductName() const { return productName_; }
  void SetProductName(std::string Value) { productName_ = std::move(Value); }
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
  bool EnableLeftLogo() const { return enableLeftLogo_; }
  void SetEnableLeftLogo(bool Value) { enableLeftLogo_ = Value; }
  // The bitmaps of the frame's images; a setter copies the given bitmap into the image.
  classlib::TBitmap& WelcomeBitmap();
  void SetWelcomeBitmap(const classlib::TBitmap& Value);
  classlib::TBitmap& FinishBitmap();
  void SetFinishBitmap(const classlib::TBitmap& Value);
  classlib::TBitmap& BannerBitmap();
  void SetBannerBitmap(const classlib::TBitmap& Value);
  classlib::TBitmap& FooterBitmap();
  void SetFooterBitmap(const classlib::TBitmap& Value);
  // The picture of the button panel behind the wizard's buttons.
  classlib::TBitmap& ButtonPanelBitmap();
  // The fixed sizes of the frame's layout: the welcome image, the button panel's height and the
  // frame's height.
  void SetFrameLayout(int WelcomeWidth, int WelcomeHeight, int ButtonPanelHeight, int FrameHeight);
  // Draws Back, Next and Cancel in the wizard's button style.
  void StyleButtons();
  // Redraws Next and Cancel (each disabled and enabled again, the keyboard focus kept), then
  // styles the buttons: after the form paints, the buttons show over it.
  void RedrawButtons();
  bool ShowBanner() const { return showBanner_; }
  // Also shows or hides the banner panel.
  void SetShowBanner(bool Value);
  bool ShowFooter() const { return showFooter_; }
  // Also makes the footer image 20 pixels high (0 when off) just below the button panel.
  void SetShowFooter(bool Value);
  // The product label's font.
  classlib::TFont& ProductFont();
  void SetProductFont(const classlib::TFont& Value);
  bool AllowUnInstall() const { return allowUnInstall_; }
  void SetAllowUnInstall(bool Value) { allowUnInstall_ = Value; }
  const std::string& Provider() const { return provider_; }
  // Empty changes nothing; else also resets the frame's install folder to the default.
  void SetProvider(std::string Value);
  // The frame's colour; setting it also sets both colours of the button panel's gradient.
  classlib::TColor Color() const;
  void SetColor(classlib::TColor Value);
  // The frame's font; setting it copies the given font and repaints the frame.
  classlib::TFont& Font();
  void SetFont(const classlib::TFont& Value);
  // The end of this product's journals when the wizard ends (EndProductJournals), their notes
  // checked against the lines of this program.
  void EndJournals();
  // The frame's restart flag.
  bool Reboot() const;
  void SetReboot(bool Value);
  // The stored property's name, misspelt.
  const std::string& CompatableVersion() const { return compatableVersion_; }
  void SetCompatableVersion(std::string Value) { compatableVersion_ = std::move(Value); }
  // Kept in the frame, which fires it to fill the licence text.
  const TBeforeGetTextsEvent& OnGetLicense() const;
  void SetOnGetLicense(TBeforeGetTextsEvent Handler);

  // --- Published events (fired only when set) ---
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

  // --- Public state and accessors ---
  int SetupMode() const { return setupMode_; }
  // Index of the script line being executed; 0 until the first line runs.
  int CmdID() const { return run_.CurrentIndex(); }
  // A TResultCode: rcSuccess after a successful run, a negative code for each kind of failure.
  int ResultCode = 0;
  bool IsSilent() const { return silent_; }
  bool IsForced() const { return force_; }
  TLogLevel LogLevel() const { return logLevel_; }
  TRollbackState RollbackState() const { return run_.State(); }
  const std::string& InstalledVersion() const { return installedVersion_; }
  foundation::TWin32Version WindowsVersion() const { return environment_.Version; }
  const std::string& ProgramFilesDir() const { return programFilesDir_; }
  const std::string& SystemDir() const { return environment_.SystemDir; }
  // The folder Temp under the Windows folder, with a trailing backslash.
  const std::string& TempDir() const { return tempDir_; }
  const std::string& NameSuffix() const { return nameSuffix_; }
  // The reboot marker: ProductName followed by ProductVersion in the Windows folder.
  std::string RebootMarkerPath() const;
  // The page on which the last wizard button was pressed.
  std::string LastPageName;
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

  // --- Script language (ScriptEngine.cpp) ---
  // Adds a custom macro; false (with ResultCode rcMacroExists, rcMacroTableFull or
  // rcBadMacroName) when refused. Like every step, it leaves the code of its last check
  // (rcBadMacroName) in ResultCode after success too.
  bool SetMacro(const std::string& Name, const std::string& Value);
  // Line with every per-mode group and then every macro replaced.
  std::string ExpandMacros(const std::string& Line) const;
  // Interprets one raw script line (CmdID already set) and runs it (ExecuteAction).
  TStepResult ExecuteCommand(const std::string& Line);
  // Runs a script line read into its action: its prefix and condition, then its command's
  // handler. The step result says whether a failed step ended the line (never when forced); a
  // skipped line gives an empty result and leaves ResultCode as it was.
  TStepResult ExecuteAction(const TScriptAction& Action);
  // Reports a failed step: log, ResultCode, OnError; then, unless forced, ends the line with
  // foundation::EAbort. For the event handlers, which a command calls in the middle of a step.
  void RaiseError(int Code, const std::string& CommandText);
  // The raw script line being executed (at CmdID); empty when there is none.
  std::string CurrentLine() const;
  // The path of the script log: the install folder followed directly by "Log.txt".
  std::string ScriptLogPath();

  // --- Package files and the loader (PackageFiles.cpp) ---
  // Reserves the package buffer and starts the loader thread on the package data file.
  void StartLoader() { package_.StartLoader(dataFile_, environment_.ProgramDirW); }
  // Waits, dispatching messages, until Count bytes are loaded; false when the loader failed,
  // ended short of Count, or never started.
  bool WaitForData(std::uint32_t Count) { return package_.WaitForData(Count); }
  // Writes Data to Dest through a new temporary file named after Temp, as a copy line does
  // (engine::WriteBufferToFile). Notes: unset, the notes of the line being executed.
  bool WriteBufferToFile(std::span<const std::byte> Data, bool Compressed, const std::string& Dest,
                         const std::string& Temp, bool NativeSystemFolder = false,
                         TOwnershipNotes* Notes = nullptr);

  // --- Operations of the script commands (engine/commands/) ---
  // Starts CmdLine as a RUN line does (engine::RunProgram), ResultCode rcRunWaiting while it
  // waits; false only when the program cannot be started.
  bool RunProgram(const std::string& CmdLine, bool Wait, int Seconds, WORD ShowWindow);
  // Deletes Path, or leaves its deletion to the restart, as an uninstalling copy line does
  // (engine::RemoveFile).
  bool RemoveFile(const std::string& Path, bool NativeSystemFolder = false);
  // The context of a line of Command with its Action: the line at CmdID, the run's state and
  // the engine's services (see TLineContext).
  TLineContext LineContext(int Command = scNone, TCommandAction Action = {});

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
  bool RunScript() { return run_.Run(ScriptLines(), autoRoolback_); }
  // Changes the mode, carrying the journal key along when no script run is in progress.
  void SetMode(int Mode);
  // Ends the silent wait with Code as the ResultCode.
  void SignalFinish(int Code);
  void StartRollback() { run_.StartRollback(); }

  // --- The frame's events (SetupWizardFrame.cpp) ---
  // Gives the frame its host (this engine, through TWizardHost) and binds its events.
  void ConnectFrame();
  // The Install page's step: the install run and its completion; Result is true on success.
  void DoInstall(TObject* Sender, bool& Result);
  // Fires OnGetDescription with the name of page PageIdx.
  void FrameGetDescription(TObject* Sender, int PageIdx, classlib::TStaticText* Desc);
  void FrameBeforePageChange(TObject* Sender, int FromIdx, int ToIdx, bool& CanChange);
  void FrameAfterPageChange(TObject* Sender, int Idx);
  void FrameBtnClick(TObject* Sender, TButtonStatus Button, const std::string& PageName,
                     std::string& TargetPageName);

  // --- Install run (InstallRun.cpp) ---
  // Writes the Add/Remove Programs entry (installing, upgrading, repairing) or removes it
  // (uninstalling).
  void WriteUninstallEntry();
  // Provider, product name, version and the name suffix, separated by blanks.
  std::string GetUninstallKeyName() const;
  // Removes Path and then its parents, Depth folders in all, each only when empty (or at the
  // next restart); stops at a drive.
  void RemoveFolders(const std::string& Path, int Depth);

  // The built-in macro values for this run.
  void SetBuiltInMacros();

 protected:
  void Loaded() override;

 private:
  // A failed step: the script log's error line, ResultCode and OnError.
  void ReportFailure(int Code, const std::string& CommandText);

  // Install run steps (InstallRun.cpp): the run in the mode's direction, and the part of its
  // completion that needs no wizard control.
  bool RunInstall();
  bool InstallForward();
  bool CopyInstalledFiles(HANDLE Program, std::vector<std::byte>& Block);
  static std::string TwoDigitTime();
  bool RemoveInstalled();
  // Deletes the installed copy of the program, or leaves its deletion to the restart.
  void RemoveProgramCopy(const std::string& Path);
  void EndInstallRun();
  bool AskForRestart();
  // The rest of the completion, on the wizard (SetupWizardFrame.cpp).
  void CompleteInstall();
  std::string PageNameOf(int Idx) const;
  // The frame steps of Execute (SetupWizardFrame.cpp): the first sheet in front; the licence,
  // folder and style pages out of the page list; Next disabled; the install folder shown; the
  // wizard started in the current mode; the silent run's walk through its pages.
  void ShowFirstSheet();
  void RemoveInstallingPages();
  void DisableNext();
  void SetTargetDir(const std::string& Dir);
  void StartWizard();
  void WalkWizard();

  void ApplyDefaultInstallDir();
  void UpdateProductLabel(const std::string& Caption);
  // Start-up checks of Execute; false with ResultCode set when the run is refused.
  bool StartupChecks();
  bool CheckInstalledVersion();
  bool CheckInstallFolder();
  void ShowStartupText(TSetupMessageKind Kind, int TextId);
  void RefuseStart();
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
  // A line of the script run: what an earlier attempt of it left is taken back first (and, when
  // the line is undone now, the operations its forward run left to the restart); undone, it also
  // removes the empty keys and folders it had created.
  // The line at CmdID, as the package table read it; false when a failed step ended it.
  bool ExecuteLine();
  // A rollback begins: it asks for no restart unless one of its own steps must wait for it; a
  // failing line that started it leaves nothing of its own behind.
  void RollbackBegins(bool LineFailed);

  TSetupEnvironment environment_;
  TMacroTable& macros_;
  TSetupUI* frame_ = nullptr;
  // The frame's view of this engine.
  std::unique_ptr<TWizardHost> frameHost_;
  // The frame, as the run reports its progress to it.
  TSetupProgress* progress_ = nullptr;

  // Published property fields.
  bool modifyEnabled_ = true;
  TRebootOption rebootOption_ = roDependOption;
  bool autoRoolback_ = false;
  foundation::TWinVersionSet acceptOS_;
  bool compressed_ = false;
  std::string dataFile_;
  std::string productName_;
  std::string productDisplayName_;
  std::string productFolder_;
  std::string productVersion_;
  TSetupPageSet viewPage_;
  TSetupPage activePage_ = spWelcome;
  bool enableLeftLogo_ = false;
  bool showBanner_ = true;
  bool showFooter_ = true;
  bool allowUnInstall_ = true;
  std::string provider_;
  std::string compatableVersion_;

  // Run-time state.
  int setupMode_ = smInstalling;
  bool force_ = false;
  TLogLevel logLevel_ = llNone;
  bool silent_ = false;
  TPackage package_;
  TScriptRun run_;
  std::string installedVersion_;
  std::string programFilesDir_;
  std::string tempDir_;
  std::string nameSuffix_;
  // Set by SignalFinish; the silent wait ends only on it.
  bool finishSignalled_ = false;
  // The destinations that the line being executed never replaced (see TRunNotes::TakeBack).
  std::vector<std::string> neverReplaced_;
};

}  // namespace engine
#endif
