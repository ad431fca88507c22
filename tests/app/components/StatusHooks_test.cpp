// The status hooks against the real system of a private prefix, with the display: the build's
// stand-in suite programs and libraries, the prefix's own regsvr32, real windows and processes,
// the file-protection client on an in-memory driver. The prefix's Windows class decides whether
// installing registers the logon library (EXPECT_INSTALL_REGISTERS).
#include "app/components/StatusHooks.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#include "app/components/SuiteScripts.h"
#include "app/components/SuiteWindows.h"
#include "app/ProductConstants.h"
#include "app/ProtectorPasswords.h"
#include "foundation/FileLib.h"
#include "foundation/Handle.h"
#include "foundation/PsLib.h"
#include "foundation/RegLib.h"
#include "tests/app/AfpDriverFake.h"
#include "tests/support/SetupTestSupport.h"
#include "tests/tools/StandinTestSupport.h"
#include "tools/suite/StandinTag.h"

namespace {

using engine::TSetup;
using foundation::UniqueHandle;
using standintest::HklmKeyExists;
using standintest::ReadWholeFile;
using standintest::WaitUntil;

std::string Standin(std::string_view Name) { return standintest::StandinPath(SUITE_STANDINS, Name); }

// The restart-time operations, their strings joined by zero bytes.
std::string PendingRenames() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ,
                    &key))
    return {};
  std::string data(65536, '\0');
  DWORD size = static_cast<DWORD>(data.size());
  if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr,
                       reinterpret_cast<BYTE*>(data.data()), &size))
    size = 0;
  RegCloseKey(key);
  data.resize(size);
  return data;
}

const std::string kCompPtcMarker = std::string(STANDIN_REGISTERED_KEY) + "\\CompPtc.dll";

bool Regsvr32Running() { return static_cast<bool>(foundation::FindProcessByName("regsvr32.exe")); }

// An installer component in a mode of the command line, with its install folder set, as the
// hooks meet it during a run.
class StatusHooks : public ::testing::Test {
 protected:
  std::unique_ptr<TSetup> Setup(std::vector<std::string> Args) {
    auto environment = engine::CurrentSetupEnvironment();
    environment.Args = std::move(Args);
    auto setup = std::make_unique<TSetup>(nullptr, std::move(environment), macros_);
    setup->Frame().TargetDir = dir_.Path() + "\\";
    setup->Macros().SetBuiltIn(engine::bmInstallDir, dir_.Path());
    return setup;
  }
  // Registers the install folder's logon library as regsvr32 would.
  void RegisterCompPtc() {
    HMODULE library = LoadLibraryA(dir_.File("CompPtc.dll").c_str());
    ASSERT_TRUE(library);
    auto entry = reinterpret_cast<HRESULT(__stdcall*)()>(
        reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    ASSERT_TRUE(entry && entry() == S_OK);
    FreeLibrary(library);
    ASSERT_TRUE(HklmKeyExists(kCompPtcMarker));
  }
  void SetUp() override {
    ASSERT_TRUE(CopyFileA(Standin("CompPtc.dll").c_str(), dir_.File("CompPtc.dll").c_str(), FALSE));
    DeleteFileA(STANDIN_RUN_LOG);
  }
  void TearDown() override {
    if (HklmKeyExists(kCompPtcMarker)) foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, STANDIN_REGISTERED_ROOT);
    DeleteFileA(STANDIN_RUN_LOG);
  }

  engine::TMacroTable macros_;
  // A blank and an environment reference in the folder's name: regsvr32 gets the path quoted and
  // as it stands.
  testsupport::ScratchDir dir_{"status hooks %windir%"};
};

