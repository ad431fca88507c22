// The real setup.exe driven like a user under the display: its wizard clicked through to install,
// to repair on the Modify page and to uninstall, each page photographed when the test runner asks
// for pictures (tests/engine/wizard-screens.sh); the licence read back from its window, with and
// without the resource library.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "foundation/FileLib.h"
#include "foundation/RegLib.h"
#include "foundation/StrLib.h"
#include "resources/TextIds.h"
#include "tests/app/SuiteRun.h"
#include "tests/devices/StandinFixture.h"
#include "tests/engine/MsiStandin.h"
#include "tests/support/WindowCapture.h"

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

// What the Select-folder page shows as its folder, against Folder. The label is painted on its
// group box, so its text is no window's text: its row is read from the screen (10 pixels into the
// box, 28 down, 20 high, ending 5 pixels before the browse button) and must be, pixel for pixel,
// Folder drawn there as a label draws a path (shortened with "..." when it is too long), in the
// frame's font and the window text colour on the box's background. Empty when it is; else why not.
std::string FolderMismatch(HWND Top, const std::string& Folder, const std::string& BoxCaption) {
  HWND box = programrun::FindChildByText(Top, BoxCaption);
  HWND browse = box ? programrun::FindChildByText(box, "...") : nullptr;
  if (!browse) return "no folder group box with its browse button";
  RECT button{};
  GetWindowRect(browse, &button);
  MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&button), 2);
  const RECT row{10, 28, button.left - 5, 48};
  const int width = row.right - row.left, height = row.bottom - row.top;
  if (width <= 0) return "no room left of the browse button";
  testsupport::Pixels shown(width, height), expected(width, height);
  POINT origin{row.left, row.top};
  ClientToScreen(box, &origin);
  HDC dc = GetDC(nullptr);
  BitBlt(shown.dc(), 0, 0, width, height, dc, origin.x, origin.y, SRCCOPY);
  const COLORREF background = GetPixel(dc, origin.x - 4, origin.y + height / 2);
  ReleaseDC(nullptr, dc);
  expected.Fill(background);
  HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Microsoft Sans Serif");
  HGDIOBJ old = SelectObject(expected.dc(), font);
  SetBkMode(expected.dc(), TRANSPARENT);
  SetTextColor(expected.dc(), GetSysColor(COLOR_WINDOWTEXT));
  RECT r{0, 0, width, height};
  DrawTextA(expected.dc(), Folder.c_str(), -1, &r, DT_PATH_ELLIPSIS);
  SelectObject(expected.dc(), old);
  DeleteObject(font);
  int differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) differing += shown.At(x, y) != expected.At(x, y);
  if (differing == 0) return {};
  return std::to_string(differing) + " of " + std::to_string(width * height) +
         " pixels differ from " + Folder;
}

// Appends a visible window with a text that reaches past its parent's client area (its text cut
// there), as its class and text, to the text at Out.
BOOL CALLBACK AppendIfPastParent(HWND Window, LPARAM Out) {
  HWND parent = GetParent(Window);
  if (!IsWindowVisible(Window) || !parent || GetWindowTextLengthA(Window) == 0) return TRUE;
  RECT own{}, room{};
  GetWindowRect(Window, &own);
  GetClientRect(parent, &room);
  MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&room), 2);
  if (own.left < room.left || own.top < room.top || own.right > room.right || own.bottom > room.bottom) {
    char cls[64] = {}, text[256] = {};
    GetClassNameA(Window, cls, sizeof cls);
    GetWindowTextA(Window, text, sizeof text);
    *reinterpret_cast<std::string*>(Out) += std::string(cls) + " \"" + text + "\"\n";
  }
  return TRUE;
}

// The visible texts under Top that reach past their parent, one a line.
std::string WindowsPastTheirParent(HWND Top) {
  std::string out;
  EnumChildWindows(Top, AppendIfPastParent, reinterpret_cast<LPARAM>(&out));
  return out;
}

// Appends the text of a visible window and a line end to the text at Out.
BOOL CALLBACK AppendVisibleText(HWND Window, LPARAM Out) {
  char text[1024] = {};
  if (IsWindowVisible(Window) && GetWindowTextA(Window, text, sizeof text) > 0)
    *reinterpret_cast<std::string*>(Out) += std::string(text) + "\n";
  return TRUE;
}

