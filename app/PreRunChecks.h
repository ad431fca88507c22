// The checks before the wizard's first page (the main form's OnBeforeExecute handler): when
// installing, the signature of the suite's resource library and the question about older editions;
// when uninstalling, upgrading or repairing, that the product is installed; when uninstalling, the
// setup's access to the protected per-user data file.
#pragma once
#ifdef _WIN32
#include <functional>
#include <string>
#include <vector>

namespace app {

// What the checks reach outside themselves. The main form binds the real ones; tests their own.
struct TPreRunActions {
  // The signature check of the resource library that the product constants loaded.
  std::function<bool()> VerifyResourceLibrary;
  // A message with an OK button only, owned by the main window.
  std::function<void(const std::string& Text, const std::string& Caption)> ShowError;
  // A question with Yes and No and the warning icon, owned by the main window; true for Yes.
  std::function<bool(const std::string& Text, const std::string& Caption)> AskYesNo;
  // Starts a command line as a new process with a console of its own, without waiting for it.
  std::function<bool(const std::string& CommandLine)> StartProgram;
  // Lets the running setup reach the protected per-user data file (may raise).
  std::function<void()> AllowSetupAccessToUserData;
  // The driver component's pre-install hook.
  std::function<bool()> BeforeInstall;
  // A text of the program's string tables by id.
  std::function<std::string(int Id)> LoadText;
  // The product is installed, or an interrupted run of the current mode is there to resume.
  std::function<bool()> ProductInstalled;
  // Notes why the run was refused in the script log, when one is kept ("/l", "/e").
  std::function<void(const std::string& Text)> LogRefusal;
  // The caption of the refusal messages that name no other.
  std::string ProductName;
};

// The fixed message of a failed signature check, English in every language.
inline constexpr char kIllegalSignatureText[] = "Illegal signature: CustomRes.dll";

// OnBeforeExecute's CanExec for a run in SetupMode (0 installing, 1 uninstalling, 2 upgrading,
// 3 repairing; mode 4 passes without a check). Installing: a resource library whose signature
// does not hold refuses the run, silent or not; then CheckOtherVersions decides. Uninstalling,
// upgrading and repairing: refused when the product is not installed (nothing to remove; an
// upgrade or a repair would install it where the running program lies).
// Uninstalling: then the access step, whose exceptions are swallowed. A refusal is logged and,
// unless Silent, shown (kIllegalSignatureText; IDS_NO_INSTALL_INFO).
bool SetupBeforeExecute(int SetupMode, bool Silent, const TPreRunActions& Actions);

// True when the installation may go on: no older edition is installed, or the user answers No to
// the question (asked in silent runs too). Yes starts the control panel's program list and gives
// false.
bool CheckOtherVersions(const TPreRunActions& Actions);

// The names of the uninstall keys of older editions, in the registry's order; empty when the
// uninstall key cannot be opened.
std::vector<std::string> FindOlderEditions();

// rundll32 of the system folder, by its full path, opening the control panel's program list.
std::string ControlPanelCommandLine();

// Starts CommandLine with a console of its own and default start-up settings, without waiting;
// false when the process cannot be created.
bool StartWithOwnConsole(const std::string& CommandLine);

// The signature check of the resource library at Path (its wide path, as the product constants
// loaded it) with the key material built into the program.
bool VerifyResourceLibrarySignature(const std::wstring& Path);

}  // namespace app
#endif