// Installing registers "CompPtc.dll" on the Vista class only, and returns once regsvr32 has
// ended: the library is registered when the hook's line counts as done.
TEST_F(StatusHooks, InstallingRegistersTheLogonLibraryOnVistaOnly) {
  auto setup = Setup({});
  const bool expected = std::string(std::getenv("EXPECT_INSTALL_REGISTERS")) == "1";
  app::CompPtcStatus(*setup, 0, std::string(app::kStatusInstallCompPtc));
  if (!expected) {
    EXPECT_FALSE(Regsvr32Running());
    EXPECT_FALSE(HklmKeyExists(kCompPtcMarker));
    return;
  }
  EXPECT_FALSE(Regsvr32Running());
  ASSERT_TRUE(HklmKeyExists(kCompPtcMarker)) << "not registered";
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kCompPtcMarker, "Path", ""),
            dir_.File("CompPtc.dll"));
}

// Uninstalling runs "regsvr32 /u" and returns only when it has ended: the library is
// unregistered before the script goes on to delete it. A regsvr32.exe planted in the install
// folder, which is the current folder, is never run.
TEST_F(StatusHooks, UninstallingUnregistersBeforeReturning) {
  RegisterCompPtc();
  ASSERT_TRUE(CopyFileA(Standin("ShlCmd.exe").c_str(), dir_.File("regsvr32.exe").c_str(), FALSE));
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  SetCurrentDirectoryA(dir_.Path().c_str());
  auto setup = Setup({"/u"});
  app::CompPtcStatus(*setup, 1, std::string(app::kStatusInstallCompPtc));
  SetCurrentDirectoryA(previous);
  EXPECT_FALSE(HklmKeyExists(kCompPtcMarker)) << "still registered when the hook returned";
  EXPECT_FALSE(HklmKeyExists(STANDIN_REGISTERED_ROOT));
  EXPECT_FALSE(Regsvr32Running());
  EXPECT_EQ(ReadWholeFile(STANDIN_RUN_LOG), "") << "the planted regsvr32.exe ran";
}

// A library regsvr32 cannot unregister (missing) ends the wait as soon as regsvr32 ends.
TEST_F(StatusHooks, AFailingRegsvr32EndsTheWait) {
  DeleteFileA(dir_.File("CompPtc.dll").c_str());
  auto setup = Setup({"/u"});
  app::CompPtcStatus(*setup, 1, std::string(app::kStatusInstallCompPtc));
  EXPECT_FALSE(Regsvr32Running());
}

// Other modes and other texts leave the registration alone (status texts compare exactly).
TEST_F(StatusHooks, OtherModesAndTextsRegisterNothing) {
  RegisterCompPtc();
  const struct {
    std::vector<std::string> Args;
    int Mode;
    std::string Status;
  } cases[] = {
      {{"/g"}, 2, std::string(app::kStatusInstallCompPtc)},
      {{"/m"}, 3, std::string(app::kStatusInstallCompPtc)},
      {{"/u"}, 1, "{installcompptc}"},
      {{"/u"}, 1, std::string(app::kStatusInstallVovSys)},
      {{"/u"}, 1, "{INSTALLDrivers}"},
  };
  for (const auto& c : cases) {
    auto setup = Setup(c.Args);
    app::CompPtcStatus(*setup, c.Mode, c.Status);
    EXPECT_FALSE(Regsvr32Running()) << c.Status << " in mode " << c.Mode;
    EXPECT_TRUE(HklmKeyExists(kCompPtcMarker)) << c.Status << " in mode " << c.Mode;
  }
  EXPECT_TRUE(app::FPDriverBeforeInstall());
}

// A stand-in program of the suite, started from the build's stand-in files.
struct Program {
  Program() = default;
  Program(Program&&) = default;
  Program& operator=(Program&&) = default;
  UniqueHandle process;
  bool Running() const { return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT; }
  bool EndsWithin30s() const { return WaitForSingleObject(process.get(), 30000) == WAIT_OBJECT_0; }
  ~Program() {
    if (process && Running()) TerminateProcess(process.get(), 9);
  }
};

Program StartProgram(const std::string& Path) {
  std::string commandLine = "\"" + Path + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  Program program;
  if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    program.process.reset(pi.hProcess);
  }
  return program;
}

Program StartStandin(std::string_view Name) { return StartProgram(Standin(Name)); }

