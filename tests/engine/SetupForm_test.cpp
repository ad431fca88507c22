// The wizard frame in a real window: page lists by mode, Back and Next, the licence and Modify
// pages, the Finish page by mode, result and restart flag, the Cancel button, the private
// message and the silent run's walk.
#include "engine/wizard/SetupForm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "classlib/Application.h"
#include "engine/Journal.h"
#include "engine/SetupWizard.h"
#include "foundation/RegLib.h"
#include "foundation/StrLib.h"
#include "foundation/WinLib.h"
#include "tests/engine/MsiStandin.h"
#include "tests/support/SetupTestSupport.h"
#include "tests/support/WindowCapture.h"

namespace {

using namespace engine;
using classlib::CreateOwned;

// The journal, the uninstall entry and the restart marker are all named from these two values, so
// the cleanup and the checks build their paths from them as well.
constexpr char kProduct[] = "Flow Product";
constexpr char kVersion[] = "2.0";

// The stored properties of the product these tests run.
TSetupProperties FlowProperties() {
  TSetupProperties props;
  props.DataFile = "Setup.bin";
  props.ProductName = kProduct;
  props.ProductVersion = kVersion;
  props.ProductFolder = "Flow";
  props.Provider = "Maker";
  props.AcceptOS.Include(foundation::wvWinXPP);
  return props;
}

class WizardFlow : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args, std::vector<std::string> lines = {"STS:one", "STS:two"}) {
    dir = std::make_unique<testsupport::ScratchDir>("flow");
    form = std::make_unique<classlib::TForm>(nullptr);
    setup = &setuptest::HostSetup(*form, std::move(args), &shown, *dir);
    setup->ReadProperties(FlowProperties());
    setup->RegisterComponent(lines, {}, {});
    setup->Events.OnBtnClick = [this](foundation::TObject*, TButtonStatus b, const std::string& page, std::string&) {
      clicks.push_back({b, page});
    };
    ASSERT_TRUE(setup->Execute()) << setup->ResultCode();
  }
  void TearDown() override {
    setuptest::DrainQuit();
    journal::DeleteProductJournals(kProduct);
    foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Maker " +
                                                     std::string(kProduct) + " " + kVersion);
    form.reset();
    dir.reset();
  }
  TSetupUI& F() { return setup->Frame(); }
  std::string Page() { return F().Flow.Pages.Strings(static_cast<std::size_t>(F().Flow.Current)); }
  std::string Pages() {
    std::string all;
    for (std::size_t i = 0; i < F().Flow.Pages.Count(); ++i) all += F().Flow.Pages.Strings(i) + ";";
    return all;
  }
  bool Visible(classlib::TControl* c) { return c->Showing() && IsWindowVisible(F().Handle()); }

  // Declared before form, so that even without TearDown the folder outlives the form.
  std::unique_ptr<testsupport::ScratchDir> dir;
  std::unique_ptr<classlib::TForm> form;
  // Not owned here, and to be used only between Start and TearDown.
  TSetup* setup = nullptr;
  std::vector<setuptest::ShownMessage> shown;
  // Neither Start nor TearDown empties this list, so tests that loop look at its last entry.
  std::vector<std::pair<TButtonStatus, std::string>> clicks;
};

TEST_F(WizardFlow, EachModeHasItsPages) {
  const struct {
    std::vector<std::string> args;
    const char* pages;
    const char* welcome;
  } cases[] = {{{}, "Welcome;License;SelectFolder;Install;Finish;", "Welcome!"},
               {{"/u"}, "Welcome;Install;Finish;", "Thank you for using"},
               {{"/m"}, "Welcome;Modify;Install;Finish;", "Welcome!"}};
  for (const auto& c : cases) {
    Start(c.args);
    EXPECT_EQ(Pages(), c.pages);
    EXPECT_EQ(Page(), "Welcome");
    EXPECT_EQ(F().lblWelcome->Caption(), c.welcome);
    EXPECT_FALSE(F().btnBack->Enabled());
    EXPECT_TRUE(F().btnNext->Enabled());
    EXPECT_EQ(F().ActiveSheet(), F().tsWelcome);
    // Ends this mode's run before the next Start replaces form and dir.
    TearDown();
  }
}

