/*
 * Checks that the system folder's path can be joined with a file name and that a library loads by
 * its bare name, with null for an unknown one.
 */
#include "foundation/LibrarySearch.h"

#include <gtest/gtest.h>

namespace {

TEST(LibrarySearch, SystemFolderHasNoTrailingBackslash) {
  std::wstring dir = foundation::SystemFolder();
  ASSERT_FALSE(dir.empty());
  // File names are joined with a backslash of their own.
  EXPECT_NE(dir.back(), L'\\');
  EXPECT_NE(GetFileAttributesW((dir + L"\\kernel32.dll").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(LibrarySearch, LoadsSystemLibraryByFullPath) {
  foundation::NarrowLibrarySearch();
  HMODULE version = foundation::LoadSystemLibrary(L"version.dll");
  ASSERT_NE(version, nullptr);
  EXPECT_NE(GetProcAddress(version, "GetFileVersionInfoSizeW"), nullptr);
  FreeLibrary(version);
  EXPECT_EQ(foundation::LoadSystemLibrary(L"no-such-library.dll"), nullptr);
}

}  // namespace
