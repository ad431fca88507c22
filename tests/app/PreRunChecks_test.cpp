// The pre-run checks against the registry of a private prefix clone, with the message boxes and
// the program start recorded, and the signature check on the library the build ships.
#include "app/PreRunChecks.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/FileLib.h"
#include "foundation/RegLib.h"
#include "foundation/WinLib.h"
#include "signature/cipher/AES.h"
#include "signature/cipher/CryptixStartup.h"
#include "signature/rsa/RSARegistration.h"

namespace {

constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Records every action the checks take, with scripted answers.
struct Recorder {
  bool signatureHolds = true;
  bool answerYes = false;
  bool accessRaises = false;
  bool installed = true;
  std::vector<std::string> calls;

  app::TPreRunActions Actions() {
    app::TPreRunActions a;
    a.VerifyResourceLibrary = [this] {
      calls.push_back("verify");
      return signatureHolds;
    };
    a.ShowError = [this](const std::string& text, const std::string& caption) {
      calls.push_back("error " + text + " / " + caption);
    };
    a.AskYesNo = [this](const std::string& text, const std::string& caption) {
      calls.push_back("ask / " + caption);
      question = text;
      return answerYes;
    };
    a.StartProgram = [this](const std::string& line) {
      calls.push_back("start " + line);
      return true;
    };
    a.AllowSetupAccessToUserData = [this] {
      calls.push_back("allow");
      if (accessRaises) throw std::runtime_error("no driver");
    };
    a.BeforeInstall = [this] {
      calls.push_back("before-install");
      return true;
    };
    a.LoadText = [](int id) {
      return id == 5071 ? std::string("Installation") : "text " + std::to_string(id);
    };
    a.ProductInstalled = [this] {
      calls.push_back("installed?");
      return installed;
    };
    a.LogRefusal = [this](const std::string& text) { calls.push_back("log " + text); };
    a.ProductName = "Product";
    return a;
  }
  std::string question;
};

// Uninstall keys planted for one test and removed after it.
class UninstallKeys : public testing::Test {
 protected:
  void Plant(const std::string& name) {
    ASSERT_TRUE(foundation::WriteRegString(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\" + name,
                                           "DisplayName", name));
    planted_.push_back(name);
  }
  // The list is emptied because the first test calls this by hand after each case, and the
  // framework calls it once more at the end.
  void TearDown() override {
    for (const std::string& name : planted_)
      foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\" + name);
    planted_.clear();
  }

 private:
  std::vector<std::string> planted_;
};

TEST_F(UninstallKeys, InstallationChecksInOrder) {
  const std::string rundll = app::ControlPanelCommandLine();
  struct Case {
    bool silent, signatureHolds, olderEdition, answerYes;
    bool canExec;
    std::vector<std::string> calls;
  };
  const std::string illegal = "Illegal signature: CustomRes.dll";
  const std::vector<std::string> shown = {"verify", "log " + illegal, "error " + illegal + " / Installation"};
  const std::vector<std::string> logged = {"verify", "log " + illegal};
  const Case cases[] = {
      {false, true, false, false, true, {"verify", "before-install"}},
      {false, false, false, false, false, shown},
      {false, false, true, false, false, shown},
      // Silent, the signature is checked as well; the refusal is logged, never shown.
      {true, false, false, false, false, logged},
      {true, false, true, false, false, logged},
      {true, true, false, false, true, {"verify", "before-install"}},
      {false, true, true, false, true, {"verify", "ask / Installation", "before-install"}},
      {false, true, true, true, false, {"verify", "ask / Installation", "start " + rundll}},
      // The question is asked when silent too.
      {true, true, true, false, true, {"verify", "ask / Installation", "before-install"}},
      {true, true, true, true, false, {"verify", "ask / Installation", "start " + rundll}},
  };
  for (const Case& c : cases) {
    if (c.olderEdition) Plant("LTX820 Utility");
    Recorder r;
    r.signatureHolds = c.signatureHolds;
    r.answerYes = c.answerYes;
    EXPECT_EQ(app::SetupBeforeExecute(0, c.silent, r.Actions()), c.canExec);
    EXPECT_EQ(r.calls, c.calls) << c.silent << c.signatureHolds << c.olderEdition << c.answerYes;
    TearDown();
  }
}

TEST_F(UninstallKeys, OtherModesCheckNothingAndUninstallingAsksForAccess) {
  Plant("LTX820 Utility");
  Recorder wizard;
  wizard.signatureHolds = false;
  wizard.installed = false;
  EXPECT_TRUE(app::SetupBeforeExecute(4, false, wizard.Actions()));
  EXPECT_TRUE(wizard.calls.empty());
  for (int mode : {2, 3}) {
    Recorder r;
    r.signatureHolds = false;
    EXPECT_TRUE(app::SetupBeforeExecute(mode, false, r.Actions())) << mode;
    EXPECT_EQ(r.calls, std::vector<std::string>{"installed?"}) << mode;
  }
  for (bool raises : {false, true}) {
    Recorder r;
    r.signatureHolds = false;
    r.accessRaises = raises;
    EXPECT_TRUE(app::SetupBeforeExecute(1, false, r.Actions()));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"installed?", "allow"}));
  }
}

