// The real setup.exe, silent, meets a failure at the end of each of the ten components of the
// suite: the component's last line that the system can make fail, made to fail from outside by
// what a user's machine may hold (a newer file answered Cancel or kept, a key no one may write, a
// value of another type, a file in use or a folder in the way where restart-time moves are
// refused, a folder in a shortcut's place). The script log shows which line failed with which
// code; the run rolls back and ends with -106, and the whole prefix is as before the run. Each
// case in a private prefix of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <sddl.h>

#include <functional>

#include "app/components/SuiteScripts.h"
#include "foundation/FileLib.h"
#include "foundation/RegLib.h"
#include "foundation/StrLib.h"
#include "tests/app/SuiteRun.h"

namespace {

using namespace suiterun;

constexpr char kSource[] = "C:\\Download\\Suite";
constexpr char kQuestion[] = "Destination file is the latest version. Do you want to overwrite?";

// The failure a case sets up before the run, and what it holds while the setup runs.
class TFailure {
 public:
  TFailure() = default;
  TFailure(const TFailure&) = delete;
  TFailure& operator=(const TFailure&) = delete;
  ~TFailure() { Release(); }

  // A file of version 2.0.0.0 at Path (a library of resources only, so no program).
  void PlaceNewerFile(const std::string& Path) {
    foundation::ForceDirectories(foundation::FolderPart(Path));
    ASSERT_TRUE(CopyFileA(std::getenv("VERSIONED_DLL"), Path.c_str(), FALSE)) << Path;
  }
  // A file at Path with a few bytes.
  void PlaceFile(const std::string& Path) {
    foundation::ForceDirectories(foundation::FolderPart(Path));
    HANDLE file = CreateFileA(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Path;
    DWORD written = 0;
    WriteFile(file, "in the way", 10, &written, nullptr);
    CloseHandle(file);
  }
  // Path opened and shared with no one from the start of the run to its end.
  void Hold(const std::string& Path) { toHold_.push_back(Path); }
  // Takes the holds: once the prefix is captured, whose capture reads every file.
  void Arm() {
    for (const std::string& path : toHold_) {
      HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
      held_.push_back(file);
    }
  }
  // Root\Key (created when missing) may be read by everyone and written by no one.
  void RefuseWrites(HKEY Root, const std::string& Key) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(Root, Key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << Key;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Denied: setting values and making subkeys; allowed: everything else.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(D;;0x6;;;WD)(A;;KA;;;WD)",
                                                                     SDDL_REVISION_1, &descriptor, nullptr));
    EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS) << Key;
    LocalFree(descriptor);
    RegCloseKey(key);
  }
  // No operation can be left to the restart: the system's list of them cannot be written.
  void RefuseRestartMoves() {
    RefuseWrites(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager");
  }

  void Release() {
    for (HANDLE file : held_) CloseHandle(file);
    held_.clear();
  }

  static std::string ScriptLog() { return InstallDir() + "Log.txt"; }

  int Answer = 0;                    // the answer to the overwrite question the case brings, or 0 for none
  std::function<void()> AtQuestion;  // done while the question waits for its answer
  std::function<void()> AfterRun;    // takes away what the case put in the run's way

 private:
  std::vector<std::string> toHold_;
  std::vector<HANDLE> held_;
};

struct TLastLineCase {
  int Unit;  // the component, by its position in the registration order
  int Line;  // the failing line, by its position in the component's script
  int Code;  // the code the line fails with
  std::function<void(TFailure&)> Prepare;
};

