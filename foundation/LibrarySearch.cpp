#include "foundation/LibrarySearch.h"

namespace foundation {

namespace {
constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32 (Windows 8, KB2533623)

// Libraries that the system's own control and window code loads later by bare name, when a
// themed control first paints: the theme library, and msimg32.dll, which the theme library
// delay-loads by name for its drawing. Neither the narrowed default search (where the system has
// it) nor the removed current directory keeps such a load from taking a planted copy in the
// program's folder on every system, so they are mapped now by full path, the delay-loaded one
// first: a later load by name then finds the library already in the process.
constexpr const wchar_t* kLoadedByNameLater[] = {L"msimg32.dll", L"uxtheme.dll"};

void MapLibrariesLoadedByNameLater() {
  for (const wchar_t* name : kLoadedByNameLater) LoadSystemLibrary(name);  // kept for the process
}

void NarrowSearchPath() {
  const LibrarySearchCalls& api = LibrarySearchApi();
  if (api.SetDefaultDllDirectories && api.SetDefaultDllDirectories(kSearchSystem32)) return;
  // Takes the current directory out of the search: a folder set here stands in its place. The
  // system folder rather than the empty string, which Windows takes to mean the same removal but
  // Wine as no folder at all (leaving the current directory in). The program's folder stays
  // first, which is why every non-Known library is loaded by full path through LoadSystemLibrary.
  if (!api.SetDllDirectoryW) return;
  const std::wstring system = SystemFolder();
  api.SetDllDirectoryW(system.empty() ? L"" : system.c_str());
}

template <typename Call>
Call KernelCall(const char* name) {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  return kernel ? reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(kernel, name))) : nullptr;
}

}  // namespace

LibrarySearchCalls SystemLibrarySearchCalls() {
  LibrarySearchCalls calls{};
  calls.SetDefaultDllDirectories =
      KernelCall<decltype(calls.SetDefaultDllDirectories)>("SetDefaultDllDirectories");
  calls.SetDllDirectoryW = KernelCall<decltype(calls.SetDllDirectoryW)>("SetDllDirectoryW");
  return calls;
}

LibrarySearchCalls& LibrarySearchApi() {
  static LibrarySearchCalls calls = SystemLibrarySearchCalls();
  return calls;
}

void NarrowLibrarySearch() {
  NarrowSearchPath();
  MapLibrariesLoadedByNameLater();
}

std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH];
  UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  std::wstring path(buffer, n);
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

HMODULE LoadSystemLibrary(const wchar_t* fileName) {
  std::wstring dir = SystemFolder();
  if (dir.empty()) return nullptr;
  std::wstring full = dir + L'\\' + fileName;
  // LOAD_WITH_ALTERED_SEARCH_PATH: the library's own dependencies are searched from its folder.
  return LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadLibraryAsData(const std::wstring& fullPath) {
  return LoadLibraryExW(fullPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

}  // namespace foundation
