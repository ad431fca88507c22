#include "tests/app/SuiteRun.h"

#include <shlobj.h>

#include <cstdlib>

#include "foundation/FileLib.h"
#include "foundation/WinLib.h"
#include "tests/support/PrefixCapture.h"
#include "tests/support/TestFiles.h"

namespace suiterun {

namespace {

std::string Env(const char* Name) {
  const char* value = std::getenv(Name);
  return value ? value : "";
}

// Splits at line feeds, drops one trailing carriage return from each line and skips lines that are
// then empty. A last line without a line feed still counts: "a\r\n\r\nb" gives "a" and "b".
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < Text.size()) {
    std::size_t end = Text.find('\n', begin);
    if (end == std::string::npos) end = Text.size();
    std::string line = Text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    begin = end + 1;
  }
  return lines;
}

// Runs CommandLine to its end (at most a minute) and gives what it wrote to its output.
std::string Output(const std::string& CommandLine) {
  // TRUE makes both pipe ends inheritable, which the child needs for the write end; the read end
  // is taken out of inheritance again just below.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) return {};
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = write;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  // CreateProcessA takes a writable command line, so it gets a copy rather than the caller's
  // constant string.
  std::string line = CommandLine, text;
  const BOOL started =
      CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  // The parent's write end must be closed before reading: ReadFile reports the end of the pipe
  // only when no write handle is left, so the loop below would otherwise wait forever.
  CloseHandle(write);
  if (started) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(read);
  // Empty also when the pipe or the process could not be made, so a caller cannot tell that from a
  // program that wrote nothing.
  return text;
}

std::string Quoted(const std::string& Path) {
  std::string quoted(1, '"');
  quoted += Path;
  quoted += '"';
  return quoted;
}

}  // namespace

TSystem PrefixSystem() {
  // An unset variable counts as "win64"; any value other than that selects a 32-bit system.
  const std::string kind = Env("SETUP_WINE_PREFIX");
  TSystem system;
  system.Is64 = kind.empty() || kind == "win64";
  system.IsVista = system.Is64;  // the 32-bit prefixes are XP and Server 2003
  return system;
}

std::string ProgramFilesDir() {
  return PrefixSystem().Is64 ? "C:\\Program Files (x86)" : "C:\\Program Files";
}

std::string SystemDir() { return foundation::GetSystemDir(); }

std::string InstallDir(const std::string& ProductName) {
  return ProgramFilesDir() + "\\Ysel\\" + ProductName;
}

std::string StartMenuFolder(const std::string& ProductName) {
  char common[MAX_PATH] = {};
  // The last argument FALSE asks for the path without creating the folder, so asking for it adds
  // nothing to the prefix.
  SHGetSpecialFolderPathA(nullptr, common, CSIDL_COMMON_PROGRAMS, FALSE);
  return std::string(common) + "\\Ysel\\" + ProductName;
}

std::string PrepareSource(const std::string& Folder, TCustomRes CustomRes) {
  const std::string dist = Env("SETUP_DIST");
  foundation::ForceDirectories(Folder);
  for (const char* file : {"setup.exe", "Setup.bin"})
    CopyFileA((dist + "\\" + file).c_str(), (Folder + "\\" + file).c_str(), FALSE);
  foundation::CopyFolderW(foundation::AnsiToWide(Folder + "\\doc"), foundation::AnsiToWide(dist + "\\doc"),
                          L"*", L"", -1);
  // Removed first, so that a library from an earlier call with the same Folder does not survive
  // when Missing is asked for.
  DeleteFileA((Folder + "\\CustomRes.dll").c_str());
  if (CustomRes != TCustomRes::Missing) {
    std::string library = ReadFileBytes(dist + "\\CustomRes.dll");
    // Flips a single bit in the middle byte, so the damaged copy keeps its size and differs in
    // content only. The library in the distribution folder is untouched, since the change is made
    // in memory.
    if (CustomRes == TCustomRes::Damaged) library[library.size() / 2] ^= 0x20;
    HANDLE file = CreateFileA((Folder + "\\CustomRes.dll").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              0, nullptr);
    DWORD written = 0;
    WriteFile(file, library.data(), static_cast<DWORD>(library.size()), &written, nullptr);
    CloseHandle(file);
  }
  return Folder + "\\setup.exe";
}

programrun::TRunResult RunSetup(const std::string& Program, const std::string& Args,
                                programrun::TRunOptions Options) {
  // A folder set by the caller wins. Otherwise "C:\Download\Suite\setup.exe" gives
  // "C:\Download\Suite", without the final backslash.
  if (Options.Folder.empty()) Options.Folder = Program.substr(0, Program.rfind('\\'));
  return programrun::Run(Quoted(Program) + (Args.empty() ? "" : " " + Args), Options);
}

void NoteWindows(programrun::TRunOptions& Options, std::set<std::string>& Classes) {
  // The previous step is moved into the new one before the assignment replaces it, so calls can be
  // stacked on the same options. Classes is held by reference and must outlive the run.
  Options.Step = [&Classes, step = std::move(Options.Step)](const PROCESS_INFORMATION& process) {
    for (HWND window : programrun::WindowsOf(process.dwProcessId)) {
      char name[256] = {};
      // No name: the window went between the listing and the question (a box closing).
      if (GetClassNameA(window, name, sizeof name) == 0) continue;
      if (std::string(name) != "#32770") Classes.insert(name);
    }
    if (step) step(process);
  };
}

void Restart() { Output(Quoted(SystemDir() + "\\wineboot.exe") + " -r"); }

std::vector<std::string> RunLog() { return Lines(ReadFileBytes(kRunLog)); }

