// The main form in this process: the form resource's values and event bindings as the installer
// reads them, and the handlers of the installer's events against the registry of a private prefix
// clone. Texts come from this program's own string table (MainFormTexts.rc), so that the licence
// can end at "{NO}"; the resource library lies beside this program.
#include "app/MainForm.h"

#include <gtest/gtest.h>

#include "app/ProductConstants.h"
#include "app/ProtectorPasswords.h"
#include "classlib/ExtCtrls.h"
#include "classlib/StdCtrls.h"
#include "engine/ResultCodes.h"
#include "engine/wizard/SetupForm.h"
#include "foundation/FileLib.h"
#include "foundation/RegLib.h"
#include "tests/app/AfpDriverFake.h"

namespace {

using app::TfrmSetup;

// The product constants are loaded once for the whole suite, before the first form is built, while
// each test gets a form of its own. setup refers to the object the form holds and is declared
// after it because members are initialised in that order.
class MainForm : public testing::Test {
 protected:
  static void SetUpTestSuite() { app::LoadProductConstants(); }
  static void TearDownTestSuite() { app::FreeProductConstants(); }
  TfrmSetup form{nullptr};
  engine::TSetup& setup = *form.setup;
};

TEST_F(MainForm, FormResourceGivesTheInstallerItsSettingsAndElevenHandlers) {
  EXPECT_EQ(form.GetCustomClassName(), "TfrmSetupSenkora KX5100");
  EXPECT_EQ(form.Caption(), "frmSetup");
  EXPECT_EQ(setup.Name(), "Setup");
  EXPECT_EQ(setup.Parent(), form.pnlBody);
  EXPECT_EQ(setup.Width(), 619);
  EXPECT_EQ(setup.Height(), 410);
  EXPECT_TRUE(setup.Settings.AutoRoolback);
  EXPECT_TRUE(setup.Reboot());
  EXPECT_FALSE(setup.Surface().ShowBanner());
  EXPECT_FALSE(setup.Surface().ShowFooter());
  EXPECT_TRUE(setup.Settings.EnableLeftLogo);
  EXPECT_EQ(setup.ProductVersion(), "1.0.0.0");
  EXPECT_EQ(setup.Provider(), " ");
  EXPECT_EQ(setup.Surface().ButtonWidth(), 120);
  for (int v = foundation::wvUnknown; v < foundation::kWin32VersionCount; ++v) {
    const auto version = static_cast<foundation::TWin32Version>(v);
    EXPECT_EQ(setup.Settings.AcceptOS.Contains(version), v >= foundation::wvWin2000P)
        << foundation::Win32VersionName(version);
  }
  // Eleven bound; the form's two other published handlers and every other event stay unbound.
  EXPECT_TRUE(setup.Surface().OnGetLicense() && setup.Events.OnBeforeCopy && setup.Events.OnBeforeExecute && setup.Events.OnGetStatus &&
              setup.Events.OnDone && setup.Events.OnError && setup.Events.OnGetVersion && setup.Events.OnGetDescription &&
              setup.Events.OnBeforePageChange && setup.Events.OnGetImage && setup.Events.OnBtnClick);
  EXPECT_FALSE(setup.Events.OnGetInstallDir || setup.Events.OnAfterCopy || setup.Events.OnAfterDelete || setup.Events.OnAfterRun ||
               setup.Events.OnBeforeRun || setup.Events.OnBeforeCopySetup || setup.Events.OnAfterPageChange);
}

TEST_F(MainForm, LicenceEndsAtNoAndTakesTheCompanyNames) {
  foundation::TStringList texts;
  setup.Surface().OnGetLicense()(&setup, texts);
  EXPECT_EQ(texts.Text(), "Licence between Ysel and Palvenor.\r\nYselPalvenor {CNAME1}\r\n");
  // Without the resource library the names are empty.
  app::FreeProductConstants();
  foundation::TStringList without;
  setup.Surface().OnGetLicense()(&setup, without);
  EXPECT_EQ(without.Text(), "Licence between  and .\r\n {CNAME1}\r\n");
  app::LoadProductConstants();
}

TEST_F(MainForm, PageDescriptionsByModeForWelcomeAndFinishOnly) {
  classlib::TStaticText desc(nullptr);
  struct Case {
    int mode;
    const char* page;
    const char* text;
  };
  const Case cases[] = {
      {engine::smInstalling, "Welcome", "install welcome"},
      {engine::smInstalling, "Finish", "install finish"},
      {engine::smUninstalling, "Welcome", "uninstall welcome"},
      {engine::smUninstalling, "Finish", "uninstall finish"},
      {engine::smInstalling, "License", "engine's"},
      {engine::smInstalling, "welcome", "engine's"},
      {engine::smRepairing, "Welcome", "engine's"},
      {engine::smUpgrading, "Finish", "engine's"},
  };
  for (const Case& c : cases) {
    setup.SetMode(c.mode);
    desc.SetCaption("engine's");
    setup.Events.OnGetDescription(&setup, c.page, &desc);
    EXPECT_EQ(desc.Caption(), c.text) << c.mode << " " << c.page;
  }
}

TEST_F(MainForm, VersionAndUninstallFolderFromTheProductKey) {
  std::string version = "unchanged";
  setup.Events.OnGetVersion(&setup, version);
  EXPECT_EQ(version, "");  // no product key
  ASSERT_TRUE(foundation::WriteRegString(HKEY_LOCAL_MACHINE, app::kProductKey, "Version", "5.0.1.2"));
  ASSERT_TRUE(foundation::WriteRegString(HKEY_LOCAL_MACHINE, app::kProductKey, "RootDir", "C:\\Suite"));
  setup.Events.OnGetVersion(&setup, version);
  EXPECT_EQ(version, "5.0.1.2");
  std::string dir = "C:\\Default";
  form.SetupGetInstallDir(&setup, dir);
  EXPECT_EQ(dir, "C:\\Default");  // installing: unchanged
  setup.SetMode(engine::smUninstalling);
  form.SetupGetInstallDir(&setup, dir);
  EXPECT_EQ(dir, "C:\\Suite");
  foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, app::kProductKey);
}

