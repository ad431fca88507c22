#include "engine/SetupWizard.h"

#include <gtest/gtest.h>

#include "tests/support/SetupTestSupport.h"

namespace {

using namespace engine;
using setuptest::MakeEnvironment;

std::vector<std::string> PageNames(const TSetup& setup) {
  std::vector<std::string> names;
  const auto& list = setup.Frame().Flow.Pages;
  for (std::size_t i = 0; i < list.Count(); ++i) names.push_back(list.Strings(i));
  return names;
}

TEST(SetupWizard, ConstructionGivesTheDocumentedDefaults) {
  TMacroTable macros;
  TSetup setup(nullptr, MakeEnvironment({}, nullptr), macros);
  EXPECT_EQ(setup.Surface().ButtonWidth(), 120);
  EXPECT_EQ(setup.Surface().ButtonHeight(), 21);
  EXPECT_EQ(setup.Provider(), "Tessarine");
  EXPECT_EQ(setup.ProductVersion(), "1.0.0.0");
  EXPECT_TRUE(setup.Settings.AllowUnInstall);
  EXPECT_TRUE(setup.Settings.ModifyEnabled);
  EXPECT_TRUE(setup.Surface().ShowBanner());
  EXPECT_TRUE(setup.Surface().ShowFooter());
  EXPECT_FALSE(setup.Settings.AutoRoolback);
  EXPECT_EQ(setup.ViewPage(), (TSetupPageSet{spWelcome, spLicense, spSelectFolder, spInstall, spFinish}));
  // The frame starts with its default pages; ViewPage is what rebuilds them.
  EXPECT_EQ(setup.Frame().Flow.Pages.Text(), "Welcome\r\nLicense\r\nSelectFolder\r\nInstall\r\nFinish\r\n");
  EXPECT_EQ(setup.Frame().TargetDir, "C:\\Program Files\\Tessarine\\");
  EXPECT_EQ(setup.SetupMode(), smInstalling);
  EXPECT_EQ(setup.CmdID(), 0);
  EXPECT_EQ(setup.RollbackState(), 0);
  EXPECT_EQ(setup.TempDir(), "C:\\windows\\Temp\\");
  EXPECT_EQ(setup.Environment().SystemDir, "C:\\windows\\system32");
  EXPECT_EQ(setup.SetupLogPath(), "SOFTWARE\\VEMK\\Installer\\\\1.0.0.0\\Installing");
}

TEST(SetupWizard, CommandLineSwitchesSetModeAndFlags) {
  struct Case {
    std::vector<std::string> args;
    int mode;
    bool silent, force;
    int log;
  };
  const Case cases[] = {
      {{"/u", "/m"}, smRepairing, false, false, 0},
      {{"/e", "/l"}, smInstalling, false, false, 1},
      {{"/U", "-u"}, smInstalling, false, false, 0},
      {{"/g", "/s", "/f", "/e"}, smUpgrading, true, true, 2},
  };
  for (const auto& c : cases) {
    TMacroTable macros;
    TSetup setup(nullptr, MakeEnvironment(c.args, nullptr), macros);
    const std::string where = testing::PrintToString(c.args);
    EXPECT_EQ(setup.SetupMode(), c.mode) << where;
    EXPECT_EQ(setup.Switches().Silent, c.silent) << where;
    EXPECT_EQ(setup.Switches().Force, c.force) << where;
    EXPECT_EQ(setup.Switches().LogLevel, c.log) << where;
  }
}

// Setting either part rebuilds TargetDir, so the folder follows the latest pair: A and B, then A
// and C. An empty string is ignored altogether: it keeps the old part and must not rebuild the
// path either, or it would overwrite a folder that was already chosen.
TEST(SetupWizard, ProviderAndProductFolderSetTheDefaultInstallFolder) {
  TMacroTable macros;
  TSetup setup(nullptr, MakeEnvironment({}, nullptr), macros);
  setup.SetProvider("A");
  setup.SetProductFolder("B");
  EXPECT_EQ(setup.Frame().TargetDir, "C:\\Program Files\\A\\B");
  setup.SetProductFolder("C");
  EXPECT_EQ(setup.Frame().TargetDir, "C:\\Program Files\\A\\C");
  // Stands for a folder picked on the wizard page, which differs from what provider and product
  // folder would give.
  setup.Frame().TargetDir = "D:\\Chosen";
  setup.SetProvider("");
  setup.SetProductFolder("");
  EXPECT_EQ(setup.Provider(), "A");
  EXPECT_EQ(setup.ProductFolder(), "C");
  EXPECT_EQ(setup.Frame().TargetDir, "D:\\Chosen");
}

// The backslash is removed when the environment is taken over. Without that, joining the provider
// would give "C:\Program Files (x86)\\Tessarine\B".
TEST(SetupWizard, ProgramFilesFolderLosesItsTrailingBackslash) {
  TMacroTable macros;
  auto env = MakeEnvironment({}, nullptr);
  env.ProgramFilesDir = "C:\\Program Files (x86)\\";
  TSetup setup(nullptr, env, macros);
  setup.SetProductFolder("B");
  EXPECT_EQ(setup.ProgramFilesDir(), "C:\\Program Files (x86)");
  EXPECT_EQ(setup.Frame().TargetDir, "C:\\Program Files (x86)\\Tessarine\\B");
}

TEST(SetupWizard, ProductLabelFollowsDisplayNameSuffixAndVersion) {
  TMacroTable macros;
  TSetup setup(nullptr, MakeEnvironment({}, nullptr), macros);
  setup.Settings.ProductName = "Suite";
  setup.SetProductDisplayName("Fingerprint Suite");
  EXPECT_EQ(setup.Frame().lblProduct->Caption(), "Fingerprint Suite");
  setup.SetNameSuffix("(x64)");
  EXPECT_EQ(setup.Frame().lblProduct->Caption(), "Fingerprint Suite");  // takes effect at the next set
  setup.SetProductDisplayName("Fingerprint Suite");
  EXPECT_EQ(setup.Frame().lblProduct->Caption(), "Fingerprint Suite (x64)");
  setup.SetProductVersion("5.0.1.2");
  EXPECT_EQ(setup.Frame().lblProduct->Caption(), "Suite 5.0.1.2");
}

// The name starts after the last backslash or colon, so "C:Setup.bin" loses its drive and a path
// ending in a backslash leaves nothing. A forward slash does not separate: "a/b" stays whole.
TEST(SetupWizard, DataFileKeepsTheFileNamePart) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Pkg\\Setup.bin", "Setup.bin"}, {"Setup.bin", "Setup.bin"}, {"C:Setup.bin", "Setup.bin"},
      {"C:\\Pkg\\", ""},                    {"", ""},                   {"a/b", "a/b"},
  };
  for (const auto& [in, out] : cases) {
    TMacroTable macros;
    // A new component for each row keeps the name from the row before out of the rows that expect
    // an empty result.
    TSetup setup(nullptr, MakeEnvironment({}, nullptr), macros);
    setup.SetDataFile(in);
    EXPECT_EQ(setup.DataFile(), out) << in;
  }
}

