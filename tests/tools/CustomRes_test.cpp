// The built resource library: loaded as a data file, it gives the two company names.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

std::string LoadText(HMODULE Module, UINT Id) {
  char Buffer[260];
  const int Length = LoadStringA(Module, Id, Buffer, sizeof Buffer);
  return Length > 0 ? std::string(Buffer, static_cast<std::size_t>(Length)) : std::string();
}

TEST(CustomResTest, ResourceOnlyLibraryGivesTheCompanyNames) {
  HMODULE Module = LoadLibraryExA(SETUP_CUSTOMRES_DLL, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(Module, nullptr) << GetLastError();
  EXPECT_EQ(LoadText(Module, 5901), "Ysel");
  EXPECT_EQ(LoadText(Module, 5902), "Palvenor");
  EXPECT_EQ(LoadText(Module, 5903), "");
  FreeLibrary(Module);
}

}  // namespace
