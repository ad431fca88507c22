#include "foundation/FileLib.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "FileLibTestSupport.h"
#include "foundation/WinLib.h"

namespace {

using namespace filelib_test;
using foundation::DeleteFileOrFolderEx;
using foundation::DeleteFileOrFolderExW;
using foundation::DeleteFolderTreeW;
using foundation::MoveFileOrDelay;
using foundation::ShellDeleteW;
using foundation::CopyFolderW;
using foundation::FindFiles;
using foundation::FindFilesW;
using foundation::GetFolderSize;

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

// What was scheduled for the restart can be taken back, one operation at a time, the latest
// matching one first; other programs' operations stay as they are.
TEST_F(FileLibNt, CancelsOneScheduledOperation) {
  const auto before = PendingRestartOperations();
  WriteFile(dir / L"busy.dll", "old");
  WriteFile(dir / L"new.dll", "new");
  LockedFile lock(dir / L"busy.dll");
  bool delayed = false;
  ASSERT_TRUE(MoveFileOrDelay(Narrow(dir / L"busy.dll"), Narrow(dir / L"new.dll"), delayed));
  ASSERT_TRUE(delayed);
  ASSERT_TRUE(DeleteFileOrFolderExW(dir / L"busy.dll", delayed));
  ASSERT_TRUE(foundation::DeleteAtRestart(Narrow(dir / L"other.dll")));
  ASSERT_TRUE(foundation::DeleteAtRestart(Narrow(dir / L"other.dll")));

  EXPECT_TRUE(foundation::CancelAtRestart(Narrow(dir / L"new.dll"), Narrow(dir / L"busy.dll")));
  EXPECT_FALSE(Pending(dir / L"new.dll", dir / L"busy.dll"));
  EXPECT_TRUE(Pending(dir / L"busy.dll", L""));
  // Asked for twice, an operation stands once: one cancel takes it back.
  EXPECT_TRUE(foundation::CancelAtRestart(Narrow(dir / L"other.dll"), ""));
  EXPECT_FALSE(Pending(dir / L"other.dll", L""));
  // A deletion is not a move of the same file, and what is not there is taken back already.
  EXPECT_TRUE(foundation::CancelAtRestart(Narrow(dir / L"busy.dll"), Narrow(dir / L"elsewhere.dll")));
  EXPECT_TRUE(Pending(dir / L"busy.dll", L""));
  EXPECT_TRUE(foundation::CancelAtRestart(Narrow(dir / L"never.dll"), ""));
  EXPECT_TRUE(foundation::CancelAtRestart(Narrow(dir / L"busy.dll"), ""));
  EXPECT_EQ(PendingRestartOperations(), before);
  // The files themselves are as they were.
  lock.Close();
  EXPECT_EQ(ReadFile(dir / L"busy.dll"), "old");
  EXPECT_EQ(ReadFile(dir / L"new.dll"), "new");
}

// An operation asked for again stands in the list once, where the latest request put it: after
// everything asked for before (a folder whose files were scheduled meanwhile goes after them).
TEST_F(FileLibNt, AnOperationAskedForAgainStandsOnceAfterTheOthers) {
  const auto before = PendingRestartOperations();
  WriteFile(dir / L"busy.dll", "old");
  WriteFile(dir / L"new.dll", "new");
  LockedFile lock(dir / L"busy.dll");
  bool delayed = false;
  ASSERT_TRUE(DeleteFileOrFolderExW(dir.Path(), delayed));
  ASSERT_TRUE(delayed);
  ASSERT_TRUE(MoveFileOrDelay(Narrow(dir / L"busy.dll"), Narrow(dir / L"new.dll"), delayed));
  ASSERT_TRUE(delayed);
  ASSERT_TRUE(foundation::DeleteAtRestart(Narrow(dir / L"new.dll")));
  ASSERT_TRUE(MoveFileOrDelay(Narrow(dir / L"busy.dll"), Narrow(dir / L"new.dll"), delayed));
  ASSERT_TRUE(DeleteFileOrFolderExW(dir.Path(), delayed));
  auto after = PendingRestartOperations();
  ASSERT_GE(after.size(), before.size());
  after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before.size()));
  auto sys = [](const std::wstring& path) { return L"\\??\\" + path; };
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {sys(dir / L"new.dll"), L""},
      {sys(dir / L"new.dll"), L"!" + sys(dir / L"busy.dll")},
      {sys(dir.Path()), L""}};
  EXPECT_EQ(after, expected);
  for (const auto& [source, target] :
       std::vector<std::pair<std::string, std::string>>{{Narrow(dir / L"new.dll"), ""},
                                                        {Narrow(dir / L"new.dll"), Narrow(dir / L"busy.dll")},
                                                        {Narrow(dir.Path()), ""}})
    EXPECT_TRUE(foundation::CancelAtRestart(source, target));
  EXPECT_EQ(PendingRestartOperations(), before);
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