TEST(SetupWizard, ViewPageRebuildsThePageListInSheetOrder) {
  TMacroTable macros;
  TSetup setup(nullptr, MakeEnvironment({}, nullptr), macros);
  setup.SetViewPage({spFinish, spWelcome, spInstall});
  EXPECT_EQ(PageNames(setup), (std::vector<std::string>{"Welcome", "Install", "Finish"}));
  EXPECT_EQ(setup.Frame().Flow.Pages.Objects(1), setup.Frame().Sheets()[spInstall]);
  setup.SetViewPage({spWelcome, spLicense, spSelectFolder, spStyle, spInstall, spFinish});
  EXPECT_EQ(PageNames(setup),
            (std::vector<std::string>{"Welcome", "License", "SelectFolder", "Style", "Install", "Finish"}));
  setup.SetViewPage({});
  EXPECT_TRUE(setup.Frame().Flow.Pages.Empty());
}

// At run time the property is stored but the page control stays on Welcome, so a saved ActivePage
// can't make the wizard start in the middle. At design time the control follows, unless the page
// is missing from ViewPage.
TEST(SetupWizard, ActivePageMovesThePageControlOnlyAtDesignTime) {
  TMacroTable macros;
  TSetup setup(nullptr, MakeEnvironment({}, nullptr), macros);
  const auto& sheets = setup.Frame().Sheets();
  setup.SetActivePage(spInstall);
  EXPECT_EQ(setup.ActivePage(), spInstall);
  EXPECT_EQ(setup.Frame().ActiveSheet(), sheets[spWelcome]);
  setup.SetDesigning(true);
  setup.SetActivePage(spStyle);  // not in ViewPage
  EXPECT_EQ(setup.Frame().ActiveSheet(), sheets[spWelcome]);
  setup.SetActivePage(spFinish);
  EXPECT_EQ(setup.Frame().ActiveSheet(), sheets[spFinish]);
}