TEST_F(WizardFlow, TheLicenceAlwaysStartsRejectedAndAcceptEnablesNext) {
  Start({});
  F().btnNext->Click();
  ASSERT_EQ(Page(), "License");
  EXPECT_TRUE(F().rbReject->Checked());
  EXPECT_FALSE(F().btnNext->Enabled());
  EXPECT_TRUE(F().btnBack->Enabled());
  EXPECT_NE(F().memLicense->Text().find(""), std::string::npos);
  SendMessageA(F().rbAccept->Handle(), BM_CLICK, 0, 0);  // as a user does
  EXPECT_TRUE(F().btnNext->Enabled());
  // Setting the radio from code updates Next just as the user's click does.
  F().rbReject->SetChecked(true);
  EXPECT_FALSE(F().btnNext->Enabled());
  F().rbAccept->SetChecked(true);
  F().btnNext->Click();
  ASSERT_EQ(Page(), "SelectFolder");
  EXPECT_EQ(F().lblTar->Caption(), F().TargetDir);
  EXPECT_TRUE(F().btnBack->Enabled());
  // Next wrote the page mark; Back deletes the mark of the page it returns to.
  EXPECT_EQ(journal::Read(setup->SetupLogPath(), "License").value_or(""), "DONE");
  F().btnBack->Click();
  ASSERT_EQ(Page(), "License");
  EXPECT_FALSE(journal::Read(setup->SetupLogPath(), "License").has_value());
  // An earlier acceptance is not kept: each time the page is shown the choice goes back to Reject,
  // and Next is off until the user accepts again.
  EXPECT_TRUE(F().rbReject->Checked());
  EXPECT_FALSE(F().btnNext->Enabled());
  EXPECT_TRUE(F().btnBack->Enabled());  // moving back from the third page onto the second
  F().btnBack->Click();
  EXPECT_EQ(Page(), "Welcome");
  EXPECT_FALSE(F().btnBack->Enabled());
}

TEST_F(WizardFlow, BrowsingIsOffOnceTheFolderPageWasLeftWithNext) {
  Start({});
  F().btnNext->Click();
  F().btnNext->Click();
  ASSERT_EQ(Page(), "SelectFolder");
  EXPECT_TRUE(F().btnBrowse->Enabled());
  F().btnNext->Click();  // runs the install step too: the script has only status lines
  journal::Write(setup->SetupLogPath(), "SelectFolder", "DONE");
  F().Flow.Current = 2;
  F().ShowPage(1, 2);
  EXPECT_FALSE(F().btnBrowse->Enabled());
}

// Answers the shell's folder browser like a user: selects Folder in it, then presses OK.
class BrowserChooser {
 public:
  // Works on its own thread because the click on Browse does not return until the dialog is
  // closed. Create it before that click.
  explicit BrowserChooser(std::string folder)
      : folder_(std::move(folder)), thread_([this] {
          // Looks every 50 ms, 200 times at most, so it gives up after about ten seconds if no
          // dialog appears.
          for (int i = 0; i < 200 && !done_; ++i) {
            // The dialog is found by its class alone, so no other dialog may be open while this
            // runs.
            HWND dialog = FindWindowA("#32770", nullptr);
            if (dialog) {
              // Gives the browser time to fill its tree before a folder is selected in it.
              Sleep(300);
              // TRUE says that the last argument is a path text rather than an item list. The call
              // waits for the answer, so folder_ stays valid for as long as the dialog reads it.
              SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder_.c_str()));
              // Posted, not sent, so this thread does not wait while the dialog closes.
              PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                           reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
              return;
            }
            Sleep(50);
          }
        }) {}
  // The flag ends the polling early, and the join keeps the members alive until the thread has
  // stopped reading them.
  ~BrowserChooser() {
    done_ = true;
    thread_.join();
  }

 private:
  std::string folder_;
  std::atomic<bool> done_{false};
  // Has to stay the last member: the thread starts as soon as it is built and reads folder_ and
  // done_ at once.
  std::thread thread_;
};

