// Writes what the install benchmark runs besides setup.exe, from the suite's tables as the setup
// program would expand them on this system: the floor's install and uninstall plans, the NSIS
// script that does the same, the package's files taken out of "Setup.bin" for makensis, and the
// facts the benchmark needs, and for its trace the script's lines (lines.txt: "index TAB unit TAB
// line", by the index the journal names a line by). Runs in the prefix the benchmark clones, from
// the folder that holds setup.exe, "Setup.bin", "CustomRes.dll" and "doc" (so the product
// constants come out as setup.exe's own), with setup.exe's string table for the units' texts.
//   suite_plan OUT OUT-AS-SEEN-BY-MAKENSIS PROGRAM-DIR-AS-SEEN-BY-MAKENSIS
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/ProductConstants.h"
#include "app/components/ComponentRegistration.h"
#include "bench/install/InstallPlan.h"
#include "bench/install/NsisScript.h"
#include "engine/SetupWizard.h"
#include "engine/ShellFolder.h"
#include "foundation/FileLib.h"
#include "foundation/RegLib.h"
#include "foundation/Handle.h"
#include "foundation/WinLib.h"

namespace {

// What the main form sets before the run (the product's version and its files' names).
constexpr char kProductVersion[] = "5.0.1.2";
constexpr char kSetupFileName[] = "setup.exe";
constexpr char kDataFile[] = "Setup.bin";

std::string ProgramDir() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string program(path, n);
  return program.substr(0, program.rfind('\\'));
}

bool WriteText(const std::string& Path, const std::string& Text) {
  std::ofstream out(Path, std::ios::binary);
  out << Text;
  return static_cast<bool>(out);
}

