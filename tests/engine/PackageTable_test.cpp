#include "engine/PackageTable.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using engine::TPackageTable;

TEST(PackageTable, FilesFollowEachOtherInRegistrationOrder) {
  TPackageTable table;
  ASSERT_TRUE(table.RegisterComponent({"CPY:a.dll x", "RUN:b"}, {"a.dll", "B.exe"}, {3, 5}));
  ASSERT_TRUE(table.RegisterComponent({"CPY:c.ico y"}, {"c.ico"}, {2}));
  ASSERT_EQ(table.FileCount(), 3u);
  EXPECT_EQ(table.Offset(0), 0);
  EXPECT_EQ(table.Offset(1), 3);
  EXPECT_EQ(table.Offset(2), 8);
  EXPECT_EQ(table.Size(2), 2);
  EXPECT_EQ(table.Total(), 10u);
  EXPECT_EQ(table.Lines(), (std::vector<std::string>{"CPY:a.dll x", "RUN:b", "CPY:c.ico y"}));
  EXPECT_EQ(table.IndexOfFile("b.EXE"), 1);
  EXPECT_EQ(table.IndexOfFile("C.ICO"), 2);
  EXPECT_EQ(table.IndexOfFile("d.dll"), -1);
  EXPECT_EQ(table.IndexOfFile(""), -1);
}

// The files that belong in the 64-bit system folder are named at registration, ignoring letter
// case; a name of no file of the component marks nothing.
TEST(PackageTable, NativeSystemFilesAreMarkedAtRegistration) {
  TPackageTable table;
  ASSERT_TRUE(table.RegisterComponent({}, {"a64.dll", "a.dll"}, {1, 1}, {"A64.DLL", "other.dll"}));
  ASSERT_TRUE(table.RegisterComponent({}, {"other.dll"}, {1}));
  EXPECT_TRUE(table.NativeSystemFile(0));
  EXPECT_FALSE(table.NativeSystemFile(1));
  EXPECT_FALSE(table.NativeSystemFile(2));
}

// A refused registration adds neither files nor lines, and leaves the total as it was.
TEST(PackageTable, RefusesBadRegistrationsWhole) {
  struct Case {
    const char* What;
    std::vector<std::string> Names;
    std::vector<std::int32_t> Sizes;
  };
  const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const Case cases[] = {
      {"name registered already", {"new.dll", "A.DLL"}, {1, 1}},
      {"size missing", {"p.dll", "q.dll"}, {1}},
      {"negative size", {"p.dll", "q.dll"}, {1, -1}},
      {"total beyond 32-bit offsets", {"big1", "big2"}, {kMax - 5, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TPackageTable table;
    ASSERT_TRUE(table.RegisterComponent({"first"}, {"a.dll"}, {4}));
    EXPECT_FALSE(table.RegisterComponent({"second"}, c.Names, c.Sizes));
    EXPECT_EQ(table.FileCount(), 1u);
    EXPECT_EQ(table.Total(), 4u);
    EXPECT_EQ(table.Lines().size(), 1u);
  }
}

// Names within one call are not compared with each other; the first one is the one found.
TEST(PackageTable, DuplicateWithinOneCallFindsTheFirst) {
  TPackageTable table;
  ASSERT_TRUE(table.RegisterComponent({}, {"x.dll", "X.DLL"}, {1, 2}));
  EXPECT_EQ(table.IndexOfFile("x.dll"), 0);
  EXPECT_EQ(table.Total(), 3u);
  // Zero-sized files and lines without files are fine; the largest total still fits.
  EXPECT_TRUE(table.RegisterComponent({"line"}, {"empty"}, {0}));
  EXPECT_TRUE(table.RegisterComponent({}, {"rest"}, {std::numeric_limits<std::int32_t>::max() - 3}));
  EXPECT_EQ(table.Offset(3), 3);
}

}  // namespace
