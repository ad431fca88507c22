#include "tests/support/ShellLinkRead.h"

#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include "foundation/FileLib.h"

namespace shelllink {

std::optional<TShellLink> ReadShellLink(const std::string& Path) {
  return ReadShellLink(foundation::AnsiToWide(Path));
}

std::optional<TShellLink> ReadShellLink(const std::wstring& Path) {
  std::optional<TShellLink> result;
  CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      if (SUCCEEDED(file->Load(Path.c_str(), STGM_READ))) {
        TShellLink read;
        char text[MAX_PATH] = {};
        link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
        read.Target = text;
        link->GetArguments(text, MAX_PATH);
        read.Arguments = text;
        link->GetWorkingDirectory(text, MAX_PATH);
        read.WorkingDirectory = text;
        link->GetIconLocation(text, MAX_PATH, &read.IconIndex);
        read.IconFile = text;
        result = read;
      }
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return result;
}

}  // namespace shelllink
