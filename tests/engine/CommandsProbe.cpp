// A small installer for the crash-consistency test: a script of every command kind over a small
// package, each line preceded by a marker status line. Arguments:
//   WORK    folder with Setup.bin and the files' targets (the package is made by the test)
//   TAG     a name unique to the run: product name, registry key and service name
//   CHILD   the RunChild program
//   KILL    "-" for none, "before:N" to die at the marker of line N, "after:N" to die inside
//           line N once it has had its effect, before the journal records it (run and status
//           lines), or once the file is in place, before its shared count (copy lines)
//   MODE    "install"; "rollback": install with a failing last line and AutoRoolback;
//           "uninstall": the script backward, removing what an install made
//   SIZES   the registered sizes of app.exe and shared.dll, the package's two files
// Exit code: 0 when the script ran, 1 when it failed; 99 when killed.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "engine/RunNotes.h"
#include "engine/SetupWizard.h"
#include "foundation/FileLib.h"

namespace {

const char* const kLines[] = {
    "DIR:{D}\\App",
    "CPY:app.exe {D}\\App\\app.exe",
    "DLL:shared.dll {D}\\App\\shared.dll",
    "REG:HKEY_CURRENT_USER\\Software\\CommandsProbe\\{T}",
    "REG:HKEY_CURRENT_USER\\Software\\CommandsProbe\\{T},Name,1,value,with comma",
    "REG:HKEY_CURRENT_USER\\Software\\CommandsProbe\\{T},Count,2,5",
    "REG:HKEY_CURRENT_USER\\Software\\CommandsProbe\\{T},List,3,item",
    "RUN:\"{C}\" [write;remove] {D}\\App\\ran.txt done,-1",
    "STS:status",
    "SVC:Probe{T},Probe service {T},16,3,1,{D}\\App\\app.exe,,0",
    "SCT:{D}\\App,App Link,{D}\\App\\app.exe,-x,{D}\\App\\app.exe,{D}\\App\\app.exe,0",
    "REG:HKEY_CURRENT_USER\\Software\\CommandsProbe\\{T}\\Scratch",
    "XRK:HKEY_CURRENT_USER\\Software\\CommandsProbe\\{T}\\Scratch",
};

void Die() { TerminateProcess(GetCurrentProcess(), 99); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8) return 2;
  const std::string work = argv[1], tag = argv[2], child = argv[3], kill = argv[4], mode = argv[5];
  std::string killWhen;
  int killLine = -1;
  if (kill != "-") {
    killWhen = kill.substr(0, kill.find(':'));
    killLine = std::atoi(kill.substr(kill.find(':') + 1).c_str());
  }

  engine::TSetupEnvironment env = engine::CurrentSetupEnvironment();
  env.Args.clear();
  if (mode == "uninstall") env.Args.push_back("/u");
  env.ProgramDir = work;
  env.ProgramDirW = foundation::AnsiToWide(work);
  engine::TMacroTable macros;
  engine::TSetup setup(nullptr, env, macros);
  setup.Settings.ProductName = "Probe" + tag;
  setup.SetDataFile("Setup.bin");
  setup.Script().SetMacro("{D}", work);
  setup.Script().SetMacro("{T}", tag);
  setup.Script().SetMacro("{C}", child);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < std::size(kLines); ++i) {
    lines.push_back("STS:@" + std::to_string(i));
    lines.push_back(kLines[i]);
  }
  if (mode == "rollback") {
    setup.Settings.AutoRoolback = true;
    lines.push_back("REG:HKCU\\Fails");  // no root name: the line fails and the run rolls back
  }
  setup.RegisterComponent(lines, {"app.exe", "shared.dll"}, {std::atoi(argv[6]), std::atoi(argv[7])});
  setup.StartLoader();

  // The script line index of line N is 2N + 1, its marker's 2N.
  auto atLine = [&](int cmd) { return setup.RollbackState() == 0 && cmd == 2 * killLine + 1; };
  setup.Events.OnGetStatus = [&](foundation::TObject*, int cmd, std::string& text) {
    if (killWhen == "before" && setup.RollbackState() == 0 && cmd == 2 * killLine) Die();
    if (killWhen == "after" && atLine(cmd)) Die();
    text.clear();
  };
  setup.Events.OnAfterCopy = [&](foundation::TObject*, int cmd, const std::string&) {
    if (killWhen == "after" && atLine(cmd)) Die();
  };
  setup.Events.OnAfterRun = [&](foundation::TObject*, int cmd, const std::string&, int) {
    if (killWhen == "after" && atLine(cmd)) Die();
  };
  const bool ok = setup.RunScript() && setup.RollbackState() == 0;
  // A run that ends, done or rolled back, leaves no journal, as the install run does.
  setup.EndJournals();
  return ok ? 0 : 1;
}