TEST_F(WizardFlow, BrowsingTakesAFolderButIgnoresADriveRoot) {
  Start({});
  // The shell's folder browser uses COM, which has to be started on the thread that opens it.
  CoInitialize(nullptr);
  F().btnNext->Click();
  F().rbAccept->SetChecked(true);
  F().btnNext->Click();
  ASSERT_EQ(Page(), "SelectFolder");
  // Without "only computers": with it the browser's OK button stays disabled for every folder.
  EXPECT_EQ(F().fdTar->BrowseFlags(), 0x000Bu);
  const std::string windows = foundation::GetWindowsDir();
  const std::string before = F().TargetDir;
  // The drive root is tried before and after a real choice. The second time the folder has to
  // remain the Windows folder just chosen, not fall back to the first one.
  const struct {
    std::string chosen;
    std::string expected;  // empty: the folder stays as it was
  } cases[] = {{windows.substr(0, 3), ""}, {windows, windows}, {windows.substr(0, 3), ""}};
  std::string current = before;
  for (const auto& c : cases) {
    {
      // The inner block ends the helper, and so joins its thread, before the results are read.
      BrowserChooser choose(c.chosen);
      F().btnBrowse->Click();
    }
    if (!c.expected.empty()) current = c.expected;
    // Compared without regard to case, since the shell may spell the path differently.
    EXPECT_TRUE(foundation::SameTextAscii(F().TargetDir, current)) << c.chosen << " gave " << F().TargetDir;
    EXPECT_EQ(F().lblTar->Caption(), F().TargetDir) << c.chosen;
  }
  // Guards against a run in which no choice had any effect.
  EXPECT_NE(F().TargetDir, before);
  CoUninitialize();
}

// A refused Next keeps the page and writes no DONE mark, so the page does not count as passed.
// Once the comma is gone the same click goes on through the install step to Finish.
TEST_F(WizardFlow, AFolderWithACommaIsRefusedOnTheFolderPage) {
  Start({});
  F().btnNext->Click();
  F().btnNext->Click();
  ASSERT_EQ(Page(), "SelectFolder");
  F().TargetDir = "C:\\Program Files\\A,B";
  F().btnNext->Click();
  EXPECT_EQ(Page(), "SelectFolder");
  EXPECT_FALSE(journal::Read(setup->SetupLogPath(), "SelectFolder").has_value());
  F().TargetDir = "C:\\Program Files\\AB";
  F().btnNext->Click();
  EXPECT_EQ(Page(), "Finish");
}

