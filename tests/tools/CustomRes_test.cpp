// The built resource library: loaded as a data file, it gives the two company names; its image
// has no entry point, no time stamp and imports nothing, so no code of it can run and every build
// gives the same bytes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

TEST(CustomResTest, ImageHasNoEntryPointNoTimeStampAndNoImports) {
  std::ifstream File(SETUP_CUSTOMRES_DLL, std::ios::binary);
  ASSERT_TRUE(File) << SETUP_CUSTOMRES_DLL;
  const std::vector<char> Image{std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
  IMAGE_DOS_HEADER Dos;
  ASSERT_GE(Image.size(), sizeof Dos);
  std::memcpy(&Dos, Image.data(), sizeof Dos);
  ASSERT_EQ(Dos.e_magic, IMAGE_DOS_SIGNATURE);
  IMAGE_NT_HEADERS32 Nt;
  const auto At = static_cast<std::size_t>(Dos.e_lfanew);
  ASSERT_LE(At, Image.size() - sizeof Nt);
  std::memcpy(&Nt, Image.data() + At, sizeof Nt);
  ASSERT_EQ(Nt.Signature, IMAGE_NT_SIGNATURE);
  ASSERT_EQ(Nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
  EXPECT_NE(Nt.FileHeader.Characteristics & IMAGE_FILE_DLL, 0);
  EXPECT_EQ(Nt.FileHeader.TimeDateStamp, 0u);
  EXPECT_EQ(Nt.OptionalHeader.AddressOfEntryPoint, 0u);
  const IMAGE_DATA_DIRECTORY* Dirs = Nt.OptionalHeader.DataDirectory;
  // Room for the terminating descriptor at most: no library is named.
  EXPECT_LE(Dirs[IMAGE_DIRECTORY_ENTRY_IMPORT].Size, sizeof(IMAGE_IMPORT_DESCRIPTOR));
  EXPECT_EQ(Dirs[IMAGE_DIRECTORY_ENTRY_TLS].Size, 0u);
  EXPECT_NE(Dirs[IMAGE_DIRECTORY_ENTRY_RESOURCE].Size, 0u);
}

}  // namespace