// Restart-time work in the system folder of a 32-bit program on 64-bit Windows lands where the
// program saw it: the restart's native program would read "system32" as the 64-bit folder, so the
// operation names the 32-bit folder by its real name; with the redirection off, the path is the
// 64-bit folder's and stays. Cancelling finds the operation under the name the program gave.
TEST_F(FileLibNt, RestartWorkInTheSystemFolderStaysInTheFolderTheProgramSaw) {
  if (!foundation::IsWow64()) GTEST_SKIP() << "no WOW64 here";
  wchar_t system[MAX_PATH] = {}, wow64[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  GetSystemWow64DirectoryW(wow64, MAX_PATH);
  const std::wstring target = std::wstring(system) + L"\\restart-held.dll";
  const std::wstring gone = std::wstring(system) + L"\\restart-gone.dll";
  WriteFile(target, "old");
  WriteFile(dir / L"new.dll", "new");
  bool moveDelayed = false;
  {
    LockedFile lock(target);
    ASSERT_TRUE(MoveFileOrDelay(Narrow(target), Narrow(dir / L"new.dll"), moveDelayed));
  }
  ASSERT_TRUE(moveDelayed);
  ASSERT_TRUE(foundation::DeleteAtRestart(Narrow(gone)));
  EXPECT_TRUE(Pending(dir / L"new.dll", std::wstring(wow64) + L"\\restart-held.dll"));
  EXPECT_TRUE(Pending(std::wstring(wow64) + L"\\restart-gone.dll", L""));
  EXPECT_TRUE(foundation::CancelAtRestart(Narrow(gone), ""));
  EXPECT_FALSE(Pending(std::wstring(wow64) + L"\\restart-gone.dll", L""));
  {
    foundation::Wow64FsRedirectionOff native;
    ASSERT_TRUE(foundation::DeleteAtRestart(Narrow(gone)));
  }
  EXPECT_TRUE(Pending(gone, L""));
  EXPECT_TRUE(foundation::CancelAtRestart(Narrow(gone), ""));
  // A subfolder that WOW64 never redirects is the native one already.
  const std::wstring spooled = std::wstring(system) + L"\\spool\\restart-gone.dll";
  ASSERT_TRUE(foundation::DeleteAtRestart(Narrow(spooled)));
  EXPECT_TRUE(Pending(spooled, L""));
  EXPECT_TRUE(foundation::CancelAtRestart(Narrow(spooled), ""));
  EXPECT_TRUE(foundation::CancelAtRestart(Narrow(target), Narrow(dir / L"new.dll")));
  DeleteFileW(target.c_str());
}

// A deletion at restart of a name that a restart-time move brings there first.
TEST_F(FileLibNt, DeletionAtRestartOfAFutureName) {
  EXPECT_TRUE(foundation::DeleteAtRestart(Narrow(dir / L"future.dll")));
  EXPECT_TRUE(Pending(dir / L"future.dll", L""));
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

// ---- Search, copy and size ----

// root: a.txt (3 bytes), B.TXT (5), .x, .xy, sub\c.txt (7), sub\deep\d.dat (11), empty\.
class FileSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / L"a.txt", "aaa");
    WriteFile(dir / L"B.TXT", "bbbbb");
    WriteFile(dir / L".x", "x");
    WriteFile(dir / L".xy", "xy");
    WriteFile(dir / L"sub\\c.txt", "ccccccc");
    WriteFile(dir / L"sub\\deep\\d.dat", "ddddddddddd");
    CreateDirectoryW((dir / L"empty").c_str(), nullptr);
    root = Narrow(dir.Path()) + "\\";
  }
  // The listed paths relative to the root, in list order.
  std::vector<std::string> Relative(const foundation::TStringList& list) {
    std::vector<std::string> out;
    for (size_t i = 0; i < list.Count(); ++i) {
      EXPECT_EQ(list.Strings(i).rfind(root, 0), 0u) << list.Strings(i);
      out.push_back(list.Strings(i).substr(root.size()));
    }
    return out;
  }
  ScratchDir dir;
  std::string root;
};