TEST_F(WizardFlow, TheModifyPageSwitchesTheModeOnlyWhenAnotherRadioIsChosen) {
  Start({"/m"});
  F().btnNext->Click();
  ASSERT_EQ(Page(), "Modify");
  EXPECT_EQ(setup->SetupMode(), smRepairing);
  EXPECT_FALSE(F().rbUpdate->Visible());  // no Style page: two rows
  EXPECT_LT(F().RepairMsg->Top(), F().UninstallMsg->Top());
  EXPECT_EQ(F().rbRepair->Top(), F().RepairMsg->Top());
  // The rows fit the page: nothing is cut off at the right.
  auto* sheet = dynamic_cast<classlib::TWinControl*>(F().Flow.Pages.Objects(1));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(F().tsModify->Parent(), sheet);
  EXPECT_EQ(F().tsModify->Width(), sheet->ClientWidth());
  EXPECT_EQ(sheet->Width(), F().Width());
  EXPECT_LE(F().RepairMsg->Left() + F().RepairMsg->Width(), F().tsModify->ClientWidth());
  F().rbRepair->SetChecked(true);
  EXPECT_EQ(setup->SetupMode(), smRepairing);
  SendMessageA(F().rbUninstall->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(setup->SetupMode(), smUninstalling);
  EXPECT_EQ(F().Mode, smUninstalling);
  F().rbRepair->SetChecked(true);
  EXPECT_EQ(setup->SetupMode(), smRepairing);
  // The uninstall description names the product.
  EXPECT_EQ(F().UninstallMsg->Caption(), std::string("Remove ") + kProduct + " from your computer.");
}

TEST_F(WizardFlow, AnInstallEndsOnTheFinishPageAndFinishWritesTheEntryAndDropsTheJournal) {
  Start({});
  F().btnNext->Click();
  F().btnNext->Click();
  F().btnNext->Click();  // Install runs and moves on to Finish
  ASSERT_EQ(Page(), "Finish");
  EXPECT_TRUE(F().Finished);
  EXPECT_EQ(setup->ResultCode(), 0);
  EXPECT_EQ(F().lblFinish->Caption(), "Installation successful!");
  EXPECT_EQ(F().btnCancel->Caption(), "&Finish");
  EXPECT_FALSE(F().btnNext->Visible());
  EXPECT_FALSE(F().btnBack->Visible());
  EXPECT_TRUE(F().btnCancel->Default());
  EXPECT_FALSE(F().rdYesToRestart->Visible());
  EXPECT_TRUE(journal::KeyExists(setup->SetupLogPath()));

  F().btnCancel->Click();
  ASSERT_FALSE(clicks.empty());
  EXPECT_EQ(clicks.back().first, bsFinish);
  EXPECT_FALSE(journal::KeyExists(setup->SetupLogPath()));
  const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Maker Flow Product 2.0";
  const std::string uninstall = foundation::ReadRegString(HKEY_LOCAL_MACHINE, key, "UninstallString", "");
  EXPECT_EQ(uninstall.front(), '"');
  EXPECT_NE(uninstall.find("\" /u"), std::string::npos);
  EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, key, "DisplayName", ""), "Maker Flow Product 2.0");
}

TEST_F(WizardFlow, TheFinishPageReportsByModeResultAndRestartFlag) {
  const struct {
    int mode;
    bool finished, reboot;
    const char* text;
    const char* button;
  } cases[] = {{0, true, false, "Installation successful!", "&Finish"},
               {0, false, false, "Installation failed", "Installation failed"},
               {1, false, true, "Uninstallation failed", "Uninstallation failed"},
               {1, true, true, "Uninstallation successful!", "&Finish"},
               {2, false, false, "Upgrade failed", "Upgrade failed"},
               {3, true, false, "Repair successfully", "&Finish"},
               {4, true, false, "Installation successful!", "&Finish"}};
  Start({});
  const int finish = F().Flow.IndexOf("Finish");
  for (const auto& c : cases) {
    F().Mode = c.mode;
    F().Finished = c.finished;
    F().Reboot = c.reboot;
    ASSERT_TRUE(F().ShowPage(0, finish));
    EXPECT_EQ(F().lblFinish->Caption(), c.text) << c.mode;
    EXPECT_EQ(F().btnCancel->Caption(), c.button) << c.mode;
    EXPECT_EQ(F().rdYesToRestart->Visible(), c.reboot);
    EXPECT_EQ(F().lbPleaseRestart->Visible(), c.reboot);
    EXPECT_EQ(F().GetResultText(), c.finished ? "Finished" : c.text);
  }
}

