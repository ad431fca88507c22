// The real setup.exe from a distribution folder that is not as the build made it, or started with
// switches that are not the program's: a package data file one byte short, one byte long,
// missing, a folder, or held open by another program; no resource library at an interactive
// installation; an install drive with too little free space; switches in another case or form,
// repeated or mixed with unknown ones. Each run ends with the code or the message the program
// defines for it, shows no window when silent, and leaves nothing half-installed: the whole
// prefix is as before, or the suite is installed whole. Each case in a private prefix of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "foundation/RegLib.h"
#include "tests/app/SuiteRun.h"

namespace {

using namespace suiterun;

constexpr char kSource[] = "C:\\Download\\Suite";
constexpr char kWindowClass[] = "TfrmSetupSenkora KX5100";
// The first line of the scripts, the first copy: where a package that cannot be loaded fails.
constexpr char kFirstCopy[] = "ErrorEvent: -100-CPY:VIZudOda.exe {InstallDir}\\VIZudOda.exe";
// The program-files folder on the small drive D: that the disk-space case is given.
constexpr char kSmallDriveFolder[] = "D:\\Program Files";

std::string Package() { return std::string(kSource) + "\\Setup.bin"; }

// Makes the package data file Delta bytes longer (a zero byte) or shorter.
void Resize(int Delta) {
  HANDLE file = CreateFileA(Package().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size{}, end{};
  GetFileSizeEx(file, &size);
  end.QuadPart = size.QuadPart + Delta;
  EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
  CloseHandle(file);
}

// What the user does at the wizard of a run that is not silent.
enum class TUser {
  None,     // a silent run: no wizard is expected
  Refused,  // not silent, but refused before the wizard's first page (the window may show as it
            // closes)
  Cancels,  // Cancel as soon as the wizard shows
  GoesOn,   // Next through the pages, the licence accepted, until a message box came; then Cancel;
            // on a Finish page that reports the failure, its one button
};

// What the run leaves.
enum class TOutcome { Unchanged, Installed };

struct TBadInput {
  const char* Name;
  std::string Args;
  std::function<void()> Damage;  // done to the distribution folder
  int ExitCode;
  std::string Box;  // a text of the one message box the run shows; empty: none
  TUser User;
  TOutcome Outcome;
  std::string FirstError = {};  // the first error of the script log ("/l"), when one is expected
  bool SmallDrive = false;      // the program-files folder is on drive D:, too small for the suite
  bool HoldsPackage = false;    // another program holds the package data file open, shared with no one
};

const std::vector<TBadInput>& Cases() {
  static const std::vector<TBadInput> cases = {
      // A package of the wrong size cannot be loaded: the first copy line fails and the run rolls
      // back (its content beyond the size is trusted: it has no checksum).
      {"PackageOneByteShort", "/s /l", [] { Resize(-1); }, -106, "", TUser::None, TOutcome::Unchanged,
       kFirstCopy},
      {"PackageOneByteLong", "/s /l", [] { Resize(+1); }, -106, "", TUser::None, TOutcome::Unchanged,
       kFirstCopy},
      // At the wizard the same: the Finish page reports the failure, and no message box comes.
      {"PackageOneByteShortAtTheWizard", "", [] { Resize(-1); }, 0, "", TUser::GoesOn, TOutcome::Unchanged},
      // Held open by another program, shared with no one: it cannot be read.
      {"PackageHeldOpen", "/s /l", nullptr, -106, "", TUser::None, TOutcome::Unchanged, kFirstCopy, false,
       true},
      // Missing (or a folder of that name): the run refuses to start. Silent, with the start-up
      // checks' code; at the wizard, with the system's text for a missing file and the name.
      {"PackageMissing", "/s", [] { ASSERT_TRUE(DeleteFileA(Package().c_str())); }, -106, "", TUser::None,
       TOutcome::Unchanged},
      {"PackageAFolder", "/s",
       [] {
         ASSERT_TRUE(DeleteFileA(Package().c_str()));
         ASSERT_TRUE(CreateDirectoryA(Package().c_str(), nullptr));
       },
       -106, "", TUser::None, TOutcome::Unchanged},
      // The wizard, refused, ends with the start-up checks' code too.
      {"PackageMissingAtTheWizard", "", [] { ASSERT_TRUE(DeleteFileA(Package().c_str())); }, -106,
       "Setup.bin", TUser::GoesOn, TOutcome::Unchanged},
      // No resource library: an interactive installation stops at the signature check, with the
      // code of a refused run.
      {"NoResourceLibraryAtTheWizard", "",
       [] { ASSERT_TRUE(DeleteFileA((std::string(kSource) + "\\CustomRes.dll").c_str())); }, -106,
       "|Illegal signature: CustomRes.dll|", TUser::Refused, TOutcome::Unchanged},
      // Too little free space on the install drive: silent, the code alone; at the wizard, the
      // message on the Install page, which the user leaves with Cancel.
      {"DriveTooSmall", "/s", nullptr, -108, "", TUser::None, TOutcome::Unchanged, "", true},
      {"DriveTooSmallAtTheWizard", "", nullptr, 0, "|Insufficient disk space|", TUser::GoesOn,
       TOutcome::Unchanged, "", true},
      // Switches are exact and case-sensitive; unknown arguments are ignored; a repeated switch
      // is one.
      {"SilentTwice", "/s /s", nullptr, 0, "", TUser::None, TOutcome::Installed},
      {"UnknownArgumentsAroundSilent", "/x /s -u /U", nullptr, 0, "", TUser::None, TOutcome::Installed},
      {"UpperCaseSilentIsNoSwitch", "/S", nullptr, 0, "", TUser::Cancels, TOutcome::Unchanged},
      {"DashSilentIsNoSwitch", "-s", nullptr, 0, "", TUser::Cancels, TOutcome::Unchanged},
      {"GluedSwitchesAreNoSwitch", "/s/l", nullptr, 0, "", TUser::Cancels, TOutcome::Unchanged},
      {"LongSilentIsNoSwitch", "/silent", nullptr, 0, "", TUser::Cancels, TOutcome::Unchanged},
  };
  return cases;
}

// Plays the user of TUser at the wizard window; notes whether the wizard showed.
struct TWizardUser {
  TUser User = TUser::None;
  bool BoxAnswered = false;
  bool WizardShown = false;

  void Step(const PROCESS_INFORMATION& Process) {
    const std::vector<HWND> windows = programrun::WindowsOf(Process.dwProcessId, kWindowClass);
    if (windows.empty()) return;
    WizardShown = true;
    if (User == TUser::None || User == TUser::Refused || !programrun::DialogsOf(Process.dwProcessId).empty())
      return;
    const HWND top = windows.front();
    auto click = [&](const char* Text) {
      HWND control = programrun::FindChildByText(top, Text, "Button");
      if (!control || !IsWindowEnabled(control)) return false;
      PostMessageA(control, BM_CLICK, 0, 0);
      return true;
    };
    if (User == TUser::Cancels || BoxAnswered) {
      click("&Cancel");
      return;
    }
    click("Accept");
    click("&Next");
    click("Installation failed");
  }
};

class SuiteBadInput : public testing::TestWithParam<TBadInput> {};

TEST_P(SuiteBadInput, EndsAsDefinedAndLeavesNothingHalfInstalled) {
  const TBadInput& c = GetParam();
  const std::string program = PrepareSource(kSource);
  if (c.Damage) {
    ASSERT_NO_FATAL_FAILURE(c.Damage());
  }
  programrun::TRunOptions options;
  std::string installDir = InstallDir();
  if (c.SmallDrive) {
    // Drive D: of this prefix is a small file system of its own (SETUP_WINE_DRIVE_D).
    ULARGE_INTEGER free{};
    ASSERT_TRUE(GetDiskFreeSpaceExA("D:\\", &free, nullptr, nullptr)) << "no drive D:";
    ASSERT_LT(free.QuadPart, ReadFileBytes(Package()).size());
    for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)"})
      options.Env.emplace_back(variable, kSmallDriveFolder);
    installDir = std::string(kSmallDriveFolder) + "\\Ysel\\" + kLongName;
  }
  const prefixstate::TState before = Capture();
  // Held once captured: the capture reads every file.
  HANDLE held = INVALID_HANDLE_VALUE;
  if (c.HoldsPackage) {
    held = CreateFileA(Package().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
  }

  TWizardUser user{c.User};
  options.BoundMs = 90000;
  options.Step = [&](const PROCESS_INFORMATION& process) { user.Step(process); };
  options.OnDialog = [&](const programrun::TDialog& dialog) {
    programrun::DefaultAnswer(dialog);
    user.BoxAnswered = true;
  };
  std::set<std::string> windows;
  if (c.User == TUser::None) NoteWindows(options, windows);
  const programrun::TRunResult run = RunSetup(program, c.Args, options);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(static_cast<int>(run.ExitCode), c.ExitCode);
  if (c.Box.empty()) {
    EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  } else {
    ASSERT_EQ(run.Boxes.size(), 1u);
    EXPECT_NE(run.Boxes[0].find(c.Box), std::string::npos) << run.Boxes[0];
  }
  if (c.User != TUser::Refused) {
    EXPECT_EQ(user.WizardShown, c.User != TUser::None);
  }
  EXPECT_TRUE(windows.empty()) << "a silent run showed a window of class " << *windows.begin();
  const std::string log = ReadFileBytes(installDir + "Log.txt");
  if (!c.FirstError.empty()) {
    const std::size_t error = log.find("ErrorEvent: ");
    ASSERT_NE(error, std::string::npos) << log;
    EXPECT_EQ(log.substr(error, log.find('\r', error) - error), c.FirstError);
  }

  prefixstate::TAllowList allowed = {
      {"file " + installDir + "Log.txt", "the script log asked for with /l, beside the install folder"},
      {"dir " + installDir.substr(0, installDir.rfind('\\')), "the folder of the script log"}};
  if (c.Outcome == TOutcome::Installed) {
    EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", ""), installDir);
    for (const TPlacedFile& file : ExpectedFiles(PrefixSystem(), installDir))
      EXPECT_TRUE(ReadFileBytes(file.Destination, file.NativeSystem) == StandinBytes(file.PackageFile))
          << file.Destination;
    return;
  }
  const prefixstate::TState changes = Differences(before, Capture(), allowed);
  EXPECT_TRUE(changes.empty()) << prefixstate::Describe(changes);
  if (c.SmallDrive) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("D:\\*", &data);
    bool empty = true;
    if (find != INVALID_HANDLE_VALUE) {
      do empty = empty && (lstrcmpA(data.cFileName, ".") == 0 || lstrcmpA(data.cFileName, "..") == 0);
      while (FindNextFileA(find, &data));
      FindClose(find);
    }
    EXPECT_TRUE(empty) << "the run wrote to drive D:";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SuiteBadInput, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TBadInput>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
