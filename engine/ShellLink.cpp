/*
 * Builds a shell link through COM and puts it in place in two stages, so that a failed save leaves
 * an existing link untouched. CreateShellLink fills the link object, has an empty temporary file
 * reserved in the destination folder, saves over it and renames it to the final name. Notes
 * carries the temporary name from before the file exists until it has been moved or its deletion
 * tried.
 */
#include "engine/ShellLink.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include "engine/PackageWriter.h"
#include "foundation/FileLib.h"
#include "foundation/Handle.h"

namespace engine {

namespace {

// Releases a COM interface at the end of its scope.
template <class T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
  void** Out() { return reinterpret_cast<void**>(&p); }
};

// COM for the calling thread, for the life of one operation.
struct ComScope {
  HRESULT hr = CoInitialize(nullptr);
  ~ComScope() {
    // S_FALSE, meaning COM was already initialised on this thread, also counts as success and
    // needs its own CoUninitialize; a failed call must not be balanced.
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};


// A new empty file in Folder under an unguessable name ending in ".lnk", noted before it is
// made; empty on failure.
std::string CreateTemporaryLinkFile(const std::string& Folder, TOwnershipNotes* Notes) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string suffix = RandomNameSuffix();
    if (suffix.empty()) return {};
    std::string name = Folder + "\\~" + suffix + ".lnk";
    if (Notes) Notes->NoteTemporary(name);
    // CREATE_NEW refuses an existing name, so no other file is taken over. The handle closes on
    // return, before the link is saved there.
    foundation::UniqueHandle file(
        CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return name;
    // Read at once, because DropTemporary could change the thread's last error.
    const DWORD error = GetLastError();
    if (Notes) Notes->DropTemporary(name);
    // Only a name collision is worth another suffix, up to four attempts in all.
    if (error != ERROR_FILE_EXISTS) return {};
  }
  return {};
}

}  // namespace

std::string CreateShellLink(const std::string& Folder, const std::string& Name, const std::string& Target,
                            const std::string& Args, const std::string& WorkSource, const std::string& IconFile,
                            int IconIndex, TOwnershipNotes* Notes) {
  // Declared before the interface pointers so that it is destroyed after they are released.
  ComScope com;
  ComPtr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.Out())))
    return {};
  ComPtr<IPersistFile> file;
  if (FAILED(link.p->QueryInterface(IID_IPersistFile, file.Out()))) return {};
  link.p->SetPath(Target.c_str());
  link.p->SetArguments(Args.c_str());
  // "C:\App\tool.exe" gives "C:\App\"; a source without a backslash gives an empty working folder.
  std::size_t slash = WorkSource.rfind('\\');
  link.p->SetWorkingDirectory(slash == std::string::npos ? "" : WorkSource.substr(0, slash + 1).c_str());
  link.p->SetIconLocation(IconFile.c_str(), IconIndex);

  std::string temp = CreateTemporaryLinkFile(Folder, Notes);
  if (temp.empty()) return {};
  const std::string final = ChangeFileExt(Folder + "\\" + Name, ".lnk");
  const bool placed = SUCCEEDED(file.p->Save(foundation::AnsiToWide(temp).c_str(), FALSE)) &&
                      MoveFileExA(temp.c_str(), final.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (!placed) DeleteFileA(temp.c_str());
  if (Notes) Notes->DropTemporary(temp);
  return placed ? final : std::string();
}

}  // namespace engine
