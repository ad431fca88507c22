// The ten units' scripts run whole through the engine in a private prefix: installed from the
// build's distribution folder (its "Setup.bin" of stand-ins), then uninstalled from the install
// folder as the installed setup program runs, with the status hooks bound as the main form binds
// them. The prefix is captured whole before and after (both registry views, all of drive C):
// after the uninstallation nothing differs but what is listed below, each with its reason.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>

#include "app/ProductConstants.h"
#include "app/components/ComponentRegistration.h"
#include "app/components/StatusHooks.h"
#include "engine/wizard/SetupForm.h"
#include "foundation/FileLib.h"
#include "foundation/RegLib.h"
#include "foundation/WinLib.h"
#include "tests/support/PrefixCapture.h"
#include "tests/tools/StandinTestSupport.h"
#include "tools/suite/StandinTag.h"

namespace {

using engine::TSetup;
using standintest::HklmKeyExists;
using standintest::ReadWholeFile;
using standintest::WaitUntil;
using standintest::WindowsPath;

// The installer component as the main form configures it, in the mode of Args, with the package
// in PackageDir, with the ten units registered and their status hooks bound. Uninstalling, it
// runs as the installed copy of the program does: from the install folder, PackageDir.
std::unique_ptr<TSetup> SuiteSetup(std::vector<std::string> Args, const std::string& PackageDir,
                                   engine::TMacroTable& Macros) {
  engine::TSetupEnvironment environment = engine::CurrentSetupEnvironment();
  if (!Args.empty())
    environment.ProgramPath =
        PackageDir + environment.ProgramPath.substr(environment.ProgramPath.rfind('\\'));
  environment.Args = std::move(Args);
  environment.ProgramDir = PackageDir;
  environment.ProgramPathW = foundation::AnsiToWide(environment.ProgramPath);
  environment.ProgramDirW = foundation::AnsiToWide(PackageDir);
  auto setup = std::make_unique<TSetup>(nullptr, std::move(environment), Macros);
  engine::TSetupProperties properties;
  properties.ModifyEnabled = false;
  properties.AutoRoolback = true;
  for (int v = foundation::wvWin2000P; v <= foundation::wvWinVista64; ++v)
    properties.AcceptOS.Include(static_cast<foundation::TWin32Version>(v));
  properties.DataFile = "Setup.bin";
  properties.Provider = app::MakerName();
  properties.ProductName = app::ProductFullName();
  properties.ProductVersion = "5.0.1.2";
  properties.ProductFolder = app::ProductFullName();
  properties.ProductDisplayName = "Ysel Palvenor fingerprint solution";
  setup->ReadProperties(properties);
  for (const app::TComponentUnit* unit : app::SuiteComponents())
    EXPECT_TRUE(app::RegisterComponentUnit(*setup, *unit));
  TSetup* self = setup.get();
  setup->Events.OnGetStatus = [self](foundation::TObject*, int, std::string& Status) {
    app::RunStatusHooks(*self, Status);
    Status.clear();
  };
  return setup;
}

// Runs Setup as its wizard would: the start-up checks, the Install page's step (the whole script
// with its journal and completion), then Finish (the uninstall entry and the end of the journal).
void RunWhole(TSetup& Setup) {
  ASSERT_TRUE(Setup.Execute()) << Setup.ResultCode();
  bool result = false;
  Setup.Frame().OnInstall(&Setup, result);
  ASSERT_TRUE(result) << Setup.ResultCode();
  EXPECT_EQ(Setup.ResultCode(), 0);
  std::string target;
  Setup.Frame().OnBtnClick(&Setup, engine::bsFinish, "Finish", target);
}

// What an installation and its uninstallation leave in the prefix, by the scripts as the suite's
// tables give them and the engine as it stands, each with its reason ("*" also stands for the 32-bit registry
// view of a 64-bit prefix). The list is exact: an entry that no longer stays, or one more, fails.
const prefixstate::TAllowList& ExpectedRemainder() {
  static const prefixstate::TAllowList list = {
      {"file C:\\SuiteStandinRuns.log", "the stand-in programs' log of their starts (checked above)"},
      {"reg HKLM\\System\\CurrentControlSet\\Control\\Session Manager : \"PendingFileRenameOperations\"",
       "the install folder's removal at the restart, scheduled by each system unit's DIR line, which "
       "runs while the folder still holds the files of the units undone after it (the end of the run "
       "removes the folder at once all the same)"},
  };
  return list;
}

// The path a stand-in library registered itself from; empty when it is not registered.
std::string Registered(const std::string& Name) {
  return foundation::ReadRegString(HKEY_LOCAL_MACHINE, std::string(STANDIN_REGISTERED_KEY) + "\\" + Name,
                                   "Path", "");
}

// The name in the tag of the stand-in file at Path.
std::string TagName(const std::string& Path) {
  const std::string bytes = ReadWholeFile(Path);
  const std::size_t at = bytes.find(STANDIN_TAG_MARKER "name=");
  if (at == std::string::npos) return {};
  const std::size_t begin = at + sizeof(STANDIN_TAG_MARKER "name=") - 1;
  return bytes.substr(begin, bytes.find('\n', begin) - begin);
}

TEST(SuiteRun, InstallThenUninstallLeavesOnlyWhatTheScriptsLeave) {
  const bool vista64 = std::string(std::getenv("EXPECT_VISTA64")) == "1";
  char self[MAX_PATH];
  const std::string program(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
  const std::string beside = program.substr(0, program.rfind('\\')) + "\\CustomRes.dll";
  ASSERT_TRUE(CopyFileA(SETUP_CUSTOMRES_DLL, beside.c_str(), FALSE));
  app::LoadProductConstants();
  DeleteFileA(STANDIN_RUN_LOG);

  const prefixstate::TState before = prefixstate::CapturePrefixState();
  std::string installDir;
  {
    engine::TMacroTable macros;
    auto setup = SuiteSetup({}, WindowsPath(DIST_DIR), macros);
    RunWhole(*setup);
    installDir = setup->GetInstallDir();
  }
  // Installed: the libraries of this Windows class, the registrations by the launcher's RUN line
  // and the logon unit's hook (whose regsvr32 runs on after the hook returned), the 64-bit API
  // libraries in the real 64-bit system folder.
  EXPECT_EQ(TagName(installDir + "\\CompPtc.dll"), vista64 ? "CompPtcV64.dll" : "CompPtc.dll");
  EXPECT_EQ(TagName(installDir + "\\PWdf.exe"), "Pwdf.exe");
  EXPECT_EQ(Registered(vista64 ? "FPLaunchCache64.dll" : "FPLaunchCache.dll"),
            installDir + "\\FPLaunchCache.dll");
  if (vista64) {
    EXPECT_EQ(Registered("FPLaunchCache.dll"), "");
  }
  if (vista64) {
    EXPECT_TRUE(
        WaitUntil([] { return HklmKeyExists(std::string(STANDIN_REGISTERED_KEY) + "\\CompPtcV64.dll"); }));
  } else {
    EXPECT_FALSE(HklmKeyExists(std::string(STANDIN_REGISTERED_KEY) + "\\CompPtc.dll"));
  }
  const prefixstate::TState installed = prefixstate::CapturePrefixState();
  EXPECT_EQ(installed.count("file C:\\windows\\system32\\SKX5KAPI_64.dll"), vista64 ? 1u : 0u);
  EXPECT_EQ(installed.count("file C:\\windows\\syswow64\\SKX5KAPI_64.dll"), 0u);
  EXPECT_EQ(installed.count("file C:\\windows\\system32\\SKX5KAPI.dll"), vista64 ? 0u : 1u);
  EXPECT_TRUE(standintest::PathExists(installDir + "\\CustomRes.dll"));
  // The product's Start-menu folder with its four shortcuts (both help units write the same one),
  // and the RunOnce value named by the macro no unit sets.
  const std::string menu = "file C:\\*\\Programs\\" + app::MakerName() + "\\" + app::ProductFullName() + "\\";
  EXPECT_EQ(prefixstate::Matching(installed, menu + "*").size(), 4u);
  for (const char* link : {"System Settings.lnk", "Uninstall.lnk", "About.lnk", "Online Help.lnk"})
    EXPECT_EQ(prefixstate::Matching(installed, menu + link).size(), 1u) << link;
  EXPECT_EQ(
      prefixstate::Matching(installed, "reg HKLM\\Software\\*\\RunOnce : \"{VovSysInitRegName}\"").size(),
      1u);

  {
    engine::TMacroTable macros;
    auto setup = SuiteSetup({"/u"}, installDir, macros);
    RunWhole(*setup);
  }
  app::FreeProductConstants();
  DeleteFileA(beside.c_str());

  // The programs the scripts start: the TPM server with the switch of each run (the group's item
  // keeps its blank, so two stand between the path and the switch).
  const std::string tpm = "tpmsvr.exe\t\"" + installDir + "\\tpmsvr.exe\" ";
  EXPECT_EQ(ReadWholeFile(STANDIN_RUN_LOG), tpm + " /regserver\r\n" + tpm + " /unregserver\r\n");

  const prefixstate::TState left =
      prefixstate::Changes(before, prefixstate::CapturePrefixState(), prefixstate::VolatileEntries());
  for (const auto& [entry, change] : left)
    EXPECT_TRUE(prefixstate::Allowed(entry, ExpectedRemainder())) << "left: " << entry << ": " << change;
  for (const prefixstate::TAllowedEntry& expected : ExpectedRemainder())
    EXPECT_FALSE(prefixstate::Matching(left, expected.Pattern).empty())
        << "no longer left: " << expected.Pattern;
}

}  // namespace