// When installing, the folder comes from the frame without its trailing backslash and is also
// written to the bmInstallDir macro. When removing, the direction turns round: the macro holds the
// folder and the frame's TargetDir is ignored.
TEST(SetupWizard, GetInstallDirRenewsTheMacroOnlyWhenInstalling) {
  TMacroTable macros;
  TSetup setup(nullptr, MakeEnvironment({}, nullptr), macros);
  setup.Frame().TargetDir = "C:\\Foo\\";
  EXPECT_EQ(setup.GetInstallDir(), "C:\\Foo");
  EXPECT_EQ(macros.BuiltIn(bmInstallDir), "C:\\Foo");
  EXPECT_EQ(setup.ScriptLogPath(), "C:\\FooLog.txt");

  TMacroTable other;
  TSetup removing(nullptr, MakeEnvironment({"/u"}, nullptr), other);
  removing.Frame().TargetDir = "C:\\Foo\\";
  other.SetBuiltIn(bmInstallDir, "C:\\Installed");
  EXPECT_EQ(removing.GetInstallDir(), "C:\\Installed");
}

TEST(SetupWizard, ReadPropertiesAssignsInDeclarationOrderThenLoads) {
  TMacroTable macros;
  TSetup setup(nullptr, MakeEnvironment({}, nullptr), macros);
  std::vector<std::string> asked;
  bool loadingWhenAsked = true;
  setup.Events.OnGetDescription = [&](TObject* sender, const std::string& page, classlib::TStaticText*) {
    EXPECT_EQ(sender, &setup);
    asked.push_back(page);
    loadingWhenAsked = setup.Loading();
  };
  TSetupProperties values;
  values.ProductName = "Suite";
  values.ProductDisplayName = "Display";
  values.ProductVersion = "5.0";
  values.ProductFolder = "Folder";
  values.Provider = "Maker";
  values.DataFile = "C:\\x\\Setup.bin";
  values.ViewPage = {spSelectFolder, spFinish};
  values.ButtonWidth = 90;
  values.Reboot = true;
  setup.ReadProperties(values);
  // ProductVersion comes after ProductDisplayName, so the label shows name and version.
  EXPECT_EQ(setup.Frame().lblProduct->Caption(), "Suite 5.0");
  EXPECT_EQ(setup.Frame().TargetDir, "C:\\Program Files\\Maker\\Folder");
  EXPECT_EQ(setup.DataFile(), "Setup.bin");
  EXPECT_EQ(setup.Surface().ButtonWidth(), 90);
  EXPECT_TRUE(setup.Reboot());
  EXPECT_TRUE(setup.Frame().Reboot);
  EXPECT_EQ(asked, (std::vector<std::string>{"SelectFolder"}));
  EXPECT_FALSE(loadingWhenAsked);

  TMacroTable none;
  TSetup empty(nullptr, MakeEnvironment({}, nullptr), none);
  int calls = 0;
  empty.Events.OnGetDescription = [&](TObject*, const std::string&, classlib::TStaticText*) { ++calls; };
  TSetupProperties noPages;
  noPages.ViewPage = {};
  empty.ReadProperties(noPages);
  EXPECT_EQ(calls, 0);
}

TEST(SetupWizard, OnGetLicenseIsKeptInTheFrame) {
  TMacroTable macros;
  TSetup setup(nullptr, MakeEnvironment({}, nullptr), macros);
  setup.Surface().SetOnGetLicense([](TObject*, foundation::TStringList& texts) { texts.Add("licence"); });
  foundation::TStringList texts;
  ASSERT_TRUE(setup.Frame().BeforeGetLicense);
  setup.Frame().BeforeGetLicense(&setup.Frame(), texts);
  EXPECT_EQ(texts.Text(), "licence\r\n");
}

}  // namespace

