#include "engine/ShellFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(ShellFolder, KnownFoldersHaveAPathAndUnknownOnesNone) {
  for (int csidl : {engine::kCsidlDesktop, engine::kCsidlPrograms, engine::kCsidlCommonPrograms}) {
    const std::string path = engine::GetSpecialFolderPath(csidl);
    EXPECT_GE(path.size(), 3u) << csidl;
    EXPECT_EQ(path.substr(1, 2), ":\\") << csidl;
  }
  EXPECT_EQ(engine::GetSpecialFolderPath(0x7F), "");  // no such folder
}

}  // namespace
