#include "foundation/DebugLib.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

#include "foundation/Handle.h"

namespace foundation {

namespace {

std::mutex fileNameLock;
std::string fileName;  // empty: the default file

// The first character of a locale separator setting, or Fallback when it cannot be read.
char Separator(LCTYPE type, char fallback) {
  char text[8];
  return GetLocaleInfoA(LOCALE_USER_DEFAULT, type, text, sizeof(text)) > 1 ? text[0] : fallback;
}

// Creates every missing folder on the way to Path's last "\" (errors are left to the open).
void CreateFoldersOf(const std::string& path) {
  for (std::size_t i = path.find('\\', 1); i != std::string::npos; i = path.find('\\', i + 1)) {
    if (path[i - 1] == ':' || path[i - 1] == '\\') continue;  // "C:\" and the "\\" of UNC paths
    CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
  }
}

UniqueHandle OpenForAppend(const std::string& path) {
  // No sharing: a line is written whole by one writer; another that finds the file held
  // loses its line.
  return UniqueHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

void SetDebugFileName(std::string_view FileName) {
  std::lock_guard lock(fileNameLock);
  fileName = FileName;
}

std::string DebugLine(std::string_view Text) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const char date = Separator(LOCALE_SDATE, '/');
  const char time = Separator(LOCALE_STIME, ':');
  char stamp[40];
  std::snprintf(stamp, sizeof(stamp), "%04u%c%02u%c%02u %02u%c%02u%c%02u ", now.wYear, date,
                now.wMonth, date, now.wDay, now.wHour, time, now.wMinute, time, now.wSecond);
  std::string line(stamp);
  line += Text;
  line += "\r\n";
  return line;
}

void WriteDebugStr(std::string_view Text) {
  const std::string line = DebugLine(Text);
  std::string path;
  {
    std::lock_guard lock(fileNameLock);
    if (fileName.empty()) fileName = kDefaultDebugFile;
    path = fileName;
  }
  UniqueHandle file = OpenForAppend(path);
  if (!file && GetLastError() == ERROR_PATH_NOT_FOUND) {
    CreateFoldersOf(path);
    file = OpenForAppend(path);
  }
  if (!file) return;
  if (SetFilePointer(file.get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR)
    return;
  DWORD written = 0;
  WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace foundation