TEST_F(MainForm, CopiesGoAheadAndStatusLinesShowNothing) {
  std::string file = "C:\\Suite\\a.dll";
  bool canExec = false;
  setup.Events.OnBeforeCopy(&setup, 3, file, canExec);
  EXPECT_TRUE(canExec);
  EXPECT_EQ(file, "C:\\Suite\\a.dll");
  for (const char* status : {"{INSTALLDrivers}", "{UNINSTALLFPLaunch}", "some text"}) {
    std::string text = status;
    setup.Events.OnGetStatus(&setup, 1, text);  // installing: no hook acts on these
    EXPECT_EQ(text, "") << status;
  }
  bool canChange = true;
  setup.Events.OnBeforePageChange(&setup, "Welcome", "License", canChange);
  EXPECT_TRUE(canChange);
  std::string target = "License";
  setup.Events.OnBtnClick(&setup, engine::bsNext, "Welcome", target);
  EXPECT_EQ(target, "License");
}

// An error in an uninstallation takes back the data-file access that the run was given; an error
// in any other mode leaves the file-protection driver's entries alone.
TEST_F(MainForm, AnErrorTakesBackTheDataFileAccessOfAnUninstallationOnly) {
  afptest::FakeDriver driver;
  driver.ansiPassword = app::kProtectorDefaultPassword;
  driver.unicodePassword = app::kSetupProtectionPassword;
  wchar_t path[MAX_PATH];
  const std::wstring module(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
  const std::wstring program = module.substr(module.rfind(L'\\') + 1);
  const std::wstring dataFile = L"*\\" + foundation::AnsiToWide(app::AppDataSubPath()) + L"BioUser.ud5";
  const afptest::FakeEntry other = afptest::Entry(1, L"C:\\Secret\\*", L"", L"*", program, 0, 2);
  const afptest::FakeEntry data = afptest::Entry(7, dataFile, L"", L"*", L"FPLaunch.exe;" + program, 1, 9);
  for (int mode : {engine::smInstalling, engine::smUpgrading, engine::smRepairing, engine::smUninstalling}) {
    SCOPED_TRACE(mode);
    driver.entries = {other, data};
    driver.requests.clear();
    setup.SetMode(mode);
    setup.Events.OnError(&setup, 3, mode, engine::rcCopyFailed);
    ASSERT_EQ(driver.entries.size(), 2u);
    EXPECT_EQ(driver.entries[0].string4, program);
    if (mode == engine::smUninstalling) {
      EXPECT_EQ(driver.entries[1].string4, L"FPLaunch.exe");
    } else {
      EXPECT_EQ(driver.entries[1].string4, L"FPLaunch.exe;" + program);
      EXPECT_TRUE(driver.requests.empty()) << "the driver was asked";
    }
  }
  EXPECT_FALSE(driver.committedOnce);
  EXPECT_EQ(driver.violations, std::vector<std::string>{});
}

TEST_F(MainForm, TheWizardAsksForItsBannerOnly) {
  classlib::TImage image(nullptr);
  classlib::TImage* picture = &image;
  for (engine::TBitmpKind kind : {engine::ikContent, engine::ikFooter}) {
    setup.Events.OnGetImage(&setup, "Welcome", kind, picture);
    EXPECT_TRUE(image.Picture().Empty()) << kind;
  }
  setup.Events.OnGetImage(&setup, "Welcome", engine::ikBanner, picture);
  EXPECT_EQ(image.Picture().Width(), 619);
  EXPECT_EQ(image.Picture().Height(), 45);
}

TEST_F(MainForm, PaintingLeavesTheButtonsEnabledAsTheyWere) {
  engine::TSetupUI& frame = setup.Frame();
  for (bool next : {true, false}) {
    frame.btnNext->SetEnabled(next);
    frame.btnCancel->SetEnabled(!next);
    form.FormPaint(&form);
    EXPECT_EQ(frame.btnNext->Enabled(), next);
    EXPECT_EQ(frame.btnCancel->Enabled(), !next);
    for (classlib::TButton* button : {frame.btnBack, frame.btnNext, frame.btnCancel}) {
      EXPECT_TRUE(button->Font().Bold());
      EXPECT_EQ(button->Height(), 26);
    }
  }
  // A button with the keyboard focus keeps it.
  form.Show();
  frame.btnNext->SetEnabled(true);
  for (classlib::TButton* button : {frame.btnNext, frame.btnCancel}) {
    button->SetFocus();
    ASSERT_EQ(GetFocus(), button->Handle());
    form.FormPaint(&form);
    EXPECT_EQ(GetFocus(), button->Handle()) << button->Caption();
  }
}

}  // namespace