// The strings of a multi-string value (the 32-bit view), none when it is missing.
std::vector<std::string> ReadMultiString(const bench::TPlanOp& Op) {
  HKEY key = nullptr;
  std::vector<std::string> items;
  if (RegOpenKeyExA(Op.Root == "HKCU" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, Op.Key.c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return items;
  std::vector<char> data(64 * 1024);
  DWORD size = static_cast<DWORD>(data.size()), type = 0;
  if (RegQueryValueExA(key, Op.Name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
          ERROR_SUCCESS &&
      type == REG_MULTI_SZ) {
    for (std::size_t at = 0; at < size && data[at];) {
      const std::string item(data.data() + at);
      items.push_back(item);
      at += item.size() + 1;
    }
  }
  RegCloseKey(key);
  return items;
}

// Every package file out of "Setup.bin", by name, into Folder.
bool ExtractPackageFiles(const std::string& Package, const std::string& Folder) {
  std::ifstream in(Package, std::ios::binary);
  if (!in) return false;
  CreateDirectoryA(Folder.c_str(), nullptr);
  std::vector<char> bytes;
  for (const app::TSuiteFile& file : app::SuitePackageFiles()) {
    bytes.resize(static_cast<std::size_t>(file.Size));
    if (!in.read(bytes.data(), file.Size)) return false;
    std::ofstream(Folder + "\\" + std::string(file.Name), std::ios::binary).write(bytes.data(), file.Size);
  }
  return true;
}

// The script's lines in the order the program registers them, one a line: "index TAB unit TAB
// line", the index being the one the journal names the line by.
std::string ScriptLinesText() {
  std::string text;
  std::size_t index = 0;
  for (const app::TComponentUnit* unit : app::SuiteComponents())
    for (std::string_view line : unit->Lines)
      text += std::to_string(index++) + "\t" + std::string(unit->Name) + "\t" + std::string(line) + "\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: suite_plan OUT OUT-FOR-MAKENSIS PROGRAM-DIR-FOR-MAKENSIS\n");
    return 2;
  }
  const std::string out = argv[1], outUnix = argv[2], programUnix = argv[3];
  const std::string programDir = ProgramDir();
  app::LoadProductConstants();
  // The units' texts as setup.exe has them: its own string table, read as data.
  foundation::UniqueModule setup(
      LoadLibraryExA((programDir + "\\" + kSetupFileName).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (!setup) {
    std::fprintf(stderr, "suite_plan: no %s beside it\n", kSetupFileName);
    return 1;
  }

  // The system as the engine sees it.
  const engine::TSetupEnvironment env = engine::CurrentSetupEnvironment();
  engine::TMacroTable macros;
  const std::string installDir = env.ProgramFilesDir + "\\" + app::MakerName() + "\\" + app::ProductFullName();
  macros.SetBuiltIn(engine::bmWindows, env.WindowsDir);
  macros.SetBuiltIn(engine::bmSystem, env.SystemDir);
  macros.SetBuiltIn(engine::bmInstallDir, installDir);
  macros.SetBuiltIn(engine::bmProgramFile, env.ProgramFilesDir);
  macros.SetBuiltIn(engine::bmCommonPrograms, env.SpecialFolder(engine::kCsidlCommonPrograms));
  macros.SetBuiltIn(engine::bmUserPrograms, env.SpecialFolder(engine::kCsidlPrograms));
  macros.SetBuiltIn(engine::bmDesktop, env.SpecialFolder(engine::kCsidlDesktop));
  macros.SetBuiltIn(engine::bmProductFolder, app::ProductFullName());
  macros.SetBuiltIn(engine::bmVersion, kProductVersion);
  for (const app::TComponentUnit* unit : app::SuiteComponents()) {
    for (const app::TUnitMacro& macro : unit->Macros) {
      std::string value;
      if (macro.Source == app::TMacroSource::Text) {
        char text[1024] = {};
        LoadStringA(setup.get(), static_cast<UINT>(macro.TextId), text, sizeof text);
        value = text;
      } else if (macro.Source == app::TMacroSource::SetupFileName) {
        value = kSetupFileName;
      } else {
        value = app::UnitMacroValue(macro);
      }
      macros.Add(macro.Name, value);
    }
  }

  bench::TPlanFacts facts;
  facts.Expand = [&](std::string_view text) { return macros.Expand(text); };
  facts.Version = env.Version;
  facts.Wow64 = foundation::IsWow64();
  facts.SystemDir = env.SystemDir;
  facts.InstallDir = installDir;
  facts.ProgramDir = programDir;
  facts.SetupFileName = kSetupFileName;
  facts.DataFile = kDataFile;
  facts.UninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + app::MakerName() + " " +
                       app::ProductFullName() + " " + kProductVersion;
  facts.KeyExisted = [](const std::string& root, const std::string& key) {
    return foundation::RegKeyExists(root == "HKCU" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, key);
  };
  facts.FolderExisted = [](const std::string& folder) {
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  };
  facts.RestartMarker = env.WindowsDir + "\\" + app::ProductFullName() + kProductVersion;
  const std::vector<bench::TPlanOp> install = bench::InstallPlan(facts);
  const std::vector<bench::TPlanOp> uninstall = bench::UninstallPlan(facts);

  bench::TMultiStrings before;
  for (const bench::TPlanOp& op : install)
    if (op.Kind == bench::TOpKind::RegMultiAdd) before[bench::MultiStringId(op)] = ReadMultiString(op);
  bench::TNsisSources sources;
  sources.PackageFiles = outUnix + "/files";
  sources.ProgramDir = programUnix;
  sources.LicenseFile = outUnix + "/license.txt";
  sources.OutFile = outUnix + "/nsis-setup.exe";
  sources.Uninstaller = installDir + "\\nsis-uninstall.exe";
  sources.Name = app::ProductFullName();

  const std::string factsText = "InstallDir=" + installDir + "\nUninstaller=" + sources.Uninstaller +
                                "\nUninstallKey=" + facts.UninstallKey + "\n";
  const bool ok = WriteText(out + "\\install.plan", bench::PlanToText(install)) &&
                  WriteText(out + "\\uninstall.plan", bench::PlanToText(uninstall)) &&
                  WriteText(out + "\\suite.nsi", bench::NsisScript(install, uninstall, sources, before)) &&
                  WriteText(out + "\\license.txt", "The stand-in suite's licence: for the benchmark only.\r\n") &&
                  WriteText(out + "\\facts.txt", factsText) &&
                  WriteText(out + "\\lines.txt", ScriptLinesText()) &&
                  ExtractPackageFiles(programDir + "\\" + kDataFile, out + "\\files");
  if (!ok) {
    std::fprintf(stderr, "suite_plan: could not write into %s\n", out.c_str());
    return 1;
  }
  return 0;
}
