// The silent install and uninstall of the suite cut as a power cut would cut them, and run again.
// The install is cut before each of the script's lines (the moment the journal records the line
// before it, or the last page mark before the first line), inside the copies of the three largest
// files (the moment their temporary file is made, and the moment it has been moved into place),
// inside a shared library's line at its count, and after the copies of the program and its
// package; the uninstall before each of its lines the same way, and at the shared library's last
// share taken. The cut comes as the call of the event returns, the program standing still under
// the test as its debugger, and the cut run's journal shows where it landed. The run started
// again ends where an uninterrupted run ends: the whole prefix (every file with its bytes,
// shortcuts read back through the shell, both registry views with the services and the
// shared-library counts, the uninstall entry and no journal) changed exactly as by the reference
// run, which runs first in a prefix of its own; both compared after the restart the suite asks
// for.
//
// One test per case, each in a private prefix clone (see CMakeLists.txt).
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/components/SuiteScripts.h"
#include "engine/ScriptText.h"
#include "tests/app/SuiteRun.h"
#include "tests/support/CallKiller.h"
#include "tests/support/TestFiles.h"

namespace {

using namespace suiterun;
using prefixstate::TCallEvent;
using prefixstate::TState;

enum TPhase { kInstall, kUninstall };

struct TKillCase {
  std::string Name;
  TPhase Phase;
  TCallEvent Event;
  // Where the cut must land, read back from the cut run's journal: the line recorded last (none
  // when -1) and the line not recorded yet (none when -1, past the last line).
  int Done = -1;
  int Next = -1;
  // For a cut inside a copy line: the copied file, there once its temporary file was moved.
  std::string Copied;
  bool CopiedThere = false;
  // The programs the run started end with it, as at a power cut (a program that only the cut
  // run's own ending would leave running finishes its work otherwise).
  bool PowerCut = false;
};

TKillCase Case(std::string Name, TPhase Phase, TCallEvent Event, int Done, int Next, std::string Copied = {},
               bool CopiedThere = false) {
  return {std::move(Name), Phase, std::move(Event), Done, Next, std::move(Copied), CopiedThere};
}

TKillCase PowerCut(TKillCase Case) {
  Case.PowerCut = true;
  return Case;
}

constexpr char kVersion[] = "5.0.1.2";

// The moment the journal records Value (written only by the journal of the phase's run).
TCallEvent Recorded(const std::string& Value) { return TCallEvent::Set(Value); }

std::string Journal(TPhase Phase) {
  return engine::JournalKeyPath(kLongName, kVersion,
                                Phase == kInstall ? engine::smInstalling : engine::smUninstalling);
}

std::vector<std::string_view> ScriptLines() {
  std::vector<std::string_view> lines;
  for (const app::TComponentUnit* unit : app::SuiteComponents())
    lines.insert(lines.end(), unit->Lines.begin(), unit->Lines.end());
  return lines;
}

// The index of the line of Command ("CPY", "DLL") that installs the package file File.
int LineOf(const std::string& Command, const std::string& File) {
  const std::vector<std::string_view> lines = ScriptLines();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].starts_with(Command + ":" + File + " ")) return static_cast<int>(i);
  return -1;
}
int CopyLine(const std::string& File) { return LineOf("CPY", File); }
int DllLine(const std::string& File) { return LineOf("DLL", File); }
int StatusLine(std::string_view Status) {
  const std::vector<std::string_view> lines = ScriptLines();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "STS:" + std::string(Status)) return static_cast<int>(i);
  return -1;
}

