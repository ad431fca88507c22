#include "foundation/FileLib.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <algorithm>

#include "FileLibTestSupport.h"

namespace {

using namespace filelib_test;
using foundation::DeleteFileOrFolderEx;
using foundation::DeleteFileOrFolderExW;
using foundation::DeleteFolderTreeW;
using foundation::MoveFileOrDelay;
using foundation::ShellDeleteW;

bool IsNt() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// True when a restart-time operation of Source (and Target, "" for a deletion) is pending.
bool Pending(const std::wstring& source, const std::wstring& target) {
  auto ops = PendingRestartOperations();
  auto sys = [](const std::wstring& path) { return path.empty() ? path : L"\\??\\" + path; };
  return std::any_of(ops.begin(), ops.end(), [&](const auto& op) {
    std::wstring t = op.second;
    if (!t.empty() && t[0] == L'!') t.erase(0, 1);
    return _wcsicmp(op.first.c_str(), sys(source).c_str()) == 0 && _wcsicmp(t.c_str(), sys(target).c_str()) == 0;
  });
}

class FileLibNt : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsNt()) GTEST_SKIP() << "restart-time work goes through WININIT.INI here";
  }
  ScratchDir dir;
};

// Deletion of what can go now: gone at once, no restart needed, in the ANSI and the wide form.
TEST_F(FileLibNt, DeletesAtOnceWhatIsFree) {
  WriteFile(dir / L"plain.txt", "x");
  WriteFile(dir / L"readonly.txt", "x");
  SetFileAttributesW((dir / L"readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  CreateDirectoryW((dir / L"empty").c_str(), nullptr);
  for (const wchar_t* name : {L"plain.txt", L"readonly.txt", L"empty", L"never-there"}) {
    SCOPED_TRACE(Narrow(name));
    for (bool wide : {false, true}) {
      bool delayed = true;
      std::wstring path = dir / name;
      bool ok = wide ? DeleteFileOrFolderExW(path, delayed) : DeleteFileOrFolderEx(Narrow(path), delayed);
      EXPECT_TRUE(ok);
      EXPECT_FALSE(delayed);
      EXPECT_FALSE(Exists(path));
    }
  }
  EXPECT_TRUE(foundation::DeleteFileOrFolder(Narrow(dir / L"never-there")));
  EXPECT_TRUE(foundation::DeleteFileOrFolderW(dir / L"never-there"));
}

// A file in use and a folder that is not empty are deleted at the next restart.
TEST_F(FileLibNt, SchedulesWhatIsInUseForTheRestart) {
  WriteFile(dir / L"busy.dll", "x");
  WriteFile(dir / L"full\\inner.txt", "x");
  LockedFile lock(dir / L"busy.dll");
  ASSERT_TRUE(lock.IsOpen());
  for (const wchar_t* name : {L"busy.dll", L"full"}) {
    SCOPED_TRACE(Narrow(name));
    bool delayed = false;
    EXPECT_TRUE(DeleteFileOrFolderExW(dir / name, delayed));
    EXPECT_TRUE(delayed);
    EXPECT_TRUE(Exists(dir / name));
    EXPECT_TRUE(Pending(dir / name, L""));
  }
}

TEST_F(FileLibNt, MovesNowOrAtRestart) {
  bool delayed = true;
  EXPECT_FALSE(MoveFileOrDelay(Narrow(dir / L"to"), Narrow(dir / L"missing"), delayed));
  EXPECT_FALSE(delayed);

  // Onto a free name and onto an existing file: moved at once, replacing.
  WriteFile(dir / L"a", "new");
  WriteFile(dir / L"b", "old");
  EXPECT_TRUE(MoveFileOrDelay(Narrow(dir / L"b"), Narrow(dir / L"a"), delayed));
  EXPECT_FALSE(delayed);
  EXPECT_EQ(ReadFile(dir / L"b"), "new");
  EXPECT_FALSE(Exists(dir / L"a"));

  // Onto a file in use: the move waits for the restart, both files stay as they are.
  WriteFile(dir / L"c", "newer");
  LockedFile lock(dir / L"b");
  EXPECT_TRUE(MoveFileOrDelay(Narrow(dir / L"b"), Narrow(dir / L"c"), delayed));
  EXPECT_TRUE(delayed);
  EXPECT_TRUE(Pending(dir / L"c", dir / L"b"));
  lock.Close();
  EXPECT_EQ(ReadFile(dir / L"b"), "new");
  EXPECT_EQ(ReadFile(dir / L"c"), "newer");

  // A folder is not a file to move.
  CreateDirectoryW((dir / L"d").c_str(), nullptr);
  EXPECT_FALSE(MoveFileOrDelay(Narrow(dir / L"e"), Narrow(dir / L"d"), delayed));
}

// The restart carries out what was scheduled: Wine's "wineboot -r" runs the pending operations.
TEST_F(FileLibNt, RestartCarriesOutScheduledWork) {
  WriteFile(dir / L"old.dll", "old");
  WriteFile(dir / L"new.dll", "new");
  WriteFile(dir / L"gone.dll", "x");
  bool moveDelayed = false, deleteDelayed = false;
  {
    LockedFile lockOld(dir / L"old.dll");
    LockedFile lockGone(dir / L"gone.dll");
    ASSERT_TRUE(MoveFileOrDelay(Narrow(dir / L"old.dll"), Narrow(dir / L"new.dll"), moveDelayed));
    ASSERT_TRUE(DeleteFileOrFolderExW(dir / L"gone.dll", deleteDelayed));
  }
  ASSERT_TRUE(moveDelayed && deleteDelayed);
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  std::wstring cmd = L"\"" + std::wstring(system) + L"\\wineboot.exe\" -r";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  WaitForSingleObject(pi.hProcess, 60000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(ReadFile(dir / L"old.dll"), "new");
  EXPECT_FALSE(Exists(dir / L"new.dll"));
  EXPECT_FALSE(Exists(dir / L"gone.dll"));
}

TEST_F(FileLibNt, DeletesFolderTrees) {
  WriteFile(dir / L"tree\\a.txt", "x");
  WriteFile(dir / L"tree\\sub\\deeper\\b.txt", "x");
  WriteFile(dir / L"tree\\sub\\.x", "x");
  WriteFile(dir / L"tree\\sub\\ro.txt", "x");
  SetFileAttributesW((dir / L"tree\\sub\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  CreateDirectoryW((dir / L"tree\\empty").c_str(), nullptr);
  SetLastError(12345);
  EXPECT_TRUE(DeleteFolderTreeW(dir / L"tree\\"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(Exists(dir / L"tree"));
  EXPECT_TRUE(DeleteFolderTreeW(dir / L"never-there"));
}

// A file in use stops the walk; the shell cannot delete it either, so the folder stays with
// that file, and the last error tells why the walk stopped.
TEST_F(FileLibNt, FolderTreeWithFileInUseStays) {
  WriteFile(dir / L"tree\\sub\\busy.dll", "x");
  LockedFile lock(dir / L"tree\\sub\\busy.dll");
  EXPECT_FALSE(DeleteFolderTreeW(dir / L"tree"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(Exists(dir / L"tree\\sub\\busy.dll"));
  lock.Close();
  EXPECT_TRUE(DeleteFolderTreeW(dir / L"tree"));
}

TEST_F(FileLibNt, ShellDeleteReportsWhetherTheFolderIsGone) {
  WriteFile(dir / L"file.txt", "x");
  EXPECT_TRUE(ShellDeleteW(nullptr, dir / L"file.txt", FOF_SILENT | FOF_NOCONFIRMATION));
  // Longer than the 255 characters that a fixed buffer of 256 would hold.
  std::wstring deep = dir.Path() + L'\\';
  deep.append(256 - deep.size(), L'd');
  WriteFile(deep + L"\\f", "x");
  ASSERT_GT(deep.size(), 255u);
  EXPECT_TRUE(ShellDeleteW(nullptr, deep, FOF_SILENT | FOF_NOCONFIRMATION));
  EXPECT_FALSE(Exists(deep));
}

// The link fixture (made by the test driver before the run) holds tree\link, a symbolic link
// to the folder target, and target\keep.txt. Deleting tree never touches the target's files. (Wine
// cannot remove a link to a folder at all, so there the tree stays and the result says so.)
TEST(FileLibLinks, TreeDeletionNeverFollowsLinks) {
  const char* fixture = getenv("FILELIB_LINK_FIXTURE");
  if (!fixture) GTEST_SKIP() << "no link fixture";
  std::wstring root(fixture, fixture + strlen(fixture));
  ASSERT_TRUE(IsFolder(root + L"\\tree\\link"));
  ASSERT_TRUE(Exists(root + L"\\tree\\link\\keep.txt"));
  bool gone = DeleteFolderTreeW(root + L"\\tree");
  EXPECT_EQ(gone, !Exists(root + L"\\tree"));
  EXPECT_TRUE(Exists(root + L"\\target\\keep.txt"));
}

// Windows 9x: restart-time work is written into the "Rename" section of WININIT.INI. These run
// where the system reports the 9x platform (the 9x test driver makes Wine do so).
class FileLib9x : public ::testing::Test {
 protected:
  void SetUp() override {
    if (IsNt()) GTEST_SKIP() << "runs under the 9x test driver";
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    ini = std::wstring(windows) + L"\\WININIT.INI";
    DeleteFileW(ini.c_str());
  }
  std::wstring Entry(const std::wstring& key) {
    wchar_t value[1024] = L"";
    GetPrivateProfileStringW(L"Rename", key.c_str(), L"", value, 1024, ini.c_str());
    return value;
  }
  std::wstring ini;
  ScratchDir dir;
};

TEST_F(FileLib9x, DeferredDeleteAndMoveGoToWininit) {
  WriteFile(dir / L"busy.dll", "x");
  WriteFile(dir / L"free.txt", "x");
  LockedFile lock(dir / L"busy.dll");
  bool delayed = false;
  EXPECT_TRUE(DeleteFileOrFolderExW(dir / L"free.txt", delayed));
  EXPECT_FALSE(delayed);
  EXPECT_TRUE(DeleteFileOrFolderExW(dir / L"busy.dll", delayed));
  EXPECT_TRUE(delayed);
  EXPECT_EQ(Entry(L"NUL"), dir / L"busy.dll");

  // The 9x move does not replace: an existing target defers the move.
  WriteFile(dir / L"new.dll", "new");
  EXPECT_TRUE(MoveFileOrDelay(Narrow(dir / L"busy.dll"), Narrow(dir / L"new.dll"), delayed));
  EXPECT_TRUE(delayed);
  EXPECT_EQ(Entry(dir / L"busy.dll"), dir / L"new.dll");
  EXPECT_TRUE(MoveFileOrDelay(Narrow(dir / L"moved.dll"), Narrow(dir / L"new.dll"), delayed));
  EXPECT_FALSE(delayed);
  EXPECT_EQ(ReadFile(dir / L"moved.dll"), "new");
}

}  // namespace