// Per component: its line that fails, why, and how. STS lines never fail, nor do REG lines that
// write a value (what the write reports does not count), so the components that end with those
// fail at their last line that can.
const std::vector<TLastLineCase>& Cases() {
  static const std::vector<TLastLineCase> cases = {
      // FPDriverSetupLib, last line "CPY:DemoAPI.dll {System}\DemoAPI.dll": a newer DemoAPI.dll in
      // the system folder, and the overwrite question (asked in silent runs too) answered Cancel.
      {0, 22, -100,
       [](TFailure& f) {
         f.PlaceNewerFile(SystemDir() + "\\DemoAPI.dll");
         f.Answer = IDCANCEL;
       }},
      // VovSysSetupLib: its product key line (then two value lines and STS); the product key is
      // there and no one may write it.
      {1, 8, -110, [](TFailure& f) { f.RefuseWrites(HKEY_LOCAL_MACHINE, kProductKey); }},
      // VovSysSetupLib2: its About shortcut (then the product key's lines, made by the first unit
      // already, and STS); an About.lnk is in the Start menu folder, open in another program.
      {2, 9, -111,
       [](TFailure& f) {
         const std::string link = StartMenuFolder() + "\\About.lnk";
         f.PlaceFile(link);
         f.Hold(link);
       }},
      // CompPtcSetupLib: the password filter's item of the multi-string value (then STS); the
      // value holds a plain string.
      {3, 23, -110,
       [](TFailure&) {
         ASSERT_TRUE(foundation::WriteRegString(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Lsa",
                                                "Notification Packages", "scecli"));
       }},
      // PwdBankSetupLib: the copy of PwdBank.exe (then STS); a newer PwdBank.exe is in the install
      // folder, and the overwrite question is answered Cancel.
      {4, 1, -100,
       [](TFailure& f) {
         f.PlaceNewerFile(InstallDir() + "\\PwdBank.exe");
         f.Answer = IDCANCEL;
       }},
      // FPLaunchSetupLib: the toolbar button's key (then its values); the key is there and no one
      // may write it.
      {5, 7, -110,
       [](TFailure& f) {
         f.RefuseWrites(
             HKEY_LOCAL_MACHINE,
             "Software\\Microsoft\\Internet Explorer\\Extensions\\{10954C80-4F0F-11d3-B17C-00C0DFE39736}");
       }},
      // HelpSetupLib, last line the copy of OnlineHelp_FRA.chm: a folder of that name is in the
      // way, and no move can be left to the restart.
      {6, 9, -100,
       [](TFailure& f) {
         ASSERT_TRUE(foundation::ForceDirectories(InstallDir() + "\\Help\\OnlineHelp_FRA.chm"));
         f.RefuseRestartMoves();
       }},
      // HelpSetupLib2, last line the Online Help shortcut, which the first help unit made already:
      // that unit's next copy asks about a newer OnlineHelp_DEU.chm, and while the question waits,
      // a folder takes the shortcut's place (the answer No keeps the newer file). The Start menu
      // folder is there before the run, so the folder in its way is all the case has to take away.
      {7, 8, -111,
       [](TFailure& f) {
         f.PlaceNewerFile(InstallDir() + "\\Help\\OnlineHelp_DEU.chm");
         ASSERT_TRUE(foundation::ForceDirectories(StartMenuFolder()));
         const std::string link = StartMenuFolder() + "\\Online Help.lnk";
         f.Answer = IDNO;
         f.AtQuestion = [link] {
           EXPECT_TRUE(DeleteFileA(link.c_str())) << link;
           EXPECT_TRUE(CreateDirectoryA(link.c_str(), nullptr)) << link;
         };
         f.AfterRun = [link] { EXPECT_TRUE(RemoveDirectoryA(link.c_str())) << link; };
       }},
      // SKAPISetupLib, last line the copy of SKSVC.exe: a SKSVC.exe in use is in the install
      // folder, and no move can be left to the restart.
      {8, 4, -100,
       [](TFailure& f) {
         f.PlaceFile(InstallDir() + "\\SKSVC.exe");
         f.Hold(InstallDir() + "\\SKSVC.exe");
         f.RefuseRestartMoves();
       }},
      // TPMSetupLib, last line the TPM server's registration: a newer tpmsvr.exe that is no program
      // is in the install folder, and the overwrite question is answered No (keep it), so the
      // line cannot start it.
      {9, 1, -101,
       [](TFailure& f) {
         f.PlaceNewerFile(InstallDir() + "\\tpmsvr.exe");
         f.Answer = IDNO;
       }},
  };
  return cases;
}

std::string UnitName(int Unit) {
  return std::string(app::SuiteComponents()[static_cast<std::size_t>(Unit)]->Name);
}

class SuiteRollback : public testing::TestWithParam<TLastLineCase> {};

TEST_P(SuiteRollback, AFailureAtTheComponentsEndIsRolledBackWhole) {
  const TLastLineCase& c = GetParam();
  const std::string program = PrepareSource(kSource);
  TFailure failure;
  ASSERT_NO_FATAL_FAILURE(c.Prepare(failure));
  const prefixstate::TState before = Capture();
  ASSERT_NO_FATAL_FAILURE(failure.Arm());

  programrun::TRunOptions options;
  int questions = 0;
  options.OnDialog = [&](const programrun::TDialog& dialog) {
    if (dialog.Text.find(kQuestion) != std::string::npos && failure.Answer != 0) {
      ++questions;
      if (failure.AtQuestion) failure.AtQuestion();
      programrun::Answer(dialog, failure.Answer);
    } else {
      programrun::DefaultAnswer(dialog);
    }
  };
  std::set<std::string> windows;
  NoteWindows(options, windows);
  const programrun::TRunResult run = RunSetup(program, "/s /l", options);
  failure.Release();
  if (failure.AfterRun) failure.AfterRun();
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(static_cast<int>(run.ExitCode), -106);
  EXPECT_EQ(questions, failure.Answer != 0 ? 1 : 0);
  EXPECT_EQ(run.Boxes.size(), static_cast<std::size_t>(questions)) << run.Boxes.front();
  EXPECT_TRUE(windows.empty()) << "a silent run showed a window of class " << *windows.begin();

  // The failing line is the one the case aims at, with its code: the first error of the log.
  const std::string log = ReadFileBytes(TFailure::ScriptLog());
  const std::size_t error = log.find("ErrorEvent: ");
  ASSERT_NE(error, std::string::npos) << log;
  const std::string line(
      app::SuiteComponents()[static_cast<std::size_t>(c.Unit)]->Lines[static_cast<std::size_t>(c.Line)]);
  EXPECT_EQ(log.substr(error + 12, log.find('\r', error) - error - 12), std::to_string(c.Code) + "-" + line);

  const prefixstate::TState changes = Differences(
      before, Capture(),
      {{"file " + TFailure::ScriptLog(), "the script log asked for with /l, beside the install folder"},
       {"dir " + ProgramFilesDir() + "\\Ysel", "the folder of the script log"},
       {"file C:\\SuiteStandinRuns.log", "the stand-in programs' log of their starts"}});
  EXPECT_TRUE(changes.empty()) << prefixstate::Describe(changes);
}

INSTANTIATE_TEST_SUITE_P(Components, SuiteRollback, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TLastLineCase>& info) {
                           return UnitName(info.param.Unit);
                         });

}  // namespace