std::vector<TKillCase> Cases() {
  std::vector<TKillCase> cases;
  const int lines = static_cast<int>(ScriptLines().size());
  // Installing: the last page mark comes before the first line.
  for (int line = 0; line < lines; ++line) {
    const std::string before = line == 0 ? "SelectFolder" : engine::JournalValueName(line - 1);
    cases.push_back(
        Case("InstallBeforeLine" + std::to_string(line), kInstall, Recorded(before), line - 1, line));
  }
  // The three largest files of the package, inside their copy lines.
  for (const std::string file : {"FirstWzd.exe", "SysSet.exe", "PwdBank.exe"}) {
    const std::string stem = "Install" + file.substr(0, file.find('.'));
    const int line = CopyLine(file);
    const std::string copied = InstallDir() + "\\" + file;
    cases.push_back(
        Case(stem + "TempAppears", kInstall, TCallEvent::Created(file + "~*"), line - 1, line, copied));
    cases.push_back(
        Case(stem + "TempMoved", kInstall, TCallEvent::Moved(file + "~*"), line - 1, line, copied, true));
  }
  // Inside a shared library's line, at its count: the line run again must not count twice.
  const int counted = DllLine("INT15.dll");
  const std::string shared = InstallDir() + "\\INT15.dll";
  cases.push_back(Case("InstallINT15Counted", kInstall, TCallEvent::Set(shared), counted - 1, counted));
  cases.push_back(Case("InstallAfterTheCopies", kInstall, Recorded("999999"), lines - 1, -1));
  // The logon library's registration line recorded, regsvr32 ended with the run: the line counts
  // as done only once the library is registered.
  const int registration = StatusLine(app::kStatusInstallCompPtc);
  cases.push_back(
      PowerCut(Case("InstallCompPtcRegistered", kInstall, Recorded(engine::JournalValueName(registration)),
                    registration, registration + 1)));
  // Uninstalling runs the lines backward: the last one first, after the Welcome page's mark.
  for (int line = lines - 1; line >= 0; --line) {
    const bool first = line == lines - 1;
    const std::string before = first ? "Welcome" : engine::JournalValueName(line + 1);
    cases.push_back(Case("UninstallBeforeLine" + std::to_string(line), kUninstall, Recorded(before),
                         first ? -1 : line + 1, line));
  }
  // The last share of a shared library taken: the line run again must still delete the file.
  cases.push_back(
      Case("UninstallINT15Uncounted", kUninstall, TCallEvent::Deleted(shared), counted + 1, counted));
  // The pre-boot library, held by the uninstalling program, moved aside into the temporary
  // folder before its deletion is left to the restart: the line run again still deletes it.
  const int preBoot = DllLine("ATSC70PBA.dll");
  cases.push_back(Case("UninstallATSC70PBAMovedAside", kUninstall, TCallEvent::Moved("ATSC70PBA.dll"),
                       preBoot + 1, preBoot));
  cases.push_back(Case("UninstallAfterTheLines", kUninstall, Recorded(engine::JournalValueName(0)), 0, -1));
  return cases;
}

// The reference changes of a phase, as this prefix sees the file (drive Z: is the Linux root).
std::string ReferencePath(TPhase Phase) {
  const std::string folder = testsupport::UnixToDos("SUITE_KILL_REFERENCES");
  if (folder.empty()) return {};
  return folder + (Phase == kInstall ? "\\install.txt" : "\\uninstall.txt");
}

std::string DistSetup() { return std::string(std::getenv("SETUP_DIST")) + "\\setup.exe"; }
std::string InstalledSetup() { return InstallDir() + "\\setup.exe"; }

// A silent run of Program that must end by itself with 0, without a message box or a window.
void RunToTheEnd(const std::string& Program, const std::string& Args) {
  programrun::TRunOptions options;
  std::vector<std::string> windows;
  options.Step = [&](const PROCESS_INFORMATION& process) {
    for (HWND window : programrun::WindowsOf(process.dwProcessId)) {
      char title[256] = {};
      GetWindowTextA(window, title, sizeof title);
      windows.push_back(title);
    }
  };
  const programrun::TRunResult run = RunSetup(Program, Args, options);
  ASSERT_TRUE(run.Ended) << Program << " " << Args << " did not end";
  EXPECT_EQ(static_cast<int>(run.ExitCode), 0) << Program << " " << Args;
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  EXPECT_TRUE(windows.empty()) << "a silent run showed the window " << windows.front();
}