// The texts of the visible windows under Top, one a line.
std::string VisibleTexts(HWND Top) {
  std::string out;
  EnumChildWindows(Top, AppendVisibleText, reinterpret_cast<LPARAM>(&out));
  return out;
}

struct TDrive {
  std::vector<TStep> Steps;
  std::string FolderBox = "Destination folder";  // the caption of the folder page's group box
  std::size_t Done = 0;
  std::string License = {};  // the licence memo's text, read on the License page
  std::string Folder = {};   // the folder page: what its label does not show of the default folder
  std::string Cut = {};      // each page's texts that reach past their parent
  std::string Texts = {};    // the texts of the last page photographed, one a line

  void Step(const PROCESS_INFORMATION& Process) {
    if (Done >= Steps.size()) return;
    const std::vector<HWND> windows = programrun::WindowsOf(Process.dwProcessId, kWindowClass);
    if (windows.empty()) return;
    const TStep& step = Steps[Done];
    if (!programrun::FindChildByText(windows.front(), step.WaitFor)) return;
    Screenshot(step.Shot);
    Texts = VisibleTexts(windows.front());
    if (const std::string cut = WindowsPastTheirParent(windows.front()); !cut.empty())
      Cut += step.Shot + ":\n" + cut;
    if (step.Shot.find("license") != std::string::npos) License = MemoText(windows.front());
    if (step.Shot.find("folder") != std::string::npos)
      Folder = FolderMismatch(windows.front(), InstallDir(), FolderBox);
    for (const std::string& text : step.Click) {
      // A button: a failed run's Finish page shows its button's text above it too.
      HWND control = programrun::FindChildByText(windows.front(), text, "Button");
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

// Text Id of the program's string table in the language Windows picks for this run, as the
// program's windows show it.
std::string Text(const std::string& Program, int Id) {
  HMODULE module = LoadLibraryExA(Program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  char text[4096] = {};
  LoadStringA(module, static_cast<UINT>(Id), text, sizeof text);
  FreeLibrary(module);
  return text;
}

// The installation clicked through, in the language of the run (the test runs in several).
std::vector<TStep> InstallSteps(const std::string& Program) {
  auto t = [&](int id) { return Text(Program, id); };
  return {
      {t(IDS_WELCOME_INSTALL_DESC), "01-install-welcome", {t(IDS_NEXT)}},
      {t(IDS_LICENSE_AGREEMENT), "02-install-license", {t(IDS_ACCEPT), t(IDS_NEXT)}},
      {t(IDS_SELECT_FOLDER), "03-install-folder", {t(IDS_NEXT)}},
      {t(IDS_FINISH_INSTALL_DESC), "04-install-finish", {t(IDS_RESTART_LATER), t(IDS_FINISH)}},
  };
}

// Each case starts after a restart: the run before it may have left its restart marker.
class SuiteWizard : public testing::Test {
 protected:
  void SetUp() override { Restart(); }
};

TEST_F(SuiteWizard, AUserInstallsRepairsAndRemovesTheSuite) {
  ASSERT_TRUE(setuptest::InstallMsiStandin());  // the Modify page's radio texts
  const std::string program = PrepareSource(kSource);
  auto t = [&](int id) { return Text(program, id); };
  TDrive install{InstallSteps(program), t(IDS_DESTINATION_FOLDER)};
  programrun::TRunResult run = Drive(program, "", install);
  ASSERT_TRUE(run.Ended) << "stopped after step " << install.Done;
  EXPECT_EQ(install.Done, install.Steps.size());
  EXPECT_EQ(install.Cut, "");  // no text runs past the window
  EXPECT_EQ(static_cast<int>(run.ExitCode), 0);
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  EXPECT_EQ(install.License, ExpectedLicense(program, "Ysel", "Palvenor"));
  // The folder page showed the folder that the installation then used.
  EXPECT_EQ(install.Folder, "");
  const std::string dir = InstallDir();
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", ""), dir);
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE,
                                      std::string(kUninstallRoot) + "\\Ysel " + kLongName + " 5.0.1.2",
                                      "UninstallString", ""),
            "\"" + dir + "\\setup.exe\" /u");
  EXPECT_TRUE(FileExists(dir + "\\SysSet.exe"));
  Restart();

  // A repair through the Modify page puts back a file that went missing.
  DeleteFileA((dir + "\\SysSet.exe").c_str());
  TDrive repair{{
      {t(IDS_NEXT), "05-repair-welcome", {t(IDS_NEXT)}},
      {"Re&pair", "06-repair-modify", {"Re&pair", t(IDS_NEXT)}},
      {t(IDS_REPAIR_SUCCEEDED), "07-repair-finish", {t(IDS_RESTART_LATER), t(IDS_FINISH)}},
  }};
  run = Drive(dir + "\\setup.exe", "/m", repair);
  ASSERT_TRUE(run.Ended) << "stopped after step " << repair.Done;
  EXPECT_EQ(repair.Done, repair.Steps.size());
  EXPECT_EQ(repair.Cut, "");  // no text runs past the window
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  EXPECT_TRUE(ReadFileBytes(dir + "\\SysSet.exe") == StandinBytes("SysSet.exe"));
  Restart();

  TDrive uninstall{{
      {t(IDS_WELCOME_UNINSTALL_DESC), "08-uninstall-welcome", {t(IDS_NEXT)}},
      {t(IDS_FINISH_UNINSTALL_DESC), "09-uninstall-finish", {t(IDS_RESTART_LATER), t(IDS_FINISH)}},
  }};
  run = Drive(dir + "\\setup.exe", "/u", uninstall);
  ASSERT_TRUE(run.Ended) << "stopped after step " << uninstall.Done;
  EXPECT_EQ(uninstall.Done, uninstall.Steps.size());
  EXPECT_EQ(uninstall.Cut, "");  // no text runs past the window
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  EXPECT_TRUE(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", "").empty());
  EXPECT_FALSE(FileExists(dir + "\\SysSet.exe"));
}

// An installation that fails (a folder stands where its first shortcut goes) and rolls back ends
// on a Finish page that says so: its text and its button give the failure, and the suite's words
// for a completed installation show nowhere.
TEST_F(SuiteWizard, AFailedInstallationSaysSoOnItsFinishPage) {
  const std::string program = PrepareSource(kSource);
  auto t = [&](int id) { return Text(program, id); };
  const std::string inTheWay = StartMenuFolder() + "\\" + t(IDS_SYSTEM_SETTINGS) + ".lnk";
  ASSERT_TRUE(foundation::ForceDirectories(inTheWay));
  std::vector<TStep> steps = InstallSteps(program);
  steps.back() = {t(IDS_INSTALL_FAILED), "finish", {t(IDS_INSTALL_FAILED)}};
  // Pictures of their own: a picture already taken under a name is not waited for again.
  for (TStep& step : steps) step.Shot = "16-failed-" + step.Shot.substr(step.Shot.find('-') + 1);
  TDrive install{steps, t(IDS_DESTINATION_FOLDER)};
  const programrun::TRunResult run = Drive(program, "", install);
  ASSERT_TRUE(run.Ended) << "stopped after step " << install.Done;
  EXPECT_EQ(install.Done, install.Steps.size());
  EXPECT_EQ(install.Cut, "");
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
  EXPECT_EQ(install.Texts.find(t(IDS_FINISH_INSTALL_DESC)), std::string::npos) << install.Texts;
  EXPECT_EQ(install.Texts.find(t(IDS_FINISH) + "\n"), std::string::npos) << install.Texts;
  EXPECT_TRUE(foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", "").empty());
  EXPECT_TRUE(RemoveDirectoryA(inTheWay.c_str()));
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
  EXPECT_EQ(remove.Cut, "");  // no text runs past the window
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

// Without the resource library every installation stops at the signature check, so the wizard
// is seen in the repair run of an installation whose library is gone: the product key names the
// folder of a copy without one. Its label keeps the long product name (see the picture), while
// the folders and keys take the short one.
TEST_F(SuiteWizard, WithoutTheResourceLibraryTheLabelKeepsTheLongName) {
  const std::string program = PrepareSource(kSource, TCustomRes::Missing);
  ASSERT_TRUE(foundation::WriteRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", kSource));
  TDrive repair{{{"&Next", "10-nolibrary-repair-welcome", {"&Cancel"}}}};
  const programrun::TRunResult run = Drive(program, "/m", repair);
  ASSERT_TRUE(run.Ended) << "stopped after step " << repair.Done;
  EXPECT_EQ(repair.Done, repair.Steps.size());
  EXPECT_EQ(repair.Cut, "");  // no text runs past the window
  EXPECT_TRUE(run.Boxes.empty()) << run.Boxes.front();
}

}  // namespace
