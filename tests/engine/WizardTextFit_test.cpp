// Every text of the wizard fits its control, on every page, in the language Windows picks for
// this run (the test runs once per language, the language set through the locale variables):
// each page as the wizard shows it in each mode, and each text of a state the flows do not reach
// put into the control that shows it. Measured with the controls' own fonts, in the frame laid out
// as the product's main form lays it out. The Japanese run also checks the Shift-JIS character set
// of the frame's texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "classlib/Forms.h"
#include "engine/EngineTexts.h"
#include "engine/SetupWizard.h"
#include "engine/wizard/SetupForm.h"
#include "foundation/WinLib.h"
#include "resources/TextIds.h"
#include "tests/support/SetupTestSupport.h"
#include "tests/support/StringTable.h"
#include "tests/support/TextFit.h"

namespace {

using namespace engine;
using classlib::TControl;

constexpr char kProduct[] = "Ysel Palvenor fingerprint solution";

// The language id of the table of a text family that this run must show (SETUP_INSTALLER_LANGUAGE
// or SETUP_SUITE_LANGUAGE, hexadecimal).
LANGID ExpectedLanguage(const char* variable) {
  const char* value = std::getenv(variable);
  return static_cast<LANGID>(value ? std::strtoul(value, nullptr, 16) : 0x0409);
}

std::string LanguageName() {
  std::ostringstream s;
  s << "language 0x" << std::hex << GetUserDefaultUILanguage();
  return s.str();
}

// Fails for a cut text of the string tables and for a text whose control is partly out of sight;
// other texts (a folder path, the product's name) are the run's data and only noted.
void Report(const testsupport::TextMisfit& m, int id, const std::string& where) {
  std::ostringstream s;
  s << LanguageName() << ", " << where << ": text " << id << " in " << m.control << " needs " << m.needed.cx << "x"
    << m.needed.cy << ", has " << m.room.cx << "x" << m.room.cy << (m.hidden ? " (partly hidden)" : "")
    << ": " << m.text;
  if (!m.hidden && id == 0)
    std::cout << "note: " << s.str() << "\n";
  else
    ADD_FAILURE() << s.str();
}

// The id whose text Text shows (as the wizard writes it, possibly with "..." or a path after it).
int IdOf(const std::string& text) {
  int best = 0;
  std::size_t bestLength = 0;
  for (int id = IDS_STARTING_SERVICE; id <= IDS_FINISH; ++id) {
    const std::string t = LoadEngineText(id);
    if (!t.empty() && text.compare(0, t.size(), t) == 0 && t.size() > bestLength) best = id, bestLength = t.size();
  }
  return best;
}

class WizardTextFit : public ::testing::Test {
 protected:
  // The wizard in the layout of the product's main form: a frame 619 by 413 without banner, the
  // left logos on the inner pages, the product's fonts.
  void Start(std::vector<std::string> args) {
    dir = std::make_unique<testsupport::ScratchDir>("fit");
    form = std::make_unique<classlib::TForm>(nullptr);
    setup = &setuptest::HostSetup(*form, std::move(args), nullptr, *dir);
    TSetupProperties props;
    props.DataFile = "Setup.bin";
    props.ProductName = kProduct;
    props.ProductDisplayName = kProduct;
    props.ProductFolder = kProduct;
    props.ProductVersion = "5.0.1.2";
    props.Provider = "Ysel";
    props.AcceptOS.Include(foundation::wvWinXPP);
    props.EnableLeftLogo = true;
    props.ShowBanner = false;
    props.ShowFooter = false;
    props.Reboot = true;
    classlib::TFont font;
    font.SetName("Microsoft Sans Serif");
    font.SetHeight(-12);
    props.Font = font;
    font.SetBold(true);
    props.ProductFont = font;
    setup->ReadProperties(props);
    setup->RegisterComponent({"STS:one"}, {}, {});
    ASSERT_TRUE(setup->Execute()) << setup->ResultCode();
  }
  void TearDown() override {
    setuptest::DrainQuit();
    form.reset();
    dir.reset();
  }
  TSetupUI& F() { return setup->Frame(); }