// Runs once per phase, in a prefix of its own: the changes of an uninterrupted run.
TEST(SuiteKill, Reference) {
  const char* phase = std::getenv("SUITE_KILL_PHASE");
  if (!phase || ReferencePath(kInstall).empty())
    GTEST_SKIP() << "SUITE_KILL_PHASE or SUITE_KILL_REFERENCES not set";
  const bool uninstall = std::string(phase) == "uninstall";
  const TState before = CaptureState();
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(DistSetup(), "/s"));
  // The suite asks for a restart after both; an uninstall refuses to start until it came.
  Restart();
  if (uninstall) {
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(InstalledSetup(), "/u /s"));
    Restart();
  }
  const TState changes = Differences(before, CaptureState(), RunToRun());
  if (!uninstall) {
    ASSERT_FALSE(changes.empty());
  }
  for (const char* mode : {"Installing", "Uninstalling"}) {
    ASSERT_TRUE(
        prefixstate::Matching(changes, std::string("reg HKLM\\*\\VEMK\\Installer\\*\\") + mode + "*").empty())
        << "the uninterrupted run left its journal:\n"
        << prefixstate::Describe(changes);
  }
  std::ofstream(ReferencePath(uninstall ? kUninstall : kInstall), std::ios::binary | std::ios::trunc)
      << prefixstate::ToText(changes);
}

// Every case of the table has its test, each with a prefix of its own (the list of
// CMakeLists.txt, joined by ",").
TEST(SuiteKill, EveryCaseIsRun) {
  const char* listed = std::getenv("SUITE_KILL_CASES");
  if (!listed) GTEST_SKIP() << "SUITE_KILL_CASES not set";
  std::string names;
  for (const TKillCase& c : Cases()) names += (names.empty() ? "" : ",") + c.Name;
  EXPECT_EQ(std::string(listed), names);
}

class SuiteKillCase : public testing::TestWithParam<TKillCase> {};

// Ends every process that Parent started (Parent itself has just been ended).
void EndChildrenOf(DWORD Parent) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID != Parent) continue;
    if (HANDLE child = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
      TerminateProcess(child, 99);
      WaitForSingleObject(child, 5000);
      CloseHandle(child);
    }
  }
  CloseHandle(snapshot);
}

bool JournalHolds(TPhase Phase, int Line) {
  HKEY journal = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, Journal(Phase).c_str(), 0, KEY_QUERY_VALUE, &journal) !=
      ERROR_SUCCESS)
    return false;
  const bool found = RegQueryValueExA(journal, engine::JournalValueName(Line).c_str(), nullptr, nullptr,
                                      nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(journal);
  return found;
}

// The cut landed where the case says: the cut run's journal holds the line before and not the
// line after, and a copied file is in its place exactly when its temporary file was moved.
void ExpectLanded(const TKillCase& Case, const std::string& Seen) {
  std::string where = "cut at: " + Seen;
  if (Case.Done >= 0) {
    EXPECT_TRUE(JournalHolds(Case.Phase, Case.Done)) << "line " << Case.Done << " not recorded";
    where += "; line " + std::to_string(Case.Done) + " recorded";
  }
  if (Case.Next >= 0) {
    EXPECT_FALSE(JournalHolds(Case.Phase, Case.Next)) << "line " << Case.Next << " recorded";
    where += "; line " + std::to_string(Case.Next) + " not recorded";
  }
  if (!Case.Copied.empty()) {
    EXPECT_EQ(FileExists(Case.Copied), Case.CopiedThere) << Case.Copied;
    where += "; " + Case.Copied + (FileExists(Case.Copied) ? " there" : " not there");
  }
  std::printf("%s\n", where.c_str());
}