// Uninstalling closes the password bank's and the launcher's windows at their own lines, and the
// system unit's five programs and its tray wizard at its line; every other text and mode leaves
// them running.
TEST_F(StatusHooks, UninstallingEndsTheSuitesRunningPrograms) {
  const char* windowPrograms[] = {"About.exe",   "SysSet.exe",  "FirstWzd.exe", "Backup.exe",
                                  "Restore.exe", "PwdBank.exe", "FPLaunch.exe"};
  std::map<std::string, Program> programs;
  for (const char* name : windowPrograms) programs[name] = StartStandin(name);
  programs["VovWzd.exe"] = StartStandin("VovWzd.exe");
  for (const auto& [name, program] : programs) ASSERT_TRUE(program.process) << name;
  for (std::string_view c : app::kSystemWindowClasses)
    ASSERT_TRUE(WaitUntil([c] { return standintest::WindowShown(c); })) << c;
  ASSERT_TRUE(WaitUntil([] { return standintest::WindowShown(app::kPwdBankWindowClass); }));
  ASSERT_TRUE(WaitUntil([] { return standintest::WindowShown(app::kFPLaunchWindowClass); }));

  auto installing = Setup({});
  auto uninstalling = Setup({"/u"});
  app::RunStatusHooks(*uninstalling, "{INSTALLDrivers}");
  app::RunStatusHooks(*installing, std::string(app::kStatusUninstallPwdBank));
  app::RunStatusHooks(*installing, std::string(app::kStatusUninstallFPLaunch));
  app::RunStatusHooks(*installing, std::string(app::kStatusInstallVovSys));
  app::RunStatusHooks(*uninstalling, "{uninstallpwdbankfpap}");
  for (const auto& [name, program] : programs) EXPECT_TRUE(program.Running()) << name;

  app::PwdBankStatus(1, std::string(app::kStatusUninstallPwdBank));
  EXPECT_TRUE(programs["PwdBank.exe"].EndsWithin30s());
  EXPECT_TRUE(programs["FPLaunch.exe"].Running());
  app::FPLaunchStatus(1, std::string(app::kStatusUninstallFPLaunch));
  EXPECT_TRUE(programs["FPLaunch.exe"].EndsWithin30s());
  EXPECT_TRUE(programs["About.exe"].Running());

  app::VovSysStatus(*uninstalling, 1, std::string(app::kStatusInstallVovSys));
  EXPECT_FALSE(programs["VovWzd.exe"].Running()) << "the tray wizard still runs when the hook returned";
  for (const auto& [name, program] : programs) {
    EXPECT_TRUE(program.EndsWithin30s()) << name;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(program.process.get(), &code);
    EXPECT_EQ(code, 0u) << name;
  }
}

// The tray wizard runs from the install folder: when the hook returns, its process is gone and
// the script's next line can delete its file at once.
TEST_F(StatusHooks, TheEndedTrayWizardsFileCanBeDeletedAtOnce) {
  const std::string file = dir_.File("VovWzd.exe");
  ASSERT_TRUE(CopyFileA(Standin("VovWzd.exe").c_str(), file.c_str(), FALSE));
  Program wizard = StartProgram(file);
  ASSERT_TRUE(wizard.process);
  ASSERT_TRUE(
      WaitUntil([] { return static_cast<bool>(foundation::FindProcessByName(app::kVovWzdProcessName)); }));
  auto uninstalling = Setup({"/u"});
  app::VovSysStatus(*uninstalling, 1, std::string(app::kStatusInstallVovSys));
  EXPECT_FALSE(wizard.Running());
  EXPECT_FALSE(foundation::FindProcessByName(app::kVovWzdProcessName));
  EXPECT_TRUE(DeleteFileA(file.c_str())) << "error " << GetLastError();
}

