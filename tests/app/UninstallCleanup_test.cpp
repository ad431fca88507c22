// The uninstall clean-up against the real files and registry of a private prefix clone, and the
// pre-boot store through the stand-in vendor libraries.
#include "app/UninstallCleanup.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/FileLib.h"
#include "foundation/RegLib.h"
#include "tests/devices/SdkFixture.h"
#include "tests/foundation/FileLibTestSupport.h"

namespace {

using filelib_test::Exists;
using filelib_test::IsFolder;
using filelib_test::Narrow;
using filelib_test::ScratchDir;
using filelib_test::WriteFile;

// The narrow spelling goes to DeleteUserDataFiles, the wide one builds the tests' own paths, so
// both must name the same folder. Both end in a backslash, which lets a file name be appended
// directly.
constexpr char kSubPath[] = "Application Data\\Ysel\\Senkora KX5100\\";
constexpr wchar_t kWideSubPath[] = L"Application Data\\Ysel\\Senkora KX5100\\";
constexpr char kProfileList[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// A failed ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test runs
// on.
void WriteFileWithAttributes(const std::wstring& path, DWORD attributes) {
  WriteFile(path, "x");
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes)) << Narrow(path);
}

// A pending operation without a target is a deletion, one with a target a rename. Only the tail of
// the source is compared, ignoring case, since the queued name is a full path:
// "FingerprintTutorial.exe" matches any source that ends in these 23 characters. The size check
// comes first, because a shorter source would make the pointer start before its text.
bool PendingDeletion(const std::wstring& path) {
  for (const auto& [source, target] : filelib_test::PendingRestartOperations())
    if (target.empty() && source.size() >= path.size() &&
        _wcsicmp(source.c_str() + source.size() - path.size(), path.c_str()) == 0)
      return true;
  return false;
}

TEST(UninstallCleanup, RemovesTheHelpFolderAndTheThreeLaterPrograms) {
  ScratchDir dir;
  WriteFile(dir / L"Help\\OnlineHelp_ENU.chm", "h");
  // A plain delete refuses a read-only file, so this one, nested a folder deeper, goes only if the
  // removal deals with the attribute at every level.
  WriteFileWithAttributes(dir / L"Help\\tutorials\\lesson1.htm", FILE_ATTRIBUTE_READONLY);
  WriteFile(dir / L"Function.exe", "f");
  WriteFileWithAttributes(dir / L"SystemWizard.exe", FILE_ATTRIBUTE_READONLY);
  WriteFile(dir / L"FingerprintTutorial.exe", "t");
  // Stands beside the three deleted programs to show that the removal goes by name and does not
  // empty the folder.
  WriteFile(dir / L"FPLaunch.exe", "left to the script");
  {
    // A running program holds its image: its deletion waits for the next restart.
    filelib_test::LockedFile running(dir / L"FingerprintTutorial.exe");
    // Must run while the lock is held; the lock ends with this block. The checks below then find
    // the file still present but queued for deletion.
    app::RemoveSuiteAdditions(Narrow(dir.Path()));
  }
  EXPECT_FALSE(Exists(dir / L"Help"));
  EXPECT_FALSE(Exists(dir / L"Function.exe"));
  EXPECT_FALSE(Exists(dir / L"SystemWizard.exe"));
  EXPECT_TRUE(Exists(dir / L"FingerprintTutorial.exe"));
  EXPECT_TRUE(PendingDeletion(L"FingerprintTutorial.exe"));
  EXPECT_TRUE(Exists(dir / L"FPLaunch.exe"));
}

TEST(UninstallCleanup, FormSuggestValuesBecomeYes) {
  const char* key = "Software\\Microsoft\\Internet Explorer\\Main";
  // One value starts as "no" and the other is absent, so both overwriting and creating are
  // covered. The default "-" in the reads below keeps a missing value from passing for a written
  // one.
  ASSERT_TRUE(foundation::WriteRegString(HKEY_CURRENT_USER, key, "FormSuggest Passwords", "no"));
  foundation::DeleteRegValue(HKEY_CURRENT_USER, key, "FormSuggest PW Ask");
  app::ResetFormSuggestValues();
  EXPECT_EQ(foundation::ReadRegString(HKEY_CURRENT_USER, key, "FormSuggest Passwords", "-"), "yes");
  EXPECT_EQ(foundation::ReadRegString(HKEY_CURRENT_USER, key, "FormSuggest PW Ask", "-"), "yes");
}

