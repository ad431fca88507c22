#include "app/PreRunChecks.h"

#include <windows.h>

#include "app/OlderEditions.h"
#include "foundation/RegLib.h"
#include "foundation/WinLib.h"
#include "resources/TextIds.h"
#include "signature/CustomResKey.h"
#include "signature/rsa/FileSignature.h"

namespace app {

namespace {

constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Refuses the run: noted in the script log, and shown unless silent.
bool Refuse(bool Silent, const TPreRunActions& Actions, const std::string& Text, const std::string& Caption) {
  Actions.LogRefusal(Text);
  if (!Silent) Actions.ShowError(Text, Caption);
  return false;
}

bool CheckInstallation(bool Silent, const TPreRunActions& Actions) {
  // Silent runs too: a deployment script is where nobody would see an unchecked library installed.
  if (!Actions.VerifyResourceLibrary())
    return Refuse(Silent, Actions, kIllegalSignatureText, Actions.LoadText(IDS_INSTALLATION));
  if (!CheckOtherVersions(Actions)) return false;
  Actions.BeforeInstall();  // it allows every run
  return true;
}

}  // namespace

bool SetupBeforeExecute(int SetupMode, bool Silent, const TPreRunActions& Actions) {
  if (SetupMode == 0) return CheckInstallation(Silent, Actions);
  // Nothing installed: an uninstallation has nothing to remove, and a repair or an upgrade
  // ("/g") would install the suite, or its uninstall entry, with the running program's folder (a
  // download folder, a share) as its install folder.
  if (SetupMode >= 1 && SetupMode <= 3 && !Actions.ProductInstalled())
    return Refuse(Silent, Actions, Actions.LoadText(IDS_NO_INSTALL_INFO), Actions.ProductName);
  if (SetupMode == 1) {
    try {
      Actions.AllowSetupAccessToUserData();
    } catch (...) {
      // Without the access the uninstallation goes on; the data file may then stay.
    }
  }
  return true;
}

bool CheckOtherVersions(const TPreRunActions& Actions) {
  const std::vector<std::string> editions = FindOlderEditions();
  if (editions.empty()) return true;
  const std::string question = OlderEditionsQuestion(Actions.LoadText(IDS_OLDER_EDITIONS_FOUND), editions);
  if (!Actions.AskYesNo(question, Actions.LoadText(IDS_INSTALLATION))) return true;
  Actions.StartProgram(ControlPanelCommandLine());
  return false;
}

std::vector<std::string> FindOlderEditions() {
  std::vector<std::string> editions;
  const auto key = foundation::OpenRegKey(HKEY_LOCAL_MACHINE, kUninstallKey, false, true);
  if (!key) return editions;
  for (std::string& name : key->GetKeyNames())
    if (IsOlderEditionKey(name)) editions.push_back(std::move(name));
  return editions;
}

std::string ControlPanelCommandLine() {
  // By full path, so that no rundll32.exe of the current or the program's folder is started.
  std::string line(1, '"');  // built by appending: GCC 12 warns wrongly on "..." + string here
  line += foundation::GetSystemDir();
  line += "\\rundll32.exe\" shell32.dll,Control_RunDLL appwiz.cpl,,0";
  return line;
}

bool StartWithOwnConsole(const std::string& CommandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string line = CommandLine;  // CreateProcessA may write into the command line
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                      &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool VerifyResourceLibrarySignature(const std::wstring& Path) {
  // No library loaded: nothing can carry the signature.
  if (Path.empty()) return false;
  return signature::VerifyFileSignature(signature::kCustomResKeyBlob, signature::kCustomResSignature, Path);
}

}  // namespace app