struct SearchCase {
  const char* Mask;
  bool Recursive;
  int Attr;
  std::set<std::string> Expected;
};

TEST_F(FileSearch, ListsWhatMatchesMaskAndAttributes) {
  const SearchCase cases[] = {
      {"*", false, -1, {"a.txt", "B.TXT", ".xy", "sub", "empty"}},
      {"*", true, 0xFFFF, {"a.txt", "B.TXT", ".xy", "sub", "empty", "sub\\c.txt", "sub\\deep", "sub\\deep\\d.dat"}},
      // Without the folder bit no folder is listed, but the files inside subfolders are.
      {"*", true, FILE_ATTRIBUTE_ARCHIVE, {"a.txt", "B.TXT", ".xy", "sub\\c.txt", "sub\\deep\\d.dat"}},
      {"*", true, FILE_ATTRIBUTE_DIRECTORY, {"sub", "empty", "sub\\deep"}},
      {"*.TXT", true, -1, {"a.txt", "B.TXT", "sub\\c.txt"}},
      {"a.txt;*.dat", true, -1, {"a.txt", "sub\\deep\\d.dat"}},
      {"*.*", false, -1, {"a.txt", "B.TXT", ".xy"}},
      {"", true, -1, {}},
      {"*", true, FILE_ATTRIBUTE_OFFLINE, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Mask) + (c.Recursive ? " recursive " : " flat ") + std::to_string(c.Attr));
    foundation::TStringList list;
    ASSERT_TRUE(FindFiles(Narrow(dir.Path()), list, c.Mask, c.Recursive, c.Attr));
    auto found = Relative(list);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), c.Expected);
    EXPECT_EQ(found.size(), c.Expected.size());
    // A folder comes before everything found inside it.
    for (size_t i = 0; i < found.size(); ++i)
      for (size_t j = 0; j < i; ++j) EXPECT_NE(found[j].rfind(found[i] + "\\", 0), 0u) << found[i];

    foundation::TWideStrings wide;
    ASSERT_TRUE(FindFilesW(dir.Path(), wide, c.Mask, c.Recursive, c.Attr));
    std::set<std::string> wideFound;
    for (auto& w : wide) wideFound.insert(Narrow(w).substr(root.size()));
    EXPECT_EQ(wideFound, c.Expected);
  }
}

TEST_F(FileSearch, MissingFolderIsEmptyAndTrailingBackslashIsOptional) {
  foundation::TStringList list;
  EXPECT_TRUE(FindFiles(root + "no-such", list, "*", true, -1));
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_TRUE(FindFiles(root, list, "a.txt", false, -1));
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.Strings(0), root + "a.txt");
}