TEST(UninstallCleanup, CacheFilesGoByNameAndAttributes) {
  ScratchDir appData;
  const std::wstring root = appData / L"Ysel\\Senkora KX5100\\";
  // The name is relative to the product's folder under the application data, and deleted is the
  // outcome after a single call over all entries.
  struct Entry {
    const wchar_t* name;
    DWORD attributes;
    bool deleted;
  };
  const Entry entries[] = {
      {L"FPLaunchCache\\app.dat", FILE_ATTRIBUTE_ARCHIVE, true},
      {L"FPLaunchCache\\noext", FILE_ATTRIBUTE_ARCHIVE, false},  // "*.*" wants a dot
      {L"FPLaunchCache\\index.idx", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, true},
      {L"FPLaunchCache\\sub.d\\inner.dat", FILE_ATTRIBUTE_ARCHIVE, false},  // not recursive
      {L"ShortCut\\Reminder.lnk", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, true},
      {L"Webs\\page.htm", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, true},
      {L"Other\\keep.dat", FILE_ATTRIBUTE_ARCHIVE, false},  // not a cache folder
      {L"top.dat", FILE_ATTRIBUTE_ARCHIVE, false},
  };
  // All files are written before the one call, so deletable and kept files lie side by side in
  // FPLaunchCache when it is emptied.
  for (const Entry& e : entries) WriteFileWithAttributes(root + e.name, e.attributes);
  app::EmptyCacheFolders(appData.Path());
  for (const Entry& e : entries) EXPECT_EQ(Exists(root + e.name), !e.deleted) << Narrow(e.name);
  // The name "sub.d" has a dot and so fits "*.*" as well, yet it must stay because it is a folder.
  // The emptied cache folder Webs stays too.
  EXPECT_TRUE(IsFolder(root + L"FPLaunchCache\\sub.d"));
  EXPECT_TRUE(IsFolder(root + L"Webs"));
  app::EmptyCacheFolders(appData / L"missing");  // no folders: nothing happens
  app::EmptyCacheFolders(L"");
}

// The profiles folder of the registry, restored afterwards.
class ProfilesFolder : public testing::Test {
 protected:
  // Kept so that TearDown can write the value back, also after a test body that blanked or deleted
  // it.
  void SetUp() override {
    saved_ = foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProfileList, "ProfilesDirectory", "");
  }
  void TearDown() override { Set(saved_); }
  static void Set(const std::string& value) {
    ASSERT_TRUE(foundation::WriteRegString(HKEY_LOCAL_MACHINE, kProfileList, "ProfilesDirectory", value));
  }

 private:
  std::string saved_;
};

