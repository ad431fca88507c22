// The wizard demo in the language Windows picks from the locale of this run (LC_ALL): every page
// of an installation, a repair and a removal, driven through its own texts, shows exactly the
// texts of the expected language's table, read back from its windows (a language without a table
// shows the English one). Each page is photographed when the test runner asks (wizard-screens.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "foundation/RegLib.h"
#include "tests/engine/MsiStandin.h"
#include "tests/engine/WizardDriving.h"
#include "resources/TextIds.h"
#include "tests/support/StringTable.h"

namespace {

using namespace wizarddemo;

constexpr LANGID kEnglish = 0x0409;

// The language whose table this run must show (SETUP_INSTALLER_LANGUAGE, hexadecimal).
LANGID Expected() {
  const char* value = std::getenv("SETUP_INSTALLER_LANGUAGE");
  return static_cast<LANGID>(value ? std::strtoul(value, nullptr, 16) : kEnglish);
}

// The demo's own string tables, read from the program file by language.
class DemoTables {
 public:
  explicit DemoTables(const std::string& program)
      : module_(LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
  ~DemoTables() {
    if (module_) FreeLibrary(module_);
  }
  bool Loaded() const { return module_ != nullptr; }
  std::wstring Text(LANGID language, int id) const {
    return foundation::StringTableText(module_, language, id).value_or(L"");
  }
  // The expected language's text in this process's code page, to find the demo's windows by.
  std::string Ansi(int id) const { return testsupport::ToAnsi(Text(Expected(), id)); }

 private:
  HMODULE module_;
};

BOOL CALLBACK CollectVisibleText(HWND child, LPARAM texts) {
  wchar_t buf[1024] = {};
  if (IsWindowVisible(child) && GetWindowTextW(child, buf, 1024) > 0)
    reinterpret_cast<std::set<std::wstring>*>(texts)->insert(buf);
  return TRUE;
}

std::string Utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

// Looks at a page: the texts Ids of the expected language show in its windows, and no window
// shows an English text that the expected language has otherwise.
std::function<void(HWND)> Shows(const DemoTables& tables, const std::string& page, std::vector<int> ids) {
  return [&tables, page, ids](HWND top) {
    std::set<std::wstring> shown;
    EnumChildWindows(top, CollectVisibleText, reinterpret_cast<LPARAM>(&shown));
    for (int id : ids)
      EXPECT_TRUE(shown.count(tables.Text(Expected(), id))) << page << ": text " << id << " \""
                                                            << Utf8(tables.Text(Expected(), id)) << "\" not shown";
    if (Expected() == kEnglish) return;
    for (int id = IDS_STARTING_SERVICE; id <= IDS_FINISH; ++id) {
      const std::wstring english = tables.Text(kEnglish, id);
      if (!english.empty() && english != tables.Text(Expected(), id)) {
        EXPECT_FALSE(shown.count(english)) << page << ": English text " << id << " shown: " << Utf8(english);
      }
    }
  };
}

TEST(WizardLanguages, EveryPageShowsTheTableWindowsChoseForTheLocale) {
  foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, kProductKey);
  const std::string program = PrepareSource("C:\\demo-languages");
  const DemoTables t(program);
  ASSERT_TRUE(t.Loaded());
  ASSERT_FALSE(t.Text(Expected(), IDS_NEXT).empty()) << "the demo has no table 0x" << std::hex << Expected();
  const std::string next = t.Ansi(IDS_NEXT), finish = t.Ansi(IDS_FINISH);

  const std::vector<Step> install = {
      {next, "01-welcome", {next}, Shows(t, "Welcome", {IDS_BACK, IDS_NEXT, IDS_CANCEL})},
      {t.Ansi(IDS_LICENSE_AGREEMENT), "02-license", {t.Ansi(IDS_ACCEPT), next}, Shows(t, "License", {IDS_LICENSE_AGREEMENT, IDS_ACCEPT, IDS_REJECT, IDS_BACK, IDS_NEXT, IDS_CANCEL})},
      {t.Ansi(IDS_SELECT_FOLDER), "03-folder", {next}, Shows(t, "SelectFolder", {IDS_SELECT_FOLDER, IDS_DESTINATION_FOLDER})},
      {t.Ansi(IDS_INSTALLING), "04-install", {}, Shows(t, "Install", {IDS_INSTALLING})},
      {t.Ansi(IDS_INSTALL_SUCCEEDED), "05-finish", {finish}, Shows(t, "Finish", {IDS_INSTALL_SUCCEEDED, IDS_FINISH})},
  };
  std::size_t done = 0;
  RunResult r = RunDriven("\"" + program + "\"", install, done);
  ASSERT_TRUE(r.ended) << "stopped after step " << done;
  EXPECT_EQ(done, install.size());
  EXPECT_EQ(r.exitCode, 0u);
  const std::string dir = foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", "");
  ASSERT_FALSE(dir.empty());

  ASSERT_TRUE(setuptest::InstallMsiStandin());
  const std::vector<Step> repair = {
      {next, "06-repair-welcome", {next}, Shows(t, "Welcome (repair)", {IDS_NEXT})},
      {t.Ansi(IDS_REPAIR_DESCRIPTION), "07-modify", {t.Ansi(IDS_CANCEL)}, Shows(t, "Modify", {IDS_REPAIR_DESCRIPTION})},
  };
  RunResult m = RunDriven("\"" + dir + "\\DemoSetup.exe\" /m", repair, done);
  EXPECT_TRUE(m.ended);
  EXPECT_EQ(done, repair.size());

  // Removing the running copy needs a restart, so the Finish page offers one: later.
  const std::vector<Step> uninstall = {
      {next, "08-uninstall-welcome", {next}, Shows(t, "Welcome (uninstall)", {IDS_NEXT})},
      {t.Ansi(IDS_UNINSTALL_SUCCEEDED), "09-uninstall-finish", {t.Ansi(IDS_RESTART_LATER), finish}, Shows(t, "Finish (uninstall)", {IDS_UNINSTALL_SUCCEEDED, IDS_RESTART_NEEDED, IDS_RESTART_NOW, IDS_RESTART_LATER, IDS_FINISH})},
  };
  RunResult u = RunDriven("\"" + dir + "\\DemoSetup.exe\" /u", uninstall, done);
  ASSERT_TRUE(u.ended) << "stopped after step " << done;
  EXPECT_EQ(done, uninstall.size());
  EXPECT_TRUE(u.boxes.empty());
}

}  // namespace