TEST_F(FileSearch, FolderEventGetsEveryFolderEnteredTopFirst) {
  foundation::TStringList list;
  std::vector<std::string> folders;
  ASSERT_TRUE(FindFiles(Narrow(dir.Path()), list, "*", true, FILE_ATTRIBUTE_ARCHIVE, nullptr,
                        [&](const std::string& folder) { folders.push_back(folder); }));
  ASSERT_EQ(folders.size(), 4u);
  EXPECT_EQ(folders[0], root);
  EXPECT_EQ(std::set<std::string>(folders.begin() + 1, folders.end()),
            (std::set<std::string>{root + "sub\\", root + "sub\\deep\\", root + "empty\\"}));
}

TEST_F(FileSearch, FindRecordsCarrySizes) {
  foundation::TStringList list;
  foundation::TFindRecords records;
  ASSERT_TRUE(FindFiles(Narrow(dir.Path()), list, "*", true, FILE_ATTRIBUTE_ARCHIVE, &records));
  ASSERT_EQ(records.size(), list.Count());
  const std::map<std::string, DWORD> sizes{{"a.txt", 3}, {"B.TXT", 5}, {".xy", 2}, {"sub\\c.txt", 7},
                                           {"sub\\deep\\d.dat", 11}};
  auto found = Relative(list);
  for (size_t i = 0; i < list.Count(); ++i) {
    auto* record = dynamic_cast<foundation::TFindRecord*>(list.Objects(i));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Data.nFileSizeLow, sizes.at(found[i]));
  }
  EXPECT_EQ(GetFolderSize(Narrow(dir.Path()), "*", true, 0xFFFF), 3u + 5 + 2 + 7 + 11);
  EXPECT_EQ(GetFolderSize(Narrow(dir.Path()), "*.txt", false, 0xFFFF), 3u + 5);
  EXPECT_EQ(GetFolderSize(Narrow(dir.Path()), "b.txt", false, 0xFFFF), 5u);
  EXPECT_EQ(GetFolderSize(root + "no-such", "*", true, -1), 0u);
}

// A failing callback ends the search with false; what was listed before stays. The stop flag
// ends it with true.
TEST_F(FileSearch, CallbacksEndTheSearch) {
  foundation::TStringList list;
  int calls = 0;
  EXPECT_FALSE(FindFiles(Narrow(dir.Path()), list, "*", true, -1, nullptr, [&](const std::string&) {
    if (++calls == 2) throw std::runtime_error("stop");
  }));
  EXPECT_GT(list.Count(), 0u);
  EXPECT_LT(list.Count(), 8u);

  foundation::TStringList stopped;
  foundation::StopFileSearch = true;  // left over from before: cleared when the search begins
  EXPECT_TRUE(FindFiles(Narrow(dir.Path()), stopped, "*", true, -1, nullptr,
                        [&](const std::string& folder) { foundation::StopFileSearch = folder != root; }));
  auto found = Relative(stopped);
  EXPECT_TRUE(std::none_of(found.begin(), found.end(), [](auto& f) { return f.find('\\') != std::string::npos; }));
  EXPECT_LT(found.size(), 5u);
  foundation::StopFileSearch = false;
}

TEST_F(FileSearch, WideSearchKeepsWideNamesAndMatchesInAnsi) {
  const std::wstring name = L"\u00e9t\u00e9.txt";
  WriteFile(dir / name, "x");
  foundation::TWideStrings wide;
  ASSERT_TRUE(FindFilesW(dir.Path(), wide, "\xe9*.TXT", false, -1));
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0], dir / name);
}

TEST_F(FileSearch, SizeOfAFileBeyondFourGigabytes) {
  HANDLE file = CreateFileW((dir / L"big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  size.QuadPart = (5LL << 30) + 123;
  ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file));
  CloseHandle(file);
  EXPECT_EQ(GetFolderSize(root, "big.bin", false, 0xFFFF), static_cast<std::uint64_t>(size.QuadPart));
}