// Nothing installed: uninstalling, upgrading and repairing are refused before anything is done
// (the access step included), logged, and shown unless silent.
TEST(PreRunChecks, UninstallingUpgradingOrRepairingWhatIsNotInstalledIsRefused) {
  for (int mode : {1, 2, 3}) {
    for (bool silent : {false, true}) {
      Recorder r;
      r.installed = false;
      EXPECT_FALSE(app::SetupBeforeExecute(mode, silent, r.Actions())) << mode << silent;
      std::vector<std::string> expected = {"installed?", "log text 1063"};
      if (!silent) expected.push_back("error text 1063 / Product");
      EXPECT_EQ(r.calls, expected) << mode << silent;
    }
  }
}

TEST_F(UninstallKeys, OlderEditionsByCaseSensitivePrefixInOneQuestion) {
  for (const char* name : {"LTX820 Utility", "MyLTX820", "ltx820", "LTZ740 Security", "Ysel Other 1.0"})
    Plant(name);
  std::vector<std::string> found = app::FindOlderEditions();
  // The test does not rely on the order in which the registry lists the keys, so a sorted copy is
  // compared; found keeps that order for the question below.
  std::vector<std::string> sorted = found;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"LTX820 Utility", "LTZ740 Security"}));
  Recorder r;
  EXPECT_TRUE(app::CheckOtherVersions(r.Actions()));
  EXPECT_EQ(r.question.find("text 5401"), 0u) << r.question;  // the template has no {APList} here
  // The real text's placeholder takes the names, each on a line of its own, in the registry's order.
  app::TPreRunActions actions = r.Actions();
  // Replaces the text source alone; the other actions still record into r.
  actions.LoadText = [](int id) {
    return id == 5401 ? std::string("Found:\r\n{APList}Remove?") : std::string();
  };
  EXPECT_TRUE(app::CheckOtherVersions(actions));
  EXPECT_EQ(r.question, "Found:\r\n" + found[0] + "\r\n" + found[1] + "\r\nRemove?");
}

TEST(PreRunChecks, ControlPanelStartsFromTheSystemFolder) {
  const std::string line = app::ControlPanelCommandLine();
  const std::string program = foundation::GetSystemDir() + "\\rundll32.exe";
  // The quotes hold a path with spaces together as the program's name, and the full path keeps the
  // search path out of it.
  EXPECT_EQ(line, '"' + program + "\" shell32.dll,Control_RunDLL appwiz.cpl,,0");
  EXPECT_NE(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(PreRunChecks, StartsAProgramWithoutWaiting) {
  const char* child = getenv("RUN_CHILD");
  ASSERT_NE(child, nullptr);
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string marker = std::string(temp) + "prerun-started.txt";
  // A marker from an earlier run would make the wait below succeed without any start.
  DeleteFileA(marker.c_str());
  std::string line(1, '"');  // built by appending: GCC 12 warns wrongly on "..." + string here
  line += child;
  line += "\" write \"" + marker + "\" started";
  ASSERT_TRUE(app::StartWithOwnConsole(line));
  // The start does not wait for the program, so the marker is polled for, at most 300 times 100
  // ms, which is 30 seconds.
  for (int i = 0; i < 300 && GetFileAttributesA(marker.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  EXPECT_NE(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileA(marker.c_str());
  EXPECT_FALSE(app::StartWithOwnConsole("\"C:\\no such folder\\program.exe\""));
}

TEST(PreRunChecks, ShippedLibraryHoldsItsSignatureAndADamagedCopyDoesNot) {
  signature::RegisterCryptixAlgorithms();
  signature::RegisterAESCipher();
  signature::RegisterRSAAlgorithms();
  EXPECT_TRUE(app::VerifyResourceLibrarySignature(foundation::AnsiToWide(SETUP_CUSTOMRES_DLL)));
  EXPECT_FALSE(app::VerifyResourceLibrarySignature(L""));
  std::ifstream in(SETUP_CUSTOMRES_DLL, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(bytes.empty());
  bytes[bytes.size() / 3] ^= 0x40;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string damaged = std::string(temp) + "CustomRes.dll";
  std::ofstream(damaged, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_FALSE(app::VerifyResourceLibrarySignature(foundation::AnsiToWide(damaged)));
  DeleteFileA(damaged.c_str());
}

}  // namespace
