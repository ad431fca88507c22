// The setup program carries the product's four bitmaps at the sizes their places need.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(ProductBitmaps, SetupProgramHoldsTheFourBitmaps) {
  // Loaded as a data file, the program is mapped for its resources alone: none of its code runs.
  HMODULE setup = LoadLibraryExA(SETUP_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(setup, nullptr) << GetLastError();
  const struct {
    int id, width, height;
  } bitmaps[] = {{119, 619, 59}, {143, 619, 45}, {160, 619, 48}, {161, 185, 365}};
  for (const auto& b : bitmaps) {
    HBITMAP bitmap = LoadBitmapA(setup, MAKEINTRESOURCEA(b.id));
    ASSERT_NE(bitmap, nullptr) << b.id;
    BITMAP info{};
    // GetObjectA returns the number of bytes it stored, so this shows that info was filled before
    // its width and height are compared.
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info)) << b.id;
    EXPECT_EQ(info.bmWidth, b.width) << b.id;
    EXPECT_EQ(info.bmHeight, b.height) << b.id;
    DeleteObject(bitmap);
  }
  FreeLibrary(setup);
}

}  // namespace
