// The install run against the Wine prefix's registry and file system: the free-space rule, the
// folder removal, the uninstall entry by mode, the restart question without a Finish page, a
// resumed run that does not copy again, and a failed copy of the package data file.
#include "engine/InstallRun.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Journal.h"
#include "engine/SetupWizard.h"
#include "engine/Shutdown.h"
#include "foundation/RegLib.h"
#include "foundation/WinLib.h"
#include "tests/support/SetupTestSupport.h"

namespace {

using namespace engine;

using testsupport::Exists;

// Ends with a backslash, so an entry's name can be appended directly.
constexpr char kUninstallRoot[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

DWORD g_free = 0;
BOOL g_diskOk = TRUE;
// Describes a disk with clusters of 8 * 512 = 4096 bytes. The free clusters and the call's success
// come from the two globals, which a test sets before each question.
BOOL WINAPI FakeFreeSpace(LPCSTR, LPDWORD spc, LPDWORD bps, LPDWORD freeClusters, LPDWORD total) {
  *spc = 8;
  *bps = 512;
  *freeClusters = g_free;
  *total = g_free;
  return g_diskOk;
}

// Only the whole clusters in the package size count: 10000 / 4096 gives 2, so 2 free clusters are
// enough and 1 is not. 4095 bytes give 0 and pass on a full disk, while 8192 bytes give exactly 2
// and fail with 1. In the last case the system call fails, which means not enough, whatever the
// free count says.
TEST(InstallRun, ThePackageNeedsItsWholeClustersFree) {
  InstallRunApi().GetDiskFreeSpaceA = FakeFreeSpace;
  const struct {
    std::uint32_t total;
    DWORD free;
    BOOL ok;
    bool enough;
  } cases[] = {{10000, 2, TRUE, true}, {10000, 1, TRUE, false}, {4095, 0, TRUE, true},
               {8192, 1, TRUE, false}, {10000, 100, FALSE, false}};
  for (const auto& c : cases) {
    g_free = c.free;
    g_diskOk = c.ok;
    EXPECT_EQ(EnoughDiskSpace("C:\\", c.total), c.enough) << c.total << " " << c.free;
  }
  // The call table is shared by the whole program, so the system's functions must be put back. The
  // check after it then asks the real drive.
  InstallRunApi() = SystemInstallRunCalls();
  EXPECT_TRUE(EnoughDiskSpace("C:\\", 1000));
}

TEST(InstallRun, FileSizesAreReadByName) {
  testsupport::ScratchDir dir("size");
  HANDLE h = CreateFileA(dir.File("f.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(h, "0123456789", 10, &written, nullptr);
  // The file was opened without sharing, so it has to be closed before its size is read by name.
  CloseHandle(h);
  EXPECT_EQ(GetFileSizeByName(dir.File("f.bin")), 10u);
  // A missing file gives 0, the same answer as an empty one.
  EXPECT_EQ(GetFileSizeByName(dir.File("none.bin")), 0u);
}

// A TSetup for product "Run Product" 2.0 by "Maker", started in the given mode.
class InstallRunTest : public ::testing::Test {
 protected:
  // Builds a scratch folder with a Setup.bin of packageBytes bytes, fills in the properties and
  // runs Execute, so a test starts just before the install step. The component is registered with
  // a size of 4: a test passes 4 for a package that can be copied and 3 for one whose copy must
  // fail. Registry values that decide the mode have to be written before this call.
  void Make(std::vector<std::string> args, std::vector<std::string> lines = {"STS:one"},
            TSetupPageSet pages = {spWelcome, spLicense, spSelectFolder, spInstall, spFinish},
            long packageBytes = 0, bool autoRollback = true) {
    dir = std::make_unique<testsupport::ScratchDir>("run");
    std::string bytes(static_cast<std::size_t>(packageBytes), 'p');
    HANDLE h = CreateFileA(dir->File("Setup.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    setup = std::make_unique<TSetup>(nullptr, setuptest::MakeEnvironment(std::move(args), &shown, dir->Path(),
                                                                          foundation::GetWindowsDir()));
    TSetupProperties props;
    props.DataFile = "Setup.bin";
    props.ProductName = "Run Product";
    props.ProductVersion = "2.0";
    props.ProductFolder = "Run";
    props.Provider = "Maker";
    props.ViewPage = pages;
    props.CompatableVersion = "1.*";
    props.AutoRoolback = autoRollback;
    props.AcceptOS.Include(foundation::wvWinXPP);
    setup->ReadProperties(props);
    // The target lies inside the scratch folder, which keeps the installed files away from real
    // program folders.
    setup->Frame().TargetDir = dir->Path() + "\\target";
    setup->RegisterComponent(lines, {"pkg.dat"}, {4});
    ASSERT_TRUE(setup->Execute()) << setup->ResultCode();
  }
  // Tests also call this between two cases, and the framework calls it once more at the end, so it
  // must work when both pointers are already empty. The registry keys and journals lie outside the
  // scratch folder and have to be deleted by name; a version left there could turn the next
  // install into an upgrade. The fake system calls are replaced here as well, so each case must
  // set its own again after Make.
  void TearDown() override {
    journal::DeleteProductJournals("Run Product");
    foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Run Product");
    for (const char* name : {"Maker Run Product 2.0", "Run Product 1.0", "Maker Run Product 1.0"})
      foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, std::string(kUninstallRoot) + name);
    InstallRunApi() = SystemInstallRunCalls();
    ShutdownApi() = SystemShutdownCalls();
    // The setup object goes before the folder it works in.
    setup.reset();
    dir.reset();
  }
  // The default "(none)" stands for a missing value, so a comparison with it tells whether the
  // entry exists.
  std::string Entry(const std::string& value) {
    return foundation::ReadRegString(HKEY_LOCAL_MACHINE, std::string(kUninstallRoot) + "Maker Run Product 2.0", value,
                                     "(none)");
  }
  // Calls the handler directly, without showing a page. The result starts as false, so a handler
  // that does not set it counts as a failure.
  bool Install() {
    bool result = false;
    setup->Frame().OnInstall(setup.get(), result);  // the Install page's step
    return result;
  }

  std::unique_ptr<testsupport::ScratchDir> dir;
  std::unique_ptr<TSetup> setup;
  std::vector<setuptest::ShownMessage> shown;
};

TEST_F(InstallRunTest, TheUninstallEntryFollowsTheMode) {
  Make({}, {"STS:one"}, {spWelcome, spInstall, spFinish}, 4);
  setup->Settings.ModifyEnabled = true;
  setup->InstallRun().WriteUninstallEntry();
  const std::string program = Entry("DisplayIcon");
  ASSERT_NE(program, "(none)");
  EXPECT_EQ(program.substr(0, setup->GetInstallDir().size()), setup->GetInstallDir());
  EXPECT_EQ(program.substr(program.size() - 2), ",0");
  // DisplayIcon is the program's path followed by ",0". Cutting these two characters gives the
  // path that the uninstall and modify commands must hold in quotes, followed by /u or /m.
  const std::string path = program.substr(0, program.size() - 2);
  EXPECT_EQ(Entry("UninstallString"), "\"" + path + "\" /u");
  EXPECT_EQ(Entry("ModifyPath"), "\"" + path + "\" /m");
  EXPECT_EQ(Entry("DisplayName"), "Maker Run Product 2.0");
  EXPECT_EQ(setup->InstallRun().GetUninstallKeyName(), "Maker Run Product 2.0");

  setup->Settings.AllowUnInstall = false;
  // Deletes the entry written above; otherwise the later check for "(none)" would find the old
  // one.
  TearDown();
  Make({}, {"STS:one"}, {spWelcome, spInstall, spFinish}, 4);
  setup->Settings.AllowUnInstall = false;
  setup->InstallRun().WriteUninstallEntry();
  EXPECT_EQ(Entry("DisplayName"), "(none)");

  // Uninstalling deletes it.
  setup->Settings.AllowUnInstall = true;
  setup->InstallRun().WriteUninstallEntry();
  TearDown();
  // Written by hand after TearDown, which would have deleted it. The same call that creates the
  // entry in an install must remove it in a run started with /u.
  foundation::WriteRegString(HKEY_LOCAL_MACHINE, std::string(kUninstallRoot) + "Maker Run Product 2.0", "DisplayName", "x");
  Make({"/u"}, {"STS:one"}, {spWelcome, spInstall, spFinish}, 4);
  setup->InstallRun().WriteUninstallEntry();
  EXPECT_EQ(Entry("DisplayName"), "(none)");
}

TEST_F(InstallRunTest, UpgradingRemovesTheOlderEntryUnderBothNames) {
  // The stored version is what makes the following Make an upgrade, so it has to be there first.
  foundation::WriteRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Run Product", "Version", "1.0");
  foundation::WriteRegString(HKEY_LOCAL_MACHINE, std::string(kUninstallRoot) + "Run Product 1.0", "DisplayName", "old");
  foundation::WriteRegString(HKEY_LOCAL_MACHINE, std::string(kUninstallRoot) + "Maker Run Product 1.0", "DisplayName", "old");
  Make({}, {"STS:one"}, {spWelcome, spInstall, spFinish}, 4);
  ASSERT_EQ(setup->SetupMode(), smUpgrading);
  setup->InstallRun().WriteUninstallEntry();
  // The older entry may be named with or without the provider, so both forms are planted and both
  // must disappear.
  for (const char* name : {"Run Product 1.0", "Maker Run Product 1.0"})
    EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, std::string(kUninstallRoot) + name, "DisplayName", "gone"),
              "gone") << name;
  EXPECT_EQ(Entry("DisplayName"), "Maker Run Product 2.0");
}

TEST_F(InstallRunTest, FoldersAreRemovedUpToTheirDepthAndNeverTheDrive) {
  Make({}, {"STS:one"}, {spWelcome, spInstall, spFinish}, 4);
  const std::string a = dir->Path() + "\\A", b = a + "\\B";
  CreateDirectoryA(a.c_str(), nullptr);
  CreateDirectoryA(b.c_str(), nullptr);
  // The path may end with a backslash. A depth of 2 removes B and then A, and stops before the
  // scratch folder, although that is their parent.
  engine::RemoveFolders(b + "\\", 2);
  EXPECT_FALSE(Exists(b));
  EXPECT_FALSE(Exists(a));
  EXPECT_TRUE(Exists(dir->Path()));
  CreateDirectoryA("C:\\rf-depth", nullptr);
  engine::RemoveFolders("C:\\rf-depth\\", 5);  // removes the folder, then stops at C:
  EXPECT_FALSE(Exists("C:\\rf-depth"));
  EXPECT_TRUE(Exists("C:\\windows"));
}

// The option, the reboot flag and the user's answer go in; the question's text and whether a
// restart starts are expected to come out.
struct RestartCase {
  TRebootOption option;
  bool reboot;
  int answer;
  const char* asked;  // nullptr: no question
  bool restarts;
};

// The fakes have no parameter for a test object, so they pass their answers and records through
// these globals, which the test resets for each case.
std::vector<std::string> g_asked;
int g_answer = IDNO;
int g_restarts = 0;
int FakeBox(const std::string& text, const std::string&, UINT) {
  g_asked.push_back(text);
  return g_answer;
}
// Counts the request and reports success, so the run goes on as if a restart had begun.
BOOL WINAPI FakeInitiate(LPSTR, LPSTR, DWORD, BOOL, BOOL) {
  ++g_restarts;
  return TRUE;
}

TEST_F(InstallRunTest, WithoutAFinishPageTheRunAsksForTheRestartByItsOption) {
  const std::string both = "You must restart the computer for the changes to take effect.\r\nDo you want to restart now?";
  const std::string must = "You must restart the computer for the changes to take effect.";
  // The two "Depend" options ask only if the reboot flag is set, while roOption and roForce ask
  // here with the flag off. The option kinds offer a choice, so IDNO means no restart; the force
  // kinds only announce it and are answered with IDOK.
  const RestartCase cases[] = {
      {roDependOption, true, IDYES, both.c_str(), true},  {roDependOption, true, IDNO, both.c_str(), false},
      {roDependOption, false, IDYES, nullptr, false},     {roOption, false, IDYES, both.c_str(), true},
      {roForce, false, IDOK, must.c_str(), true},         {roDependForce, false, IDOK, nullptr, false},
      {roDependForce, true, IDOK, must.c_str(), true},
  };
  for (const auto& c : cases) {
    // The page set has no spFinish, which leaves the question to the run itself. The 4 bytes let
    // the package copy succeed, so the run gets as far as asking.
    Make({}, {"STS:one"}, {spWelcome, spInstall}, 4);
    InstallRunApi().MessageBoxA = FakeBox;
    // Starts from the system's table and replaces just the call that would really shut the machine
    // down.
    ShutdownCalls calls = SystemShutdownCalls();
    calls.InitiateSystemShutdownA = FakeInitiate;
    ShutdownApi() = calls;
    g_asked.clear();
    g_answer = c.answer;
    g_restarts = 0;
    setup->Settings.RebootOption = c.option;
    setup->SetReboot(c.reboot);
    EXPECT_TRUE(Install());
    EXPECT_EQ(setup->ResultCode(), 0);
    if (c.asked) {
      ASSERT_EQ(g_asked.size(), 1u) << c.option;
      EXPECT_EQ(g_asked[0], c.asked);
    } else {
      EXPECT_TRUE(g_asked.empty()) << c.option;
    }
    EXPECT_EQ(g_restarts, c.restarts ? 1 : 0) << c.option;
    // The entry is written just before a restart that the run itself starts.
    EXPECT_EQ(Entry("DisplayName") != "(none)", c.restarts) << c.option;
    // Removes the uninstall entry too, so the next case cannot pass its check on an entry written
    // by this one.
    TearDown();
  }
  // With a Finish page the run never asks.
  Make({}, {"STS:one"}, {spWelcome, spInstall, spFinish}, 4);
  InstallRunApi().MessageBoxA = FakeBox;
  g_asked.clear();
  // roForce asks even without the reboot flag, so silence here can only come from the Finish page.
  setup->Settings.RebootOption = roForce;
  EXPECT_TRUE(Install());
  EXPECT_TRUE(g_asked.empty());
}

TEST_F(InstallRunTest, ASuccessfulRunCopiesTheProgramAndPackageOnceOnly) {
  Make({}, {"STS:one"}, {spWelcome, spInstall, spFinish}, 4);
  ASSERT_TRUE(Install());
  const std::string target = setup->GetInstallDir();
  EXPECT_TRUE(Exists(target + "\\Setup.bin"));
  // The program that gets copied is the running test executable, so the expected file name is
  // taken from its own path.
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string name = self;
  name = name.substr(name.find_last_of('\\') + 1);
  const std::string copy = target + "\\" + name;
  EXPECT_TRUE(Exists(copy));
  // The finished copy is recorded in the journal as a step of its own, and a later run can tell
  // from it that the files were already copied.
  EXPECT_EQ(journal::Read(setup->SetupLogPath(), "999999").value_or(""), "CPY:SETUP.EXE");
  EXPECT_EQ(setup->Frame().pgb->Position(), setup->Frame().pgb->Max());
  // A resumed run under the same journal does not copy again.
  DeleteFileA(copy.c_str());
  DeleteFileA((target + "\\Setup.bin").c_str());
  // Both files are gone now, so a second copy would bring them back; the run must succeed without
  // doing so.
  EXPECT_TRUE(Install());
  EXPECT_FALSE(Exists(copy));
  EXPECT_FALSE(Exists(target + "\\Setup.bin"));
}

TEST_F(InstallRunTest, AFailedPackageCopyIsAFailingStep) {
  // The package data file has the wrong size: the loader fails, so its copy fails after a
  // script that ran to its end.
  for (bool rollback : {false, true}) {
    // 3 bytes against the registered 4 make the package copy fail, by which time the REG line has
    // already written its value.
    Make({}, {"STS:one", "REG:HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Run Product,Probe,1,x"},
         {spWelcome, spInstall, spFinish}, 3, rollback);
    EXPECT_FALSE(Install());
    // Without rollback the result is -100 and the written value stays; with it the result is -106
    // and the value is gone. The mode must read smInstalling afterwards in both cases, although
    // the rollback itself runs in another mode.
    EXPECT_EQ(setup->ResultCode(), rollback ? -106 : -100);
    EXPECT_EQ(setup->SetupMode(), smInstalling);
    const std::string probe = foundation::ReadRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Run Product", "Probe", "");
    EXPECT_EQ(probe, rollback ? "" : "x") << rollback;
    EXPECT_EQ(setup->Frame().lblProc->Caption(), "Installation failed");
    TearDown();
  }
}

// A failed copy of the package data file after the whole script ran rolls every line back,
// last first, in the partner mode, and removes every journal value the run wrote. A repair's
// rollback runs in upgrading mode: a prefixed line in the partner of its prefix's mode, a line
// whose partner mode has no name not at all.
TEST_F(InstallRunTest, AFailedPackageCopyRollsTheWholeScriptBack) {
  const std::string probe = "REG:HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Run Product,Probe,1,x";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> lines;
    std::vector<std::pair<int, int>> steps;  // (line, mode) of the status lines, in order
  } cases[] = {
      {"install", {}, {"STS:a", "STS:b", probe, "STS:c"},
       {{0, smInstalling}, {1, smInstalling}, {3, smInstalling}, {3, smUninstalling}, {1, smUninstalling},
        {0, smUninstalling}}},
      {"repair", {"/m"}, {"STS:a", "(1.*:1)STS:b", "(1.*:4)STS:c", "(2.*:1)STS:d", probe, "STS:e"},
       {{0, smRepairing}, {5, smRepairing}, {1, smInstalling}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The installed version for the prefixes; an install run would become an upgrade by it.
    if (!c.args.empty()) foundation::WriteRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Run Product", "Version", "1.5");
    Make(c.args, c.lines, {spWelcome, spInstall, spFinish}, 3, true);
    std::vector<std::pair<int, int>> steps;
    // The mode has to be read while the event runs, because by the end of the run it is back at
    // smInstalling. The list is declared in the loop and outlives the handler, since TearDown
    // destroys the setup object first.
    setup->Events.OnGetStatus = [&](TObject*, int cmd, std::string&) { steps.push_back({cmd, setup->SetupMode()}); };
    EXPECT_FALSE(Install());
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(setup->ResultCode(), -106);
    EXPECT_EQ(setup->RollbackState(), 2);
    EXPECT_EQ(setup->SetupMode(), smInstalling);
    // The repair's rollback does not undo the unprefixed REG line, so its value remains there,
    // while the install's rollback deletes it.
    EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Run Product", "Probe", "gone"),
              c.args.empty() ? "gone" : "x");
    // A record left in the journal could make a later run take a step that was rolled back for one
    // already done.
    EXPECT_EQ(setuptest::JournalValuesOf("Run Product"), std::vector<std::string>{});
    TearDown();
  }
}

}  // namespace