std::vector<std::string> UninstallerList() {
  return Lines(Output(Quoted(SystemDir() + "\\uninstaller.exe") + " --list"));
}

std::string ReadFileBytes(const std::string& Path, bool NativeSystem) {
  // The redirection stays off for as long as this object lives, which is until the function
  // returns, so it covers the whole read. Left empty, it changes nothing.
  std::optional<foundation::Wow64FsRedirectionOff> native;
  if (NativeSystem) native.emplace();
  return testsupport::ReadText(Path);
}

bool FileExists(const std::string& Path, bool NativeSystem) {
  std::optional<foundation::Wow64FsRedirectionOff> native;
  if (NativeSystem) native.emplace();
  // A folder at Path counts as existing too, since only the presence of attributes is checked.
  return GetFileAttributesA(Path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<TPlacedFile> ExpectedFiles(const TSystem& System, const std::string& Dir) {
  const std::string sys = SystemDir();
  std::vector<TPlacedFile> files;
  auto in = [&](const std::string& name, const std::string& package = {}) {
    // Without a package name, the part after the last backslash is taken:
    // "Help\OnlineHelp_FRA.chm" comes from "OnlineHelp_FRA.chm". For a name with no backslash,
    // rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    files.push_back({Dir + "\\" + name, package.empty() ? name.substr(name.rfind('\\') + 1) : package});
  };
  auto system = [&](const std::string& name) { files.push_back({sys + "\\" + name, name}); };
  // Driver component.
  in("VIZudOda.exe");
  in("Int15DriverSetup.exe");
  system("ATSC70PBA.dll");
  system("PBAGUI.dll");
  in("INT15.dll");
  in("INT15.sys", "int15.sys");
  system("DemoAPI.dll");
  // System components: the wizards under the names of their macros.
  for (const char* name :
       {"FirstWzd.exe", "VovWzd.exe", "SysSet.exe", "Backup.exe", "Restore.exe", "About.exe"})
    in(name);
  in("SysInit.exe", "VovSysInit.exe");
  // Logon component: on 64-bit Windows the 64-bit library replaces the Vista one it follows.
  in("CompPtc.dll", System.Is64 ? "CompPtcV64.dll" : System.IsVista ? "CompPtcV.dll" : "CompPtc.dll");
  system("biologon.dll");
  // Chosen by Is64 alone, unlike CompPtc.dll above: a 32-bit Vista gets the same filter as the
  // older systems.
  in("PwdFilter.dll", System.Is64 ? "PwdFilterV64.dll" : "PwdFilter.dll");
  in("CompPtcVUI.exe");
  in("PWdf.exe", "Pwdf.exe");
  system("ShlCmd.exe");
  in("WinNotify.dll");
  // Password bank and launcher.
  in("PwdBankHook.dll");
  in("PwdBank.exe");
  in("IETag.ico");
  in("FPLaunch.exe");
  in("FPLaunchCache.dll", System.Is64 ? "FPLaunchCache64.dll" : "FPLaunchCache.dll");
  in("Reminder.exe", "FPMenu.exe");
  // Help: eleven languages.
  for (const char* language : {"CHS", "CHT", "DEU", "ENU", "ESP", "FRA", "ITA", "JPN", "NLD", "PTG", "RUS"})
    in(std::string("Help\\OnlineHelp_") + language + ".chm");
  // Fingerprint API: the 64-bit libraries in the 64-bit system folder.
  for (const char* name : {"SCryptAPI", "SKX5KAPI"}) {
    // The 64-bit entries carry NativeSystem = true, which has to be passed on to ReadFileBytes or
    // FileExists: the same path would otherwise be redirected to the 32-bit system folder.
    if (System.Is64)
      files.push_back({sys + "\\" + name + "_64.dll", std::string(name) + "_64.dll", true});
    else
      system(std::string(name) + ".dll");
  }
  in("SKSVC.exe");
  in("tpmsvr.exe");
  return files;
}

std::string StandinBytes(const std::string& PackageFile) {
  return ReadFileBytes(Env("SUITE_STANDINS") + "\\" + PackageFile);
}

prefixstate::TState Capture() { return prefixstate::CapturePrefixState(); }

prefixstate::TState CaptureState() {
  prefixstate::TState state = Capture();
  for (const std::string& entry : prefixstate::Matching(state, "file *.lnk")) {
    const std::optional<TShellLink> link = ReadShellLink(entry.substr(5));
    state[entry] = !link ? "(unreadable link)"
                         : "link " + link->Target + "|" + link->Arguments + "|" + link->WorkingDirectory +
                               "|" + link->IconFile + "," + std::to_string(link->IconIndex);
  }
  return state;
}

const prefixstate::TAllowList& RunToRun() {
  static const prefixstate::TAllowList list = {
      {"file C:\\SuiteStandinRuns.log", "the stand-in programs' log of their starts"},
      {"reg HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment : "
       "\"PROCESSOR_ARCHITECTURE\"",
       "the processor kind Wine writes anew"},
      {"reg HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment : "
       "\"PROCESSOR_IDENTIFIER\"",
       "the processor name Wine writes anew"}};
  return list;
}

prefixstate::TState Differences(const prefixstate::TState& Before, const prefixstate::TState& After,
                                const prefixstate::TAllowList& Expected) {
  // The caller's expected entries are added to a copy of the volatile ones, so a test lists only
  // what its own run may leave behind.
  prefixstate::TAllowList allow = prefixstate::VolatileEntries();
  allow.insert(allow.end(), Expected.begin(), Expected.end());
  return prefixstate::Changes(Before, After, allow);
}

}  // namespace suiterun
