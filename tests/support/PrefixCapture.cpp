#include "tests/support/PrefixCapture.h"

#include "foundation/WinLib.h"

#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace prefixstate {

namespace {

// Saving a hive needs the backup right; the prefix's user holds it, but it must be enabled.
void EnableBackupRight() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (LookupPrivilegeValueA(nullptr, "SeBackupPrivilege", &privileges.Privileges[0].Luid))
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  CloseHandle(token);
}

bool ReadWhole(const std::string& path, std::string& content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  content.clear();
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) content.append(buffer, read);
  CloseHandle(file);
  return true;
}

// One hive saved by the server into a scratch file, read and deleted again before anything
// walks drive C.
bool SaveHive(HKEY root, const char* rootName, TState& state) {
  static int serial = 0;
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string path = std::string(temp) + "prefix-state-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(++serial) + ".reg";
  DeleteFileA(path.c_str());  // the save refuses an existing file
  std::string text;
  const bool saved = RegSaveKeyA(root, path.c_str(), nullptr) == ERROR_SUCCESS && ReadWhole(path, text);
  DeleteFileA(path.c_str());
  return saved && AddRegistrySave(text, rootName, state);
}

// Hashes already taken, by path, size and write time: a file rewritten by anyone gets a new
// write time, so only files nobody wrote since are taken from here.
struct FileIdentity {
  std::string path;
  ULONGLONG size, written;
  bool operator<(const FileIdentity& other) const {
    return std::tie(path, size, written) < std::tie(other.path, other.size, other.written);
  }
};
std::mutex cacheLock;
std::map<FileIdentity, std::uint64_t> hashCache;

ULONGLONG Join(DWORD high, DWORD low) { return static_cast<ULONGLONG>(high) << 32 | low; }

bool HashFile(const std::string& path, std::uint64_t& hash) {
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  static thread_local std::vector<char> buffer(1 << 20);
  TContentHash content;
  DWORD read = 0;
  while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read > 0)
    content.Add(buffer.data(), read);
  CloseHandle(file);
  hash = content.Value();
  return true;
}

std::string FileText(const std::string& path, const WIN32_FIND_DATAA& data) {
  const FileIdentity identity{path, Join(data.nFileSizeHigh, data.nFileSizeLow),
                              Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
  std::uint64_t hash = 0;
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(cacheLock);
    auto found = hashCache.find(identity);
    known = found != hashCache.end();
    if (known) hash = found->second;
  }
  if (!known) {
    if (!HashFile(path, hash)) return "unreadable " + std::to_string(GetLastError());
    std::lock_guard<std::mutex> lock(cacheLock);
    hashCache[identity] = hash;
  }
  char text[40];
  wsprintfA(text, "%08lx%08lx", static_cast<unsigned long>(hash >> 32), static_cast<unsigned long>(hash));
  return std::to_string(identity.size) + " " + text;
}

}  // namespace

bool CaptureRegistry(TState& State) {
  EnableBackupRight();
  return SaveHive(HKEY_LOCAL_MACHINE, "HKLM", State) && SaveHive(HKEY_USERS, "HKU", State);
}

void CaptureFiles(const std::string& Root, TState& State) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((Root + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = Root + "\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // The prefix links the user's folders into the Linux home folder: never walked into.
      State["link " + path] = "";
    } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      State["dir " + path] = "";
      CaptureFiles(path, State);
    } else {
      State["file " + path] = FileText(path, data);
    }
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

TState CapturePrefixState() {
  TState state;
  if (!CaptureRegistry(state)) state["capture"] = "registry save failed";
  {
    // Under WOW64 a 32-bit process sees the 32-bit system folder under the 64-bit one's name and
    // never the 64-bit one: with the redirection off for the walk, each is seen as it is.
    const foundation::Wow64FsRedirectionOff redirectionOff;
    CaptureFiles("C:", state);
  }
  return state;
}

}  // namespace prefixstate
