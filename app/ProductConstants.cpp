#include "app/ProductConstants.h"

#include "app/ProgramPath.h"
#include "engine/ScriptText.h"
#include "foundation/FileLib.h"
#include "foundation/LibrarySearch.h"
#include "foundation/RegLib.h"

namespace app {

namespace {

struct TProductConstants {
  std::string productFullName;
  std::string makerName;
  std::string appDataSubPath;
  HMODULE customRes = nullptr;
  std::wstring customResPath;
};

TProductConstants& Constants() {
  static TProductConstants constants;
  return constants;
}

// A drive path ("C:\...") or a UNC path ("\\server\..."): a path the loader takes as it stands,
// without searching any folder.
bool IsFullPath(const std::wstring& path) {
  if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return true;
  return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
}

// Loads Folder\CustomRes.dll as a data file: its resources only, no entry point run. The wide
// path names the program's folder whatever code page its name lies in.
bool LoadCustomResFrom(const std::wstring& folder, TProductConstants& c) {
  if (!IsFullPath(folder)) return false;
  const std::wstring path = folder + L'\\' + kCustomResFileNameW;
  HMODULE module = foundation::LoadLibraryAsData(path);
  if (!module) return false;
  c.customRes = module;
  c.customResPath = path;
  return true;
}

}  // namespace

const std::string& ProductFullName() { return Constants().productFullName; }
const std::string& MakerName() { return Constants().makerName; }
const std::string& AppDataSubPath() { return Constants().appDataSubPath; }
HMODULE CustomResModule() { return Constants().customRes; }
const std::wstring& CustomResPath() { return Constants().customResPath; }

void LoadProductConstants() {
  TProductConstants& c = Constants();
  if (!LoadCustomResFrom(ProgramFolderW(), c)) {
    // The installed suite's folder: the setup copied into it, or started from elsewhere.
    const std::string rootDir = foundation::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, "RootDir", "");
    LoadCustomResFrom(foundation::AnsiToWide(rootDir), c);
  }
  const bool unfinishedUninstall = foundation::RegKeyExists(
      HKEY_LOCAL_MACHINE, engine::JournalKeyPath(kLongProductName, kProductVersion, engine::smUninstalling));
  c.productFullName = c.customRes || unfinishedUninstall ? kLongProductName : kShortProductName;
  c.makerName = "Ysel";
  c.appDataSubPath = "Application Data\\Ysel\\Senkora KX5100\\";
}

void FreeProductConstants() {
  TProductConstants& c = Constants();
  if (c.customRes) FreeLibrary(c.customRes);
  c = TProductConstants{};
}

std::string LoadCustomResString(int Id) {
  HMODULE module = CustomResModule();
  if (!module) return {};
  char buffer[260];
  const int length = LoadStringA(module, static_cast<UINT>(Id), buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace app
