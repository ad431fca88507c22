#include "foundation/WinLib.h"

#include <cstdio>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/Handle.h"
#include "foundation/LibrarySearch.h"

namespace foundation {

namespace {

template <class Fn>
Fn Kernel32Proc(const char* name) {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, name)));
}

bool QueryVersion(OSVERSIONINFOA& info) {
  info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExA(&info) != FALSE;
}

// Folder queries into a buffer of 260 characters; empty when the call fails or does not fit.
template <class Query>
std::string FolderFrom(Query query) {
  char buffer[MAX_PATH];
  const UINT n = query(buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::string(buffer, n);
}

}  // namespace

TWin32Version GetWin5Version() {
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = sizeof(ex);  // 156: the extended record
  TWinVersionFacts facts;
  if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex))) {
    facts.HaveExtended = true;
    facts.PlatformId = ex.dwPlatformId;
    facts.Major = ex.dwMajorVersion;
    facts.Minor = ex.dwMinorVersion;
    facts.ProductType = ex.wProductType;
    facts.SuiteMask = ex.wSuiteMask;
  }
  return ClassifyWin5Version(facts);
}

TWin32Version GetWin32Version() {
  OSVERSIONINFOA info;
  if (!QueryVersion(info)) return wvUnknown;
  TWinVersionFacts facts;
  facts.PlatformId = info.dwPlatformId;
  facts.Major = info.dwMajorVersion;
  facts.Minor = info.dwMinorVersion;
  facts.CSDVersion = info.szCSDVersion;
  if (facts.PlatformId == VER_PLATFORM_WIN32_NT && facts.Major == 5) return GetWin5Version();
  if (facts.PlatformId == VER_PLATFORM_WIN32_NT && facts.Major == 6) facts.Wow64 = IsWow64();
  return ClassifyWin32Version(facts);
}

bool IsWindowsNT() {
  OSVERSIONINFOA info;
  return QueryVersion(info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

bool IsWow64() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  auto isWow64Process = Kernel32Proc<IsWow64ProcessFn>("IsWow64Process");
  if (!isWow64Process) return false;
  BOOL wow64 = FALSE;
  if (!isWow64Process(GetCurrentProcess(), &wow64)) throw Exception("Bad process handle");
  return wow64 != FALSE;
}

namespace {

// The calling thread's WOW64 file-system redirection is off (it is on when a thread starts).
thread_local bool RedirectionOff = false;

}  // namespace

// Acts whenever the process runs under WOW64. (Restricting it further to systems classified
// as 32-bit Vista would make it a no-op everywhere: under WOW64 on NT 6 the class is always
// wvWinVista64.)
bool EnableWow64FsRedirection(bool Enable) {
  if (!IsWow64()) return false;
  using EnableFn = BOOLEAN(WINAPI*)(BOOLEAN);
  auto enable = Kernel32Proc<EnableFn>("Wow64EnableWow64FsRedirection");
  if (!enable || !enable(Enable ? TRUE : FALSE)) return false;
  RedirectionOff = !Enable;
  return true;
}

std::wstring PathAtRestart(const std::wstring& Path) {
  if (RedirectionOff || !IsWow64()) return Path;
  using SystemWow64Fn = UINT(WINAPI*)(LPWSTR, UINT);
  auto systemWow64 = Kernel32Proc<SystemWow64Fn>("GetSystemWow64DirectoryW");
  wchar_t system[MAX_PATH] = {}, wow64[MAX_PATH] = {};
  const UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
  if (!systemWow64 || systemLength == 0 || systemLength >= MAX_PATH || !systemWow64(wow64, MAX_PATH)) return Path;
  // The system folder itself, or anything below it; compared without regard to case.
  auto startsWith = [&Path](const std::wstring& Folder) {
    return Path.size() >= Folder.size() &&
           CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, Path.c_str(), static_cast<int>(Folder.size()),
                          Folder.c_str(), static_cast<int>(Folder.size())) == CSTR_EQUAL &&
           (Path.size() == Folder.size() || Path[Folder.size()] == L'\\');
  };
  const std::wstring systemDir(system, systemLength);
  if (!startsWith(systemDir)) return Path;
  // The subfolders that WOW64 never redirects already name the native ones ("driverstore" is
  // redirected before Windows 7).
  OSVERSIONINFOA version;
  const bool seven = QueryVersion(version) &&
                     (version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion >= 1));
  for (const wchar_t* exempt : {L"catroot", L"catroot2", L"drivers\\etc", L"logfiles", L"spool", L"driverstore"}) {
    if (std::wstring(exempt) == L"driverstore" && !seven) continue;
    if (startsWith(systemDir + L"\\" + exempt)) return Path;
  }
  return wow64 + Path.substr(systemLength);
}