  // Fails for every text of the page on show and of the button panel that its control cuts.
  void ExpectPageFits(const std::string& where) {
    for (const TControl* part : {static_cast<const TControl*>(F().ActiveSheet()), static_cast<const TControl*>(F().pnBtns)}) {
      for (const auto& m : testsupport::FindCutTexts(*part)) Report(m, IdOf(m.text), where);
    }
  }
  // Shows every page of the mode's wizard in turn; the Finish page after success and failure.
  void ExpectEveryPageFits(const std::string& mode) {
    for (int i = 0; i < static_cast<int>(F().Flow.Pages.Count()); ++i) {
      const std::string page = F().Flow.Pages.Strings(static_cast<std::size_t>(i));
      for (bool finished : {true, false}) {
        F().Finished = finished;
        ASSERT_TRUE(F().ShowPage(F().Flow.Current, i)) << page;
        F().Flow.Current = i;
        ExpectPageFits(mode + " wizard, page " + page + (page == "Finish" ? (finished ? " (done)" : " (failed)") : ""));
        if (page != "Finish") break;
      }
    }
  }

  std::unique_ptr<testsupport::ScratchDir> dir;
  std::unique_ptr<classlib::TForm> form;
  TSetup* setup = nullptr;
};

TEST_F(WizardTextFit, TheRunShowsTheTablesOfItsLanguage) {
  Start({});
  const HMODULE self = GetModuleHandleA(nullptr);
  const auto next = foundation::StringTableText(self, ExpectedLanguage("SETUP_INSTALLER_LANGUAGE"), IDS_NEXT);
  ASSERT_TRUE(next) << "no installer table 0x" << std::hex << ExpectedLanguage("SETUP_INSTALLER_LANGUAGE");
  EXPECT_EQ(F().btnNext->Caption(), testsupport::ToAnsi(*next)) << LanguageName();
  const auto welcome =
      foundation::StringTableText(self, ExpectedLanguage("SETUP_SUITE_LANGUAGE"), IDS_WELCOME_INSTALL_DESC);
  ASSERT_TRUE(welcome) << "no suite table 0x" << std::hex << ExpectedLanguage("SETUP_SUITE_LANGUAGE");
  EXPECT_EQ(LoadEngineText(IDS_WELCOME_INSTALL_DESC), testsupport::ToAnsi(*welcome)) << LanguageName();
}

TEST_F(WizardTextFit, EveryPageOfEveryModeFits) {
  const struct {
    std::vector<std::string> args;
    const char* name;
  } modes[] = {{{}, "install"}, {{"/u"}, "uninstall"}, {{"/m"}, "repair"}};
  for (const auto& mode : modes) {
    Start(mode.args);
    ExpectEveryPageFits(mode.name);
    TearDown();
  }
}

// The texts of states that the flows above do not show, each in the control that shows it.
TEST_F(WizardTextFit, EveryTextFitsEachControlThatShowsIt) {
  Start({});
  TSetupUI& f = F();
  const std::string ellipsis = "...";
  const struct {
    TControl* control;
    std::vector<int> ids;
    const char* suffix;
  } uses[] = {
      {f.lblWelcome, {IDS_WELCOME, IDS_THANK_YOU}, ""},
      {f.lblNext, {IDS_NEXT_TO_INSTALL, IDS_NEXT_TO_UNINSTALL, IDS_NEXT_TO_UPDATE, IDS_NEXT_TO_MAINTAIN}, ""},
      {f.lblProc, {IDS_INSTALLING, IDS_UNINSTALLING, IDS_UPDATING}, "..."},
      {f.lblProc, {IDS_INSTALL_SUCCEEDED, IDS_INSTALL_FAILED, IDS_UNINSTALL_SUCCEEDED, IDS_UNINSTALL_FAILED, IDS_UPDATE_SUCCEEDED, IDS_UPGRADE_FAILED, IDS_REPAIR_SUCCEEDED, IDS_REPAIR_FAILED}, ""},
      {f.lblFinish, {IDS_INSTALL_SUCCEEDED, IDS_INSTALL_FAILED, IDS_UNINSTALL_SUCCEEDED, IDS_UNINSTALL_FAILED, IDS_UPDATE_SUCCEEDED, IDS_UPGRADE_FAILED, IDS_REPAIR_SUCCEEDED, IDS_REPAIR_FAILED}, ""},
      {f.btnCancel, {IDS_CANCEL, IDS_FINISH, IDS_FINISHED, IDS_INSTALL_FAILED, IDS_UNINSTALL_FAILED, IDS_UPGRADE_FAILED, IDS_REPAIR_FAILED}, ""},
      {f.sts, {IDS_STARTING_SERVICE}, "..."},
      {f.sts, {IDS_STOPPING_SERVICE}, ""},
      {f.sts, {IDS_COPYING_FILE, IDS_DELETING_FILE}, "C:\\Program Files\\Ysel\\Ysel Palvenor fingerprint solution\\SysSet.exe..."},
      {f.UpdateMsg, {IDS_MODIFY_DESCRIPTION}, ""},
  };
  for (const auto& use : uses) {
    auto* sheet = use.control->Parent();
    while (sheet && !dynamic_cast<classlib::TTabSheet*>(sheet)) sheet = sheet->Parent();
    if (sheet) f.SetActiveSheet(sheet);
    use.control->SetVisible(true);
    for (int id : use.ids) {
      use.control->SetCaption(LoadEngineText(id) + use.suffix);
      if (use.control->Parent() == f.pnBtns) f.pnBtnsResize();  // the layout sizes the buttons to their texts
      for (const auto& m : testsupport::FindCutTexts(*use.control)) Report(m, id, "put in its control");
    }
  }
}

// The product's main form describes the Welcome and Finish pages with suite texts.
TEST_F(WizardTextFit, SuiteTextsFitTheControlsThatShowThem) {
  Start({});
  const struct {
    TControl* control;
    std::vector<int> ids;
  } uses[] = {{F().Desc0, {IDS_WELCOME_INSTALL_DESC, IDS_WELCOME_UNINSTALL_DESC}},
              {F().lblFinish, {IDS_FINISH_INSTALL_DESC, IDS_FINISH_UNINSTALL_DESC}}};
  for (const auto& use : uses) {
    F().SetActiveSheet(use.control->Parent());
    for (int id : use.ids) {
      use.control->SetCaption(LoadEngineText(id));
      for (const auto& m : testsupport::FindCutTexts(*use.control)) Report(m, id, "suite text in its control");
    }
  }
}

TEST_F(WizardTextFit, JapaneseTextsUseTheShiftJisCharacterSet) {
  Start({});
  const bool japanese = foundation::IsJapaneseLocale(GetThreadLocale());
  EXPECT_EQ(F().Font().Charset() == SHIFTJIS_CHARSET, japanese);
  int checked = 0;
  for (std::size_t i = 0; i < F().ComponentCount(); ++i) {
    const classlib::TComponent* c = F().Components(i);
    const std::type_info& type = typeid(*c);
    if (type != typeid(classlib::TStaticText) && type != typeid(classlib::TMemo) && type != typeid(classlib::TGroupBox))
      continue;
    const int charset = testsupport::DrawingFontCharset(*static_cast<const TControl*>(c));
    if (japanese)
      EXPECT_EQ(charset, SHIFTJIS_CHARSET) << c->Name();
    else
      EXPECT_NE(charset, SHIFTJIS_CHARSET) << c->Name();
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