// The application describes the Finish page (the product's main form does, with the suite's
// words for a completed run): after a failure, in every mode, the page keeps the failure text
// that its button shows.
TEST_F(WizardFlow, AFailedRunsFinishPageSaysSoOverTheApplicationsDescription) {
  Start({});
  setup->Events.OnGetDescription = [](TObject*, const std::string& page, classlib::TStaticText* desc) {
    if (page == "Finish" && desc) desc->SetCaption("Completed successfully.");
  };
  const struct {
    int mode;
    const char* failure;
  } modes[] = {
      {0, "Installation failed"}, {1, "Uninstallation failed"}, {2, "Upgrade failed"}, {3, "Repair failed"}};
  const int finish = F().Flow.IndexOf("Finish");
  for (const auto& m : modes) {
    for (bool finished : {true, false}) {
      F().Mode = m.mode;
      F().Finished = finished;
      ASSERT_TRUE(F().ShowPage(0, finish));
      EXPECT_EQ(F().lblFinish->Caption(), finished ? "Completed successfully." : m.failure) << m.mode;
      EXPECT_EQ(F().btnCancel->Caption(), finished ? "&Finish" : m.failure) << m.mode;
    }
  }
}

// The restart note of the Finish page is its text alone: nothing is drawn right of the text.
TEST_F(WizardFlow, TheRestartNoteDrawsNothingAfterItsText) {
  Start({});
  F().Reboot = true;
  F().Finished = true;
  ASSERT_TRUE(F().ShowPage(0, F().Flow.IndexOf("Finish")));
  TTextBevel& note = *F().lbPleaseRestart;
  const int from = note.CaptionText().Left() + note.CaptionText().Width();
  ASSERT_LT(from, note.Width() - 10) << "no room right of the text";
  testsupport::Pixels pixels(note.Width(), note.Height());
  testsupport::CaptureClient(note.Handle(), pixels);
  const COLORREF background = pixels.At(note.Width() - 1, 0);
  int drawn = 0;
  for (int y = 0; y < note.Height(); ++y)
    for (int x = from; x < note.Width(); ++x) drawn += pixels.At(x, y) != background;
  EXPECT_EQ(drawn, 0) << "pixels drawn right of \"" << note.Caption() << "\"";
}

TEST_F(WizardFlow, RestartLaterLeavesTheMarkerAndItsDeletionPending) {
  Start({});
  const std::string marker = foundation::GetWindowsDir() + "\\" + kProduct + kVersion;
  DeleteFileA(marker.c_str());
  F().Reboot = true;
  F().Finished = true;
  F().Flow.Current = F().Flow.IndexOf("Finish");
  F().ShowPage(0, F().Flow.Current);
  EXPECT_TRUE(F().rdYesToRestart->Checked());
  F().rdNotToRestart->SetChecked(true);
  F().btnCancel->Click();
  EXPECT_EQ(clicks.back().first, bsFinish);
  EXPECT_NE(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES);
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                          KEY_READ, &key), ERROR_SUCCESS);
  char pending[8192] = {};
  DWORD size = sizeof pending - 2;
  RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(pending), &size);
  RegCloseKey(key);
  bool found = false;
  for (const char* p = pending; *p; p += strlen(p) + 1)
    found = found || std::string(p).find(std::string(kProduct) + kVersion) != std::string::npos;
  EXPECT_TRUE(found);
  DeleteFileA(marker.c_str());
}

// The system's shutdown calls, recorded instead of made: no test ever restarts the machine.
std::vector<std::string> g_shutdowns;

// Writes a call as text, for example "restart PC 0 reboot"; a forced call would have " force"
// before " reboot". The message is not recorded. TRUE tells the caller that the restart was
// accepted.
BOOL WINAPI RecordRestart(LPSTR machine, LPSTR, DWORD timeout, BOOL force, BOOL reboot) {
  g_shutdowns.push_back(std::string("restart ") + (machine ? machine : "") + " " + std::to_string(timeout) +
                        (force ? " force" : "") + (reboot ? " reboot" : ""));
  return TRUE;
}
BOOL WINAPI RecordExit(UINT flags, DWORD) {
  g_shutdowns.push_back("exit " + std::to_string(flags));
  return TRUE;
}
BOOL WINAPI RecordPowerState(BOOL, BOOL) {
  g_shutdowns.push_back("power");
  return TRUE;
}

