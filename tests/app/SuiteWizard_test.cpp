// The real setup.exe driven like a user under the display: its wizard clicked through to install,
// to repair on the Modify page and to uninstall, each page photographed when the test runner asks
// for pictures (tests/engine/wizard-screens.sh); the licence read back from its window, with and
// without the resource library.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "foundation/RegLib.h"
#include "foundation/StrLib.h"
#include "resources/TextIds.h"
#include "tests/app/SuiteRun.h"
#include "tests/devices/StandinFixture.h"
#include "tests/engine/MsiStandin.h"

namespace {

using namespace suiterun;

constexpr char kSource[] = "C:\\Download\\Suite";
constexpr char kWindowClass[] = "TfrmSetupSenkora KX5100";

using programrun::Screenshot;

// One step of a user: wait until a text shows, take the page's picture, then click controls.
struct TStep {
  std::string WaitFor;
  std::string Shot;
  std::vector<std::string> Click;
};

struct TDrive {
  std::vector<TStep> Steps;
  std::size_t Done = 0;
  std::string License = {};  // the licence memo's text, read on the License page

  void Step(const PROCESS_INFORMATION& Process) {
    if (Done >= Steps.size()) return;
    const std::vector<HWND> windows = programrun::WindowsOf(Process.dwProcessId, kWindowClass);
    if (windows.empty()) return;
    const TStep& step = Steps[Done];
    if (!programrun::FindChildByText(windows.front(), step.WaitFor)) return;
    Screenshot(step.Shot);
    if (step.Shot.find("license") != std::string::npos) License = MemoText(windows.front());
    for (const std::string& text : step.Click) {
      HWND control = programrun::FindChildByText(windows.front(), text);
      // Never a click to a disabled control: it would wait for ever.
      if (!control || !IsWindowEnabled(control)) return;
      PostMessageA(control, BM_CLICK, 0, 0);
      Sleep(300);
    }
    ++Done;
  }