TEST_P(SuiteKillCase, RunAgainEndsAsTheUninterruptedRun) {
  const TKillCase& c = GetParam();
  SCOPED_TRACE(c.Event.Describe());
  std::ifstream in(ReferencePath(c.Phase), std::ios::binary);
  ASSERT_TRUE(in) << "no reference at " << ReferencePath(c.Phase);
  const TState reference = prefixstate::FromText(std::string(std::istreambuf_iterator<char>(in), {}));
  const TState before = CaptureState();
  if (c.Phase == kUninstall) {
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(DistSetup(), "/s"));
    Restart();
  }

  prefixstate::TCallKiller killer(c.Event);
  programrun::TRunOptions options;
  bool childrenEnded = false;
  options.OnDebugEvent = [&](const DEBUG_EVENT& event) {
    const DWORD status = killer.OnDebugEvent(event);
    if (c.PowerCut && killer.Killed() && !childrenEnded) {
      EndChildrenOf(event.dwProcessId);
      childrenEnded = true;
    }
    return status;
  };
  const programrun::TRunResult cut = c.Phase == kInstall ? RunSetup(DistSetup(), "/s", options)
                                                         : RunSetup(InstalledSetup(), "/u /s", options);
  ASSERT_TRUE(killer.Killed()) << "the event never came (" << killer.Seen() << "); the run ended with "
                               << static_cast<int>(cut.ExitCode);
  ASSERT_NO_FATAL_FAILURE(ExpectLanded(c, killer.Seen()));

  ASSERT_NO_FATAL_FAILURE(c.Phase == kInstall ? RunToTheEnd(DistSetup(), "/s")
                                              : RunToTheEnd(InstalledSetup(), "/u /s"));
  // Compared after the restart the run asks for: a run again may leave to it what the cut run's
  // program held in use (a library it loaded at its start), and the restart makes it the same.
  Restart();
  EXPECT_EQ(prefixstate::Describe(Differences(before, CaptureState(), RunToRun())),
            prefixstate::Describe(reference));
}

INSTANTIATE_TEST_SUITE_P(Events, SuiteKillCase, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TKillCase>& info) { return info.param.Name; });

// A journal is a registry key that others can write. Notes planted in it beside the line of the
// pre-boot library's copy, naming files and a restart-time operation the program never made, are
// ignored: the silent install ends as the uninterrupted one, the named files untouched, the other
// program's deletion done by the restart.
struct TForgedNote {
  std::string Name;
  std::string Key;  // below HKLM
  std::string Note;
  std::vector<std::string> Items;
};

constexpr char kTheirs[] = "C:\\theirs.tmp";  // another program's, deleted at the restart

std::vector<TForgedNote> ForgedNotes() {
  const std::string line = engine::JournalValueName(CopyLine("ATSC70PBA.dll"));
  const std::vector<std::string> system = {"C:\\windows\\win.ini", "C:\\windows\\system.ini"};
  return {
      {"InstallingTemporaries", Journal(kInstall), line + "-temp", system},
      {"OtherVersionRepairingTemporaries", engine::JournalKeyPath(kLongName, "4.0.0.0", engine::smRepairing),
       line + "-temp", system},
      {"InstallingDeferred", Journal(kInstall), line + "-deferred", {std::string(kTheirs) + "|"}},
  };
}

class SuiteForgedNote : public testing::TestWithParam<TForgedNote> {};

TEST_P(SuiteForgedNote, IsIgnoredAndTheInstallEndsAsTheUninterruptedOne) {
  const TForgedNote& c = GetParam();
  std::ifstream in(ReferencePath(kInstall), std::ios::binary);
  ASSERT_TRUE(in) << "no reference at " << ReferencePath(kInstall);
  const TState reference = prefixstate::FromText(std::string(std::istreambuf_iterator<char>(in), {}));
  const TState before = CaptureState();
  std::ofstream(kTheirs) << "another program's";
  ASSERT_TRUE(MoveFileExA(kTheirs, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, c.Key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  std::string list;
  for (const std::string& item : c.Items) list += item + '\0';
  list += '\0';
  RegSetValueExA(key, c.Note.c_str(), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                 static_cast<DWORD>(list.size()));
  RegCloseKey(key);

  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(DistSetup(), "/s"));
  Restart();
  EXPECT_EQ(prefixstate::Describe(Differences(before, CaptureState(), RunToRun())),
            prefixstate::Describe(reference));
}

INSTANTIATE_TEST_SUITE_P(Notes, SuiteForgedNote, testing::ValuesIn(ForgedNotes()),
                         [](const testing::TestParamInfo<TForgedNote>& info) { return info.param.Name; });

}  // namespace