TEST_F(FileSearch, CopyFolderRecreatesTheTree) {
  ScratchDir out;
  WriteFile(out / L"a.txt", "old");
  SetFileAttributesW((dir / L"empty").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
  std::vector<std::int64_t> numbers;
  int count = CopyFolderW(out.Path(), dir.Path(), L"*", L"", -1, nullptr,
                          [&](const std::wstring&, std::int64_t n, std::int64_t total) {
                            numbers.push_back(n);
                            EXPECT_EQ(total, 8);
                          });
  EXPECT_EQ(count, 3 + 5);  // sub, sub\deep, empty; a.txt, B.TXT, .xy, c.txt, d.dat
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ReadFile(out / L"a.txt"), "aaa");
  EXPECT_EQ(ReadFile(out / L"sub\\deep\\d.dat"), "ddddddddddd");
  EXPECT_FALSE(Exists(out / L".x"));
  EXPECT_TRUE(GetFileAttributesW((out / L"empty").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(FileSearch, CopyFolderExcludes) {
  WriteFile(dir / L"sub\\old.bak", "b");
  WriteFile(dir / L"x.bak", "b");
  ScratchDir out;
  int progress = 0;
  // Backup files anywhere are skipped (the progress event still sees them).
  int count = CopyFolderW(out.Path(), dir.Path(), L"*", L"*.bak", -1, nullptr,
                          [&](const std::wstring&, std::int64_t, std::int64_t) { ++progress; });
  EXPECT_EQ(count, 8);
  EXPECT_EQ(progress, 10);
  EXPECT_FALSE(Exists(out / L"x.bak"));
  EXPECT_FALSE(Exists(out / L"sub\\old.bak"));
  EXPECT_TRUE(Exists(out / L"sub\\c.txt"));

  // Excluding a folder path skips only the folder: its files land only where the folder exists.
  ScratchDir fresh;
  std::wstring excludeDeep = dir.Path() + L"\\sub\\deep";
  CopyFolderW(fresh.Path(), dir.Path(), L"*", excludeDeep, -1);
  EXPECT_TRUE(Exists(fresh / L"sub\\c.txt"));
  EXPECT_FALSE(Exists(fresh / L"sub\\deep"));
  CreateDirectoryW((out / L"sub\\deep").c_str(), nullptr);
  DeleteFileW((out / L"sub\\deep\\d.dat").c_str());
  CopyFolderW(out.Path(), dir.Path(), L"*", excludeDeep, -1);
  EXPECT_TRUE(Exists(out / L"sub\\deep\\d.dat"));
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
  // A search lists the link but does not enter it.
  foundation::TWideStrings found;
  ASSERT_TRUE(FindFilesW(root, found, "*", true, -1));
  EXPECT_EQ(std::count(found.begin(), found.end(), root + L"\\tree\\link"), 1);
  EXPECT_EQ(std::count(found.begin(), found.end(), root + L"\\tree\\link\\keep.txt"), 0);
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

  // A deletion at restart of a name that does not exist yet is written all the same.
  EXPECT_TRUE(foundation::DeleteAtRestart(Narrow(dir / L"later.dll")));
  EXPECT_EQ(Entry(L"NUL"), dir / L"later.dll");

  // Taken back one at a time; the section goes with its last entry.
  EXPECT_TRUE(foundation::CancelAtRestart(Narrow(dir / L"new.dll"), Narrow(dir / L"busy.dll")));
  EXPECT_EQ(Entry(dir / L"busy.dll"), L"");
  EXPECT_EQ(Entry(L"NUL"), dir / L"later.dll");
  EXPECT_TRUE(foundation::CancelAtRestart(Narrow(dir / L"later.dll"), Narrow(dir / L"x.dll")));
  EXPECT_EQ(Entry(L"NUL"), dir / L"later.dll");
  EXPECT_TRUE(foundation::CancelAtRestart(Narrow(dir / L"later.dll"), ""));
  EXPECT_EQ(Entry(L"NUL"), L"");
  wchar_t section[64] = L"x";
  EXPECT_EQ(GetPrivateProfileSectionW(L"Rename", section, 64, ini.c_str()), 0u);
}

}  // namespace
