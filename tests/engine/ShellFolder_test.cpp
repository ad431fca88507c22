/*
 * Checks the special-folder lookup against the folders of the running system, in its narrow and
 * wide forms, with an empty string as the answer for an unknown number.
 */
#include "engine/ShellFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(ShellFolder, KnownFoldersHaveAPathAndUnknownOnesNone) {
  for (int csidl : {engine::kCsidlDesktop, engine::kCsidlPrograms, engine::kCsidlCommonPrograms}) {
    const std::string path = engine::GetSpecialFolderPath(csidl);
    // The shortest path accepted is a bare drive root such as "C:\", three characters.
    EXPECT_GE(path.size(), 3u) << csidl;
    EXPECT_EQ(path.substr(1, 2), ":\\") << csidl;
  }
  EXPECT_EQ(engine::GetSpecialFolderPath(0x7F), "");  // no such folder
}

TEST(ShellFolder, WideFormNamesTheSameFolders) {
  for (int csidl : {engine::kCsidlDesktop, engine::kCsidlAppData}) {
    const std::string narrow = engine::GetSpecialFolderPath(csidl);
    const std::wstring wide = engine::GetSpecialFolderPathW(csidl);
    // Needed because two empty strings would also match below.
    ASSERT_FALSE(wide.empty()) << csidl;
    EXPECT_EQ(std::string(wide.begin(), wide.end()), narrow) << csidl;  // ASCII paths in a test prefix
  }
  EXPECT_EQ(engine::GetSpecialFolderPathW(0x7F), L"");
}

}  // namespace