// An uninstallation cut right after it left the deletion of the installed copy of the program (the
// running program) to the restart, the restart, and the removal finished by the copy in the
// distribution folder, the only one left: that folder stays byte for byte as it was, also after
// the restart, and the prefix ends as after the uninterrupted removal.
TEST(SuiteResumeElsewhere, AnUninstallationFinishedFromTheDistributionFolderLeavesThatFolderAlone) {
  std::ifstream in(ReferencePath(kUninstall), std::ios::binary);
  ASSERT_TRUE(in) << "no reference at " << ReferencePath(kUninstall);
  const TState reference = prefixstate::FromText(std::string(std::istreambuf_iterator<char>(in), {}));
  const std::string source = "C:\\Download\\Suite";
  const std::string program = PrepareSource(source);
  const TState before = CaptureState();
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(program, "/s"));
  Restart();

  prefixstate::TCallKiller killer(TCallEvent::Moved("setup.exe"));
  programrun::TRunOptions options;
  options.OnDebugEvent = [&](const DEBUG_EVENT& event) { return killer.OnDebugEvent(event); };
  const programrun::TRunResult cut = RunSetup(InstalledSetup(), "/u /s", options);
  ASSERT_TRUE(killer.Killed()) << "the run was not cut (" << killer.Seen() << "); it ended with "
                               << static_cast<int>(cut.ExitCode);
  Restart();
  ASSERT_FALSE(FileExists(InstalledSetup()));
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(program, "/u /s"));
  Restart();
  const TState changes = Differences(before, CaptureState(), RunToRun());
  for (const std::string& entry : prefixstate::Matching(changes, "* " + source + "*"))
    ADD_FAILURE() << "the distribution folder changed: " << entry << ": " << changes.at(entry);
  EXPECT_EQ(prefixstate::Describe(changes), prefixstate::Describe(reference));
}

// Two silent setups started a moment apart, as a deployment script or an impatient double click
// starts them: one installs, the other only brings the first one's window to the front and ends
// with 0, and the prefix changes exactly as by the uninterrupted reference installation.
class SuiteRace : public testing::TestWithParam<int> {};

TEST_P(SuiteRace, TwoSetupsAtOnceInstallOnce) {
  std::ifstream in(ReferencePath(kInstall), std::ios::binary);
  ASSERT_TRUE(in) << "no reference at " << ReferencePath(kInstall);
  const TState reference = prefixstate::FromText(std::string(std::istreambuf_iterator<char>(in), {}));
  const TState before = CaptureState();
  programrun::TRunResult first;
  std::thread firstRun([&] { first = RunSetup(DistSetup(), "/s"); });
  Sleep(static_cast<DWORD>(GetParam()));
  programrun::TRunResult second = RunSetup(DistSetup(), "/s");
  firstRun.join();
  for (const programrun::TRunResult* run : {&first, &second}) {
    ASSERT_TRUE(run->Ended);
    EXPECT_EQ(static_cast<int>(run->ExitCode), 0);
    EXPECT_TRUE(run->Boxes.empty()) << run->Boxes.front();
  }
  Restart();
  EXPECT_EQ(prefixstate::Describe(Differences(before, CaptureState(), RunToRun())),
            prefixstate::Describe(reference));
}

INSTANTIATE_TEST_SUITE_P(Apart, SuiteRace, testing::Values(0, 50, 200),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "ms";
                         });
