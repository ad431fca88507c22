/*
 * Checks the folder dialog's flag mapping, its path parsing and its modal run against the real
 * shell browser. Execute blocks the test's thread, so a second thread waits for the browser window
 * and posts the button click to it. The dialog object is kept across several runs to show that a
 * cancel leaves the last chosen directory alone.
 */
#include "engine/wizard/FolderDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "classlib/Forms.h"

namespace {

using namespace engine;

// The third and fourth rows differ only in ffOnlyPrinter, which adds 0x2000: 0x100B becomes
// 0x300B.
TEST(FolderDialog, FlagSetsMapToTheShellBrowseFlags) {
  const struct {
    TFolderFlags flags;
    UINT expected;
  } cases[] = {
      {{}, 0},
      {{ffOnlySystemDir}, 0x1},
      {{ffOnlyComputer, ffNoNetDir, ffFileAncestor, ffOnlySystemDir}, 0x100B},
      {{ffOnlyComputer, ffOnlyPrinter, ffNoNetDir, ffFileAncestor, ffOnlySystemDir}, 0x300B},
      {{ffOnlyPrinter}, 0x2000},
  };
  TFolderDialog dialog(nullptr);
  EXPECT_EQ(dialog.Flags(), (TFolderFlags{ffOnlySystemDir}));
  EXPECT_EQ(dialog.BrowseFlags(), 0x1u);
  for (const auto& c : cases) {
    dialog.SetFlags(c.flags);
    EXPECT_EQ(dialog.BrowseFlags(), c.expected);
  }
}

TEST(FolderDialog, APathParsesIntoAnItemListOfTheSameFolder) {
  LPITEMIDLIST pidl = GetFolderPidl("C:\\windows");
  ASSERT_NE(pidl, nullptr);
  char path[MAX_PATH] = {};
  ASSERT_TRUE(SHGetPathFromIDListA(pidl, path));
  EXPECT_STRCASEEQ(path, "C:\\windows");
  CoTaskMemFree(pidl);
  EXPECT_EQ(GetFolderPidl("Q:\\no such\\folder"), nullptr);
}

// Presses a button of the browser as soon as it shows (from another thread, like a user).
class BrowserPresser {
 public:
  explicit BrowserPresser(int button)
      : thread_([this, button] {
          for (int i = 0; i < 200 && !done_; ++i) {
            HWND dialog = FindWindowA("#32770", nullptr);
            if (dialog && GetWindowThreadProcessId(dialog, nullptr) != GetCurrentThreadId()) {
              Sleep(300);
              // The click is posted, not sent, so this thread needn't wait for the dialog to
              // handle it.
              PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                           reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
              return;
            }
            Sleep(50);
          }
        }) {}
  // Ends the polling early if no browser showed up, then waits for the thread, which uses this
  // object's members.
  ~BrowserPresser() {
    done_ = true;
    thread_.join();
  }

 private:
  // Must be declared before the thread: members are initialised in this order, and the thread
  // reads the flag at once.
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST(FolderDialog, CancelKeepsTheDirectoryAndOkReturnsAFileSystemFolder) {
  CoInitialize(nullptr);
  classlib::TForm form(nullptr);
  form.Show();
  TFolderDialog dialog(nullptr);
  {
    BrowserPresser press(IDCANCEL);
    EXPECT_FALSE(dialog.Execute());
  }
  EXPECT_EQ(dialog.GetDirectory(), "");
  {
    BrowserPresser press(IDOK);
    ASSERT_TRUE(dialog.Execute());
  }
  std::string chosen = dialog.GetDirectory();
  // More than three characters means something longer than a bare drive root such as "C:\".
  EXPECT_GT(chosen.size(), 3u) << chosen;
  EXPECT_NE(GetFileAttributesA(chosen.c_str()), INVALID_FILE_ATTRIBUTES) << chosen;
  {
    BrowserPresser press(IDCANCEL);
    EXPECT_FALSE(dialog.Execute());
  }
  EXPECT_EQ(dialog.GetDirectory(), chosen);
  CoUninitialize();
}

}  // namespace