// Replaces the shutdown calls for as long as it lives and starts with an empty record. It begins
// from a copy of the system's table, so entries not set here keep their real function. The
// destructor puts the system's calls back, not an earlier replacement, so two of these must not be
// nested.
struct RecordedShutdowns {
  RecordedShutdowns() {
    ShutdownCalls calls = SystemShutdownCalls();
    calls.InitiateSystemShutdownA = RecordRestart;
    calls.ExitWindowsEx = RecordExit;
    calls.SetSystemPowerState = RecordPowerState;
    ShutdownApi() = calls;
    g_shutdowns.clear();
  }
  ~RecordedShutdowns() { ShutdownApi() = SystemShutdownCalls(); }
};

TEST_F(WizardFlow, TheFinishButtonRestartsNowOrLeavesTheMarkerAsChosen) {
  const std::string marker = foundation::GetWindowsDir() + "\\" + kProduct + kVersion;
  const std::string restart = "restart " + foundation::GetComputerNameStr() + " 0 reboot";
  const struct {
    int mode;
    bool finished, reboot, now;
    TButtonStatus button;
    bool restarts, marker;
  } cases[] = {{0, true, true, true, bsFinish, true, false},  {0, true, true, false, bsFinish, false, true},
               {1, false, true, true, bsCancel, true, false}, {4, true, true, false, bsFinish, false, false},
               {0, true, false, true, bsFinish, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.now ? " now" : " later") << " reboot " << c.reboot);
    RecordedShutdowns recorded;
    Start({});
    DeleteFileA(marker.c_str());
    F().Mode = c.mode;
    F().Finished = c.finished;
    F().Reboot = c.reboot;
    F().Flow.Current = F().Flow.IndexOf("Finish");
    ASSERT_TRUE(F().ShowPage(0, F().Flow.Current));
    (c.now ? F().rdYesToRestart : F().rdNotToRestart)->SetChecked(true);
    F().btnCancel->Click();
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks.back().first, c.button);
    EXPECT_EQ(g_shutdowns, c.restarts ? std::vector<std::string>{restart} : std::vector<std::string>{});
    EXPECT_EQ(GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES, c.marker);
    DeleteFileA(marker.c_str());
    TearDown();
  }
}

TEST_F(WizardFlow, CancelElsewhereReportsCancelAndWritesNoMarker) {
  Start({});
  const std::string marker = foundation::GetWindowsDir() + "\\" + kProduct + kVersion;
  // The reboot flag alone must not leave a marker when the user cancels before the Finish page.
  F().Reboot = true;
  F().btnNext->Click();
  F().btnCancel->Click();
  EXPECT_EQ(clicks.back().first, bsCancel);
  EXPECT_EQ(clicks.back().second, "License");
  EXPECT_EQ(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES);
  // Cancelling drops the journal as well, so no half-done run stays recorded.
  EXPECT_FALSE(journal::KeyExists(setup->SetupLogPath()));
}

TEST_F(WizardFlow, ThePrivateMessageClicksOnlyChildrenOfTheFrame) {
  Start({});
  int clicked = 0;
  F().btnBrowse->OnClick = [&](foundation::TObject*) { ++clicked; };
  classlib::TForm other(nullptr);
  other.HandleNeeded();
  auto& stranger = CreateOwned<classlib::TButton>(other);
  stranger.SetParent(&other);
  stranger.OnClick = [&](foundation::TObject*) { ++clicked; };
  SendMessageA(F().Handle(), kWmClickControl, reinterpret_cast<WPARAM>(stranger.Handle()), 0);
  SendMessageA(F().Handle(), kWmClickControl, 12345, 0);
  EXPECT_EQ(clicked, 0);
  SendMessageA(F().Handle(), kWmClickControl, reinterpret_cast<WPARAM>(F().btnBrowse->Handle()), 0);
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(Page(), "Welcome");
}