namespace {

// Run twice by the test list: without arguments, and with "/u /s" and SETUP_EXPECT_SWITCHES=1.
TEST(SetupWizardRealEnvironment, ReadsTheProcessCommandLineAndSystemFolders) {
  const bool withSwitches = GetEnvironmentVariableA("SETUP_EXPECT_SWITCHES", nullptr, 0) > 0;
  classlib::TComponent owner(nullptr);
  engine::TSetup& setup = classlib::CreateOwned<engine::TSetup>(owner);
  EXPECT_EQ(setup.SetupMode(), withSwitches ? engine::smUninstalling : engine::smInstalling);
  EXPECT_EQ(setup.Switches().Silent, withSwitches);
  EXPECT_EQ(setup.Environment().SystemDir, foundation::GetSystemDir());
  EXPECT_EQ(setup.TempDir(), foundation::GetWindowsDir() + "\\Temp\\");
  EXPECT_NE(setup.Environment().Version, foundation::wvUnknown);
  // 32-bit program in the default 64-bit prefix: the 32-bit program-files folder.
  EXPECT_FALSE(setup.ProgramFilesDir().empty());
  EXPECT_NE(setup.ProgramFilesDir().back(), '\\');
}

}  // namespace

namespace {

using namespace engine;

// The frame is both owned by the control, which settles its lifetime, and parented to it, which
// settles where it is drawn. The client alignment makes it follow later size changes.
TEST(SetupWizardFrame, ControlHostsTheFrameOverItsWholeClientArea) {
  TMacroTable macros;
  TSetup setup(nullptr, setuptest::MakeEnvironment({}, nullptr), macros);
  EXPECT_EQ(setup.Width(), 520);
  EXPECT_EQ(setup.Height(), 400);
  EXPECT_EQ(setup.Frame().Parent(), &setup);
  EXPECT_EQ(setup.Frame().Owner(), &setup);
  EXPECT_EQ(setup.Frame().Align(), classlib::TAlign::alClient);
}

TEST(SetupWizardFrame, BannerFooterColourAndFontSettersReachTheFrame) {
  TMacroTable macros;
  TSetup setup(nullptr, setuptest::MakeEnvironment({}, nullptr), macros);
  TSetupUI& frame = setup.Frame();
  setup.Surface().SetShowBanner(false);
  EXPECT_FALSE(frame.pBanner->Visible());
  setup.Surface().SetShowBanner(true);
  EXPECT_TRUE(frame.pBanner->Visible());

  setup.Surface().SetShowFooter(true);
  EXPECT_EQ(frame.FooterImg->Height(), 20);
  setup.Surface().SetShowFooter(false);
  EXPECT_EQ(frame.FooterImg->Height(), 0);
  EXPECT_FALSE(setup.Surface().ShowFooter());

  setup.Surface().SetColor(0x123456);
  EXPECT_EQ(setup.Surface().Color(), 0x123456u);
  EXPECT_EQ(frame.Color(), 0x123456u);
  EXPECT_EQ(frame.pnBtns->Gradient().StartColor(), 0x123456u);
  EXPECT_EQ(frame.pnBtns->Gradient().EndColor(), 0x123456u);

  classlib::TFont font;
  font.SetName("Tahoma");
  font.SetHeight(-15);
  setup.Surface().SetFont(font);
  EXPECT_EQ(frame.Font().Name(), "Tahoma");
  EXPECT_EQ(setup.Surface().Font().Height(), -15);
  font.SetName("Arial");
  font.SetBold(true);
  setup.Surface().SetProductFont(font);
  EXPECT_EQ(frame.lblProduct->Font().Name(), "Arial");
  EXPECT_TRUE(setup.Surface().ProductFont().Bold());
  EXPECT_EQ(frame.Font().Name(), "Tahoma");  // a copy, not a shared font
}

TEST(SetupWizardFrame, BitmapSettersCopyIntoTheImages) {
  TMacroTable macros;
  TSetup setup(nullptr, setuptest::MakeEnvironment({}, nullptr), macros);
  classlib::TBitmap picture;
  picture.SetHandle(CreateBitmap(3, 2, 1, 32, nullptr));
  ASSERT_FALSE(picture.Empty());
  setup.Surface().SetWelcomeBitmap(picture);
  setup.Surface().SetBannerBitmap(picture);
  EXPECT_EQ(setup.Frame().WelcomeImg->Picture().Width(), 3);
  EXPECT_EQ(setup.Surface().WelcomeBitmap().Height(), 2);
  EXPECT_NE(setup.Surface().WelcomeBitmap().Handle(), picture.Handle());  // copied, not shared
  EXPECT_FALSE(setup.Surface().BannerBitmap().Empty());
  EXPECT_TRUE(setup.Surface().FinishBitmap().Empty());
  EXPECT_TRUE(setup.Surface().FooterBitmap().Empty());
}

}  // namespace