std::optional<std::wstring> StringTableText(HMODULE Module, LANGID Language, int Id) {
  // Texts are stored in blocks of sixteen, block n holding ids 16(n-1) to 16n-1, each text a
  // length in UTF-16 units followed by the units.
  HRSRC block =
      FindResourceExW(Module, MAKEINTRESOURCEW(6) /* RT_STRING */, MAKEINTRESOURCEW(Id / 16 + 1), Language);
  const auto* p = block ? static_cast<const WCHAR*>(LockResource(LoadResource(Module, block))) : nullptr;
  if (!p) return std::nullopt;
  for (int i = 0; i < Id % 16; ++i) p += 1 + *p;
  if (*p == 0) return std::nullopt;
  return std::wstring(p + 1, *p);
}

std::string GetSysErrorText(int Code) {
  char buffer[256];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(Code), 0, buffer, sizeof(buffer), nullptr);
  while (n > 0 && (static_cast<unsigned char>(buffer[n - 1]) <= ' ' || buffer[n - 1] == '.')) --n;
  return std::string(buffer, n);
}

std::optional<std::string> GetUserLanguageName() {
  char name[256] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, name, 255) <= 0) return std::nullopt;
  return std::string(name);
}

std::string GetComputerNameStr() {
  char buffer[256] = {};
  DWORD size = 255;
  if (!GetComputerNameA(buffer, &size)) return {};
  return std::string(buffer);
}

std::string GetWindowClassName(HWND Wnd) {
  char buffer[128];
  const int n = GetClassNameA(Wnd, buffer, sizeof(buffer));
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::optional<int> DispatchWaitingMessages(bool (*Hook)(const MSG& Msg)) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
    if (Hook && Hook(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return std::nullopt;
}

bool ProcessMessages() {
  const std::optional<int> quit = DispatchWaitingMessages();
  // The queue hands out a quit only once nothing else is posted, so posting it again ends this
  // pump's dispatching without holding up any other message.
  if (quit) PostQuitMessage(*quit);
  return quit.has_value();
}

namespace {

// The running program's path through GetModuleFileNameA or GetModuleFileNameW.
template <typename Char>
std::basic_string<Char> ModuleFileName(DWORD(WINAPI* Call)(HMODULE, Char*, DWORD)) {
  std::vector<Char> path(MAX_PATH);
  for (;;) {
    const DWORD n = Call(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A path that filled the buffer may have been cut: try again with room to spare.
    if (n < path.size()) return std::basic_string<Char>(path.data(), n);
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::string ProgramPath() { return ModuleFileName<char>(GetModuleFileNameA); }

std::wstring ProgramPathW() { return ModuleFileName<wchar_t>(GetModuleFileNameW); }

std::string GetSystemDir() { return FolderFrom(GetSystemDirectoryA); }

std::string GetWindowsDir() { return FolderFrom(GetWindowsDirectoryA); }

// version.dll is not a Known DLL: it is bound at run time from the system folder.
std::string GetFileVersionStr(const std::string& FileName) {
  using SizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
  using InfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
  using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
  const UniqueModule version(LoadSystemLibrary(L"version.dll"));
  auto getSize = version.Proc<SizeFn>("GetFileVersionInfoSizeA");
  auto getInfo = version.Proc<InfoFn>("GetFileVersionInfoA");
  auto query = version.Proc<QueryFn>("VerQueryValueA");
  if (!getSize || !getInfo || !query) return {};
  DWORD handle = 0;
  const DWORD size = getSize(FileName.c_str(), &handle);
  if (size == 0) return {};
  std::vector<BYTE> data(size);
  if (!getInfo(FileName.c_str(), 0, size, data.data())) return {};
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!query(data.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length) || !fixed ||
      length < sizeof(VS_FIXEDFILEINFO))
    return {};
  char text[64];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
                LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                LOWORD(fixed->dwFileVersionLS));
  return text;
}

}  // namespace foundation