// The silent run walks the flow itself: by the time Execute returns it has pressed Next on every
// page, Finish on the last, and signalled its end, with the restart left for later.
TEST_F(WizardFlow, ASilentRunWalksEveryPageToFinish) {
  Start({"/s"});
  EXPECT_EQ(setup->ResultCode(), rcSuccess);
  EXPECT_EQ(Page(), "Finish");
  EXPECT_TRUE(F().rdNotToRestart->Checked());
  const std::vector<std::pair<TButtonStatus, std::string>> walked = {
      {bsNext, "Welcome"}, {bsNext, "License"}, {bsNext, "SelectFolder"}, {bsNext, "Install"}, {bsFinish, "Finish"}};
  EXPECT_EQ(clicks, walked);
}

// A silent run on a form nobody sees, as the program runs one: its form's window is the only one
// made, and the run answers no messages on its way (its pages, status texts and progress reach
// no window), so that a message waiting for the program stays in its queue.
TEST(SilentWalk, MakesTheFormsWindowAloneAndLeavesTheMessageQueueAlone) {
  testsupport::ScratchDir dir("quiet");
  dir.Touch("Setup.bin");
  classlib::TForm form(nullptr);
  form.SetClientSize(619, 413);
  auto& setup = classlib::CreateOwned<TSetup>(
      form, setuptest::MakeEnvironment({"/s"}, nullptr, dir.Path(), foundation::GetWindowsDir()));
  setup.SetParent(&form);
  setup.SetAlign(classlib::TAlign::alClient);
  setup.ReadProperties(FlowProperties());
  setup.RegisterComponent({"STS:one", "STS:two"}, {}, {});
  constexpr UINT kWaiting = WM_APP + 7;
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), kWaiting, 25, 0));

  ASSERT_TRUE(setup.Execute()) << setup.ResultCode();
  EXPECT_EQ(setup.ResultCode(), rcSuccess);
  EXPECT_EQ(setup.Frame().Flow.CurrentName(), "Finish");
  EXPECT_TRUE(form.HandleAllocated());
  EXPECT_FALSE(setup.HandleAllocated());
  classlib::ForEachControl(setup, [](classlib::TControl& control) {
    if (auto* windowed = dynamic_cast<classlib::TWinControl*>(&control)) {
      EXPECT_FALSE(windowed->HandleAllocated()) << windowed->Name();
    }
  });
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, kWaiting, kWaiting, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 25u);
  setuptest::DrainQuit();
  journal::DeleteProductJournals(kProduct);
  foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Maker " +
                                                   std::string(kProduct) + " " + kVersion);
}

TEST_F(WizardFlow, TheModifyRadiosTakeTheSystemInstallerTextsOrKeepTheirOwn) {
  ASSERT_TRUE(setuptest::InstallMsiStandin());
  Start({"/m"});
  EXPECT_EQ(F().rbUpdate->Caption(), "&Modify");
  EXPECT_EQ(F().rbRepair->Caption(), "Re&pair");
  EXPECT_EQ(F().rbUninstall->Caption(), "&Remove");
  // The captions are taken while the wizard is being built, so the second half needs a fresh Start
  // after the system installer library is gone.
  TearDown();
  setuptest::RemoveSystemMsi();
  Start({"/m"});
  EXPECT_EQ(F().rbUpdate->Caption(), "");
  EXPECT_EQ(F().rbRepair->Caption(), "rbRepair");
  EXPECT_EQ(F().rbUninstall->Caption(), "rbUninstall");
}