  static BOOL CALLBACK FindMemo(HWND Window, LPARAM Found) {
    char cls[64] = {};
    GetClassNameA(Window, cls, sizeof cls);
    if (lstrcmpiA(cls, "Edit") == 0 && (GetWindowLongA(Window, GWL_STYLE) & ES_MULTILINE) &&
        IsWindowVisible(Window)) {
      *reinterpret_cast<HWND*>(Found) = Window;
      return FALSE;
    }
    return TRUE;
  }
  static std::string MemoText(HWND Top) {
    HWND memo = nullptr;
    EnumChildWindows(Top, FindMemo, reinterpret_cast<LPARAM>(&memo));
    if (!memo) return {};
    // A control of another process tells its text only when asked by message.
    std::string text(static_cast<std::size_t>(SendMessageA(memo, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        SendMessageA(memo, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
  }
};

programrun::TRunResult Drive(const std::string& Program, const std::string& Args, TDrive& Drive) {
  programrun::TRunOptions options;
  options.BoundMs = 90000;
  options.Step = [&](const PROCESS_INFORMATION& process) { Drive.Step(process); };
  return RunSetup(Program, Args, options);
}

// The licence as the wizard should show it: the nine pieces of the program's string table, each
// with the company names in place of "{CName1}" and "{CName2}", one a line.
std::string ExpectedLicense(const std::string& Program, const std::string& Name1, const std::string& Name2) {
  HMODULE module = LoadLibraryExA(Program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  std::string text;
  for (int id = IDS_LICENSE_FIRST; id < IDS_LICENSE_FIRST + IDS_LICENSE_PIECES; ++id) {
    char piece[8192] = {};
    LoadStringA(module, static_cast<UINT>(id), piece, sizeof piece);
    text +=
        foundation::ReplaceAll("{CName2}", Name2, foundation::ReplaceAll("{CName1}", Name1, piece)) + "\r\n";
  }
  FreeLibrary(module);
  return text;
}

const std::vector<TStep> kInstall = {
    {"Please follow the installation procedure. Before installation, plug in the fingerprint device and "
     "close "
     "all other applications.",
     "01-install-welcome",
     {"&Next"}},
    {"License agreement", "02-install-license", {"Accept", "&Next"}},
    {"Select destination folder", "03-install-folder", {"&Next"}},
    {"Installation successful!", "04-install-finish", {"Restart the computer later", "&Finish"}},
};

// Each case starts after a restart: the run before it may have left its restart marker.
class SuiteWizard : public testing::Test {
 protected:
  void SetUp() override { Restart(); }
};

TEST_F(SuiteWizard, AUserInstallsRepairsAndRemovesTheSuite) {
  ASSERT_TRUE(setuptest::InstallMsiStandin());  // the Modify page's radio texts
  const std::string program = PrepareSource(kSource);
  TDrive install{kInstall};
  programrun::TRunResult run = Drive(program, "", install);
  ASSERT_TRUE(run.Ended) << "stopped after step " << install.Done;
  EXPECT_EQ(install.Done, install.Steps.size());
  EXPECT_EQ(static_cast<int>(run.ExitCode), 0);
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  EXPECT_EQ(install.License, ExpectedLicense(program, "Ysel", "Palvenor"));
  const std::string dir = InstallDir();
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", ""), dir);
  EXPECT_TRUE(FileExists(dir + "\\SysSet.exe"));
  Restart();

  // A repair through the Modify page puts back a file that went missing.
  DeleteFileA((dir + "\\SysSet.exe").c_str());
  TDrive repair{{
      {"&Next", "05-repair-welcome", {"&Next"}},
      {"Re&pair", "06-repair-modify", {"Re&pair", "&Next"}},
      {"Repair successfully", "07-repair-finish", {"Restart the computer later", "&Finish"}},
  }};
  run = Drive(dir + "\\setup.exe", "/m", repair);
  ASSERT_TRUE(run.Ended) << "stopped after step " << repair.Done;
  EXPECT_EQ(repair.Done, repair.Steps.size());
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  EXPECT_TRUE(ReadFileBytes(dir + "\\SysSet.exe") == StandinBytes("SysSet.exe"));
  Restart();

  TDrive uninstall{{
      {"Follow the instructions to proceed with uninstallation.", "08-uninstall-welcome", {"&Next"}},
      {"Uninstallation successful!", "09-uninstall-finish", {"Restart the computer later", "&Finish"}},
  }};
  run = Drive(dir + "\\setup.exe", "/u", uninstall);
  ASSERT_TRUE(run.Ended) << "stopped after step " << uninstall.Done;
  EXPECT_EQ(uninstall.Done, uninstall.Steps.size());
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  EXPECT_TRUE(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", "").empty());
  EXPECT_FALSE(FileExists(dir + "\\SysSet.exe"));
}

// A repair run turned into a removal on the Modify page clears the sensor's pre-boot store as a
// "/u" run does.
TEST_F(SuiteWizard, RemovingOnTheModifyPageClearsThePreBootStore) {
  ASSERT_TRUE(setuptest::InstallMsiStandin());
  const std::string program = PrepareSource(kSource);
  ASSERT_EQ(static_cast<int>(RunSetup(program, "/s").ExitCode), 0);
  Restart();
  ASSERT_TRUE(devtest::InstallStandin(L"ATSC70.dll"));
  ASSERT_TRUE(devtest::InstallStandin(L"ATSC70PBA.dll"));
  devtest::StandinSession sensor;
  sensor.Script("PBAGetStatus 40\nPBADeleteAllTemplates 0");
  const std::string dir = InstallDir();
  TDrive remove{{
      {"&Next", "13-remove-welcome", {"&Next"}},
      {"&Remove", "14-remove-modify", {"&Remove", "&Next"}},
      {"Uninstallation successful!", "15-remove-finish", {"Restart the computer later", "&Finish"}},
  }};
  const programrun::TRunResult run = Drive(dir + "\\setup.exe", "/m", remove);
  ASSERT_TRUE(run.Ended) << "stopped after step " << remove.Done;
  EXPECT_EQ(remove.Done, remove.Steps.size());
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  EXPECT_TRUE(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", "").empty());
  const std::vector<std::string> calls = sensor.Log();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
            (std::vector<std::string>{"ATOpenSensorA 0 1", "PBAGetStatus 1 1 1", "PBAGetStatus 1 1 1",
                                      "PBADeleteAllTemplates"}));
  EXPECT_EQ(GlobalFindAtomA("FPAES1610"), 0);
}

// A damaged library stops the interactive installation at its message; nothing is installed.
TEST_F(SuiteWizard, ADamagedResourceLibraryShowsTheMessage) {
  const std::string program = PrepareSource(kSource, TCustomRes::Damaged);
  programrun::TRunOptions options;
  options.OnDialog = [](const programrun::TDialog& dialog) {
    Screenshot("12-damaged-library");
    programrun::Answer(dialog, IDOK);
  };
  const programrun::TRunResult run = RunSetup(program, "", options);
  ASSERT_TRUE(run.Ended);
  ASSERT_EQ(run.Boxes.size(), 1u);
  EXPECT_NE(run.Boxes[0].find("|Illegal signature: CustomRes.dll|"), std::string::npos) << run.Boxes[0];
  EXPECT_TRUE(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", "").empty());
}

// Without the resource library an interactive installation stops at the signature check, so the
// wizard is seen in the repair run of a copy installed silently: its label keeps the long product
// name (see the picture), while the folders and keys take the short one.
TEST_F(SuiteWizard, WithoutTheResourceLibraryTheLabelKeepsTheLongName) {
  const std::string program = PrepareSource(kSource, TCustomRes::Missing);
  ASSERT_EQ(static_cast<int>(RunSetup(program, "/s").ExitCode), 0);
  Restart();
  const std::string dir = InstallDir(kShortName);
  ASSERT_TRUE(FileExists(dir + "\\setup.exe"));
  TDrive repair{{{"&Next", "10-nolibrary-repair-welcome", {"&Cancel"}}}};
  const programrun::TRunResult run = Drive(dir + "\\setup.exe", "/m", repair);
  ASSERT_TRUE(run.Ended) << "stopped after step " << repair.Done;
  EXPECT_EQ(repair.Done, repair.Steps.size());
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
}

}  // namespace