// The resource library that the program loaded is copied into the install folder when
// installing and in every silent run, never over a file there; uninstalling deletes it and
// removes every file-protection entry.
class CustomResCopy : public StatusHooks {
 protected:
  static void SetUpTestSuite() {
    char path[MAX_PATH];
    const std::string program(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
    beside_ = program.substr(0, program.rfind('\\')) + "\\CustomRes.dll";
    ASSERT_TRUE(CopyFileA(SETUP_CUSTOMRES_DLL, beside_.c_str(), FALSE));
    app::LoadProductConstants();
    ASSERT_EQ(app::CustomResPath(), foundation::AnsiToWide(beside_));
  }
  static void TearDownTestSuite() {
    app::FreeProductConstants();
    DeleteFileA(beside_.c_str());
  }
  std::string Target() const { return dir_.File("CustomRes.dll"); }
  static std::string beside_;
};
std::string CustomResCopy::beside_;

TEST_F(CustomResCopy, CopiedWhenInstallingOrSilentAndNeverOverAFile) {
  const std::string library = ReadWholeFile(beside_);
  const struct {
    std::vector<std::string> Args;
    int Mode;
    const char* Before;  // the target's content before, or null for none
    const char* After;   // "library" for a copy of the loaded library, or null for none
  } cases[] = {
      {{}, 0, nullptr, "library"},         {{}, 0, "a file of the suite", "a file of the suite"},
      {{"/m"}, 3, nullptr, nullptr},       {{"/m", "/s"}, 3, nullptr, "library"},
      {{"/g"}, 2, nullptr, nullptr},       {{"/g", "/s"}, 2, "a file of the suite", "a file of the suite"},
      {{"/u", "/s"}, 1, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    DeleteFileA(Target().c_str());
    if (c.Before) std::ofstream(Target(), std::ios::binary) << c.Before;
    auto setup = Setup(c.Args);
    app::VovSysStatus(*setup, c.Mode, std::string(app::kStatusInstallVovSys));
    if (!c.After) {
      EXPECT_FALSE(standintest::PathExists(Target()));
    } else {
      EXPECT_EQ(ReadWholeFile(Target()), std::string(c.After) == "library" ? library : c.After);
    }
    EXPECT_FALSE(setup->Reboot());
  }
}

TEST_F(CustomResCopy, UninstallingDeletesItAndEveryProtectionEntry) {
  afptest::FakeDriver driver;
  driver.ansiPassword = app::kProtectorDefaultPassword;
  driver.unicodePassword = app::kSetupProtectionPassword;
  driver.entries = {
      afptest::Entry(1, L"*\\Application Data\\Ysel\\Senkora KX5100\\BioUser.ud5", L"", L"*", L"a.exe"),
      afptest::Entry(2, L"C:\\x")};
  auto installing = Setup({});
  app::VovSysStatus(*installing, 0, std::string(app::kStatusInstallVovSys));
  EXPECT_EQ(driver.entries.size(), 2u) << "entries removed when installing";
  ASSERT_TRUE(standintest::PathExists(Target()));
  SetFileAttributesA(Target().c_str(), FILE_ATTRIBUTE_READONLY);
  auto uninstalling = Setup({"/u"});
  app::VovSysStatus(*uninstalling, 1, std::string(app::kStatusInstallVovSys));
  EXPECT_FALSE(standintest::PathExists(Target()));
  EXPECT_TRUE(driver.entries.empty());
  EXPECT_TRUE(driver.committedOnce);
  EXPECT_EQ(driver.violations, std::vector<std::string>{});
  EXPECT_FALSE(uninstalling->Reboot());
  // The second system unit's line finds nothing left to do.
  app::VovSysStatus(*uninstalling, 1, std::string(app::kStatusInstallVovSys));
  EXPECT_FALSE(uninstalling->Reboot());
}

// A library held open cannot be deleted now: its deletion waits for the restart, which the run
// then asks for.
TEST_F(CustomResCopy, AHeldLibraryGoesAtTheRestart) {
  ASSERT_TRUE(CopyFileA(beside_.c_str(), Target().c_str(), FALSE));
  UniqueHandle held(CreateFileA(Target().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  auto uninstalling = Setup({"/u"});
  app::VovSysStatus(*uninstalling, 1, std::string(app::kStatusInstallVovSys));
  EXPECT_TRUE(uninstalling->Reboot());
  EXPECT_NE(PendingRenames().find(Target()), std::string::npos) << "no deletion scheduled";
}

}  // namespace