TEST_F(ProfilesFolder, DataFileGoesFromEveryProfile) {
  // A folder on the system drive, named through two references as a registry value may hold it.
  const std::wstring folder = L"C:\\cleanup-profiles";
  const std::wstring alice = folder + L"\\alice\\" + kWideSubPath + L"BioUser.ud5";
  const std::wstring bob = folder + L"\\bob\\" + kWideSubPath + L"BioUser.ud5";
  // Lies in the very folder that is searched, so its survival shows that the file name decides.
  const std::wstring carolOther = folder + L"\\carol\\" + kWideSubPath + L"Other.ud5";
  WriteFile(alice, "a");
  WriteFileWithAttributes(bob, FILE_ATTRIBUTE_READONLY);
  WriteFile(carolOther, "c");
  WriteFileWithAttributes(folder + L"\\notes.txt", FILE_ATTRIBUTE_HIDDEN);  // tried and skipped
  // The first reference gives "C:" and the undefined one must give nothing, which leaves
  // "C:\cleanup-profiles". Were the unknown name kept in the text, no profile would be found and
  // the checks on alice and bob would fail.
  Set("%SystemDrive%%UndefinedCleanupVariable%\\cleanup-profiles");
  app::DeleteUserDataFiles(kSubPath, app::ProcessEnvironmentVariable);
  EXPECT_FALSE(Exists(alice));
  EXPECT_FALSE(Exists(bob));
  EXPECT_TRUE(Exists(carolOther));
  EXPECT_TRUE(Exists(folder + L"\\notes.txt"));
  EXPECT_TRUE(IsFolder(folder + L"\\alice\\" + kWideSubPath));  // the file only
  // No ScratchDir removes this folder, so the test does it itself; files left behind would still
  // be there in the next run.
  SetFileAttributesW((folder + L"\\notes.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(foundation::DeleteFolderTreeW(folder));
}

TEST_F(ProfilesFolder, BlankMissingOrEndlessFolderDeletesNothing) {
  ScratchDir dir;
  const std::wstring file = dir / L"alice\\Application Data\\Ysel\\Senkora KX5100\\BioUser.ud5";
  WriteFile(file, "a");
  const std::string path = Narrow(dir.Path());
  // LOOP expands to itself, so expanding until no reference is left would never end; the code
  // under test has to give up. Any other name yields the scratch folder.
  auto endless = [&](const std::string& name) { return name == "LOOP" ? std::string("%LOOP%") : path; };
  for (const std::string& value : {std::string(""), std::string("  "), std::string("%LOOP%")}) {
    Set(value);
    app::DeleteUserDataFiles(kSubPath, endless);
    EXPECT_TRUE(Exists(file)) << "'" << value << "'";
  }
  // A value that does not exist is a case of its own beside the blank ones above.
  foundation::DeleteRegValue(HKEY_LOCAL_MACHINE, kProfileList, "ProfilesDirectory");
  app::DeleteUserDataFiles(kSubPath, app::ProcessEnvironmentVariable);
  EXPECT_TRUE(Exists(file));
  // The counter-check: with the same file and the same lookup the deletion now works, so the file
  // did not survive the earlier calls merely because of a wrong path.
  Set("%CleanupProfiles%");
  app::DeleteUserDataFiles(kSubPath, endless);  // any other name gives the folder
  EXPECT_FALSE(Exists(file));
}

// The link fixture (made by the test driver, see CMakeLists.txt) holds Unix symbolic links, which
// Wine shows as reparse points: folders reached through a link that leaves its base, a profile
// entry that is a link, and a data file that is a link.
class CleanupLinks : public ProfilesFolder {
 protected:
  void SetUp() override {
    const char* fixture = getenv("CLEANUP_LINK_FIXTURE");
    if (!fixture) GTEST_SKIP() << "no link fixture";
    // Widens byte by byte, so the fixture's path has to be plain ASCII.
    root_ = std::wstring(fixture, fixture + strlen(fixture));
    ProfilesFolder::SetUp();
  }
  std::wstring root_;
};

TEST_F(CleanupLinks, LinksAreFollowedOnlyInsideTheirBase) {
  const std::wstring appData = root_ + L"\\appdata";
  const std::wstring caches = appData + L"\\Ysel\\Senkora KX5100\\";
  // Both files must be reachable at the start, or the later checks for gone and kept files would
  // prove nothing.
  ASSERT_TRUE(Exists(caches + L"ShortCut\\inside.lnk"));
  ASSERT_TRUE(Exists(caches + L"Webs\\victim.htm"));
  EXPECT_TRUE(app::StaysInside(appData, L"Ysel\\Senkora KX5100\\ShortCut"));
  EXPECT_TRUE(app::StaysInside(appData, L"Ysel\\Senkora KX5100\\ShortCut\\inside.lnk"));
  // Webs leads out of the base, so everything reached through it is refused too, even though the
  // path as written lies below appData. A path that does not exist is also answered with false.
  EXPECT_FALSE(app::StaysInside(appData, L"Ysel\\Senkora KX5100\\Webs"));
  EXPECT_FALSE(app::StaysInside(appData, L"Ysel\\Senkora KX5100\\Webs\\victim.htm"));
  EXPECT_FALSE(app::StaysInside(appData, L"Ysel\\Senkora KX5100\\Missing"));
  app::EmptyCacheFolders(appData);
  EXPECT_FALSE(Exists(caches + L"ShortCut\\inside.lnk"));
  // Looked up at its real place, not through the Webs link: a deletion through the link would have
  // removed it here.
  EXPECT_TRUE(Exists(root_ + L"\\outside\\victim.htm"));

  const std::wstring profiles = root_ + L"\\profiles";
  Set(Narrow(profiles));
  app::DeleteUserDataFiles(kSubPath, app::ProcessEnvironmentVariable);
  // Starts with a backslash so that it can follow a profile's folder name directly.
  const std::wstring data = std::wstring(L"\\") + kWideSubPath + L"BioUser.ud5";
  EXPECT_FALSE(Exists(profiles + L"\\alice" + data));  // plain
  EXPECT_FALSE(
      Exists(profiles + L"\\bob\\AppData\\Roaming\\Ysel\\Senkora KX5100\\BioUser.ud5"));  // link inside
  EXPECT_TRUE(Exists(root_ + L"\\outside\\carol\\Senkora KX5100\\BioUser.ud5"));          // link out
  EXPECT_TRUE(Exists(root_ + L"\\outside\\allusers" + data));                             // linked entry
  // Here the data file itself is the link. Neither the link nor the file it points to may go.
  EXPECT_TRUE(Exists(profiles + L"\\dave" + data));                                       // a link out
  EXPECT_TRUE(Exists(root_ + L"\\outside\\dave.ud5"));
}

// The pre-boot store through the stand-in libraries: cleared when usable, and the sensor closed
// whenever the store opened it.
class PreBootStore : public devtest::SdkFixture {};

TEST_F(PreBootStore, ClearedWhenUsableAndTheSensorAlwaysClosed) {
  struct Case {
    const char* script;
    std::vector<std::string> calls;
  };
  // The order matters: the status is asked for twice before the deletion, and the sensor is closed
  // only after it.
  const std::vector<std::string> usable = {"ATOpenSensorA",         "PBAGetStatus",  "PBAGetStatus",
                                           "PBADeleteAllTemplates", "ATCloseSensor", "ATClose"};
  // Status 40 and 42 lead to a deletion, 38 only to the closing. When opening fails with -124, it
  // is tried once more after ATInit, and no close call follows because nothing was opened.
  const Case cases[] = {
      {"PBAGetStatus 40\nPBADeleteAllTemplates 0", usable},
      {"PBAGetStatus 42\nPBADeleteAllTemplates 5", usable},  // a failed deletion changes nothing
      {"PBAGetStatus 38", {"ATOpenSensorA", "PBAGetStatus", "ATCloseSensor", "ATClose"}},
      {"ATOpenSensorA -124", {"ATOpenSensorA", "ATInit", "ATOpenSensorA"}},  // never opened
  };
  for (const Case& c : cases) {
    Load(c.script);
    devices::TAES1610& device = devices::CreateAES1610Device(owner);
    devices::TAES1610PBA& store = classlib::CreateOwned<devices::TAES1610PBA>(owner);
    // Ties the store to its device; the next test shows that without this no library call is made.
    store.SetFPVcl(&device);
    app::ClearPreBootStore(store);
    EXPECT_EQ(Names(), c.calls) << c.script;
    EXPECT_FALSE(device.IsOpened()) << c.script;
    // GlobalFindAtomA gives 0 for an unknown name, so the atom must be gone once the store is
    // done, whether or not the sensor could be opened.
    EXPECT_EQ(GlobalFindAtomA("FPAES1610"), 0) << c.script;
  }
}

TEST_F(PreBootStore, StoreWithoutDeviceCallsNothing) {
  // The script would report a usable store, so the empty log is due to the missing device alone.
  Load("PBAGetStatus 40");
  devices::TAES1610PBA store(&owner);
  app::ClearPreBootStore(store);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