TEST_F(WizardFlow, PageLookupsAndMovesOutsideTheListAreRefused) {
  Start({});
  EXPECT_EQ(F().Flow.IndexOf("License"), 1);
  EXPECT_EQ(F().Flow.IndexOf("license"), -1);
  EXPECT_EQ(F().InsertPageAfter("LICENSE", "Extra", F().tsModify), 1);
  EXPECT_EQ(F().Flow.IndexOf("Extra"), 2);
  EXPECT_EQ(F().InsertPageAfter("Nowhere", "Other", F().tsModify), -1);
  EXPECT_FALSE(F().ShowPage(0, 42));
  EXPECT_FALSE(F().ShowPage(0, -1));
  EXPECT_EQ(Page(), "Welcome");
  // A handler that aims Next at an unknown page leaves the wizard where it is.
  setup->Events.OnBtnClick = [](foundation::TObject*, TButtonStatus, const std::string&, std::string& target) {
    target = "NoSuchPage";
  };
  F().btnNext->Click();
  EXPECT_EQ(Page(), "Welcome");
}

TEST_F(WizardFlow, AJapaneseLocaleGivesTheTextsTheShiftJisCharacterSet) {
  const LCID old = GetThreadLocale();
  SetThreadLocale(MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT));
  Start({});
  // The locale counts only while the wizard is built. It is put back at once, so that later tests
  // on this thread do not inherit it; a failed ASSERT inside Start still returns here.
  SetThreadLocale(old);
  EXPECT_EQ(F().Desc0->Font().Charset(), SHIFTJIS_CHARSET);
  EXPECT_EQ(F().memLicense->Font().Charset(), SHIFTJIS_CHARSET);
  EXPECT_EQ(F().gbTargetDir->Font().Charset(), SHIFTJIS_CHARSET);
  EXPECT_NE(F().lblWelcome->Font().Charset(), SHIFTJIS_CHARSET);  // a label is not a static text
}

TEST_F(WizardFlow, EachPageShowsTheBannerBitmapNamedLikeIt) {
  Start({});
  ASSERT_FALSE(F().BannerImg->Picture().Empty());
  EXPECT_EQ(F().BannerImg->Width(), F().pBanner->Width());
  testsupport::Pixels pixels(F().pBanner->Width(), F().pBanner->Height());
  testsupport::CaptureClient(F().pBanner->Handle(), pixels);
  // The first pixel lies on the banner's white ground, the second on the dark line across it.
  EXPECT_EQ(pixels.At(10, 10), RGB(255, 255, 255));
  const COLORREF line = pixels.At(10, 37);
  // The limit is 384 for the three channels together, so on average each has to be below 128.
  EXPECT_LT(GetRValue(line) + GetGValue(line) + GetBValue(line), 3 * 0x80) << std::hex << line;
}

TEST_F(WizardFlow, TheLayoutPlacesTheButtonsAndTheRightColumn) {
  Start({});
  TSetupUI& f = F();
  EXPECT_EQ(f.pnBtns->Height(), 48);
  // Positions are measured from the panel's right edge. On a panel 500 wide, Cancel stands at 379,
  // Next at 275 and Back at 171.
  EXPECT_EQ(f.btnCancel->Left(), f.pnBtns->Width() - 121);
  EXPECT_EQ(f.btnNext->Left(), f.btnCancel->Left() - 104);
  EXPECT_EQ(f.btnBack->Left(), f.btnNext->Left() - 104);
  EXPECT_EQ(f.btnCancel->Top(), 11);
  EXPECT_EQ(f.btnBrowse->Width(), 37);
  EXPECT_EQ(f.memLicense->Left(), 207);
  // Starting at 207, this width leaves a margin of 22 at the right edge of the frame.
  EXPECT_EQ(f.memLicense->Width(), f.Width() - 229);
  // The page control itself stays hidden and the sheets are children of the frame, which is
  // checked both in the class library and in the real window tree.
  EXPECT_FALSE(f.FPages->Visible());
  EXPECT_EQ(f.tsLicense->Parent(), &f);
  EXPECT_EQ(GetParent(f.tsLicense->Handle()), f.Handle());
}

}  // namespace
