// Scratch folders, locked files and the restart-time operation list, for the file helper tests.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace filelib_test {

// A fresh folder under the temporary folder, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::wstring& Path() const { return Path_; }  // without trailing backslash
  std::wstring operator/(const std::wstring& name) const { return Path_ + L'\\' + name; }

 private:
  std::wstring Path_;
};

// Writes Content into a new or replaced file; makes missing parent folders.
void WriteFile(const std::wstring& path, const std::string& content);
std::string ReadFile(const std::wstring& path);
bool Exists(const std::wstring& path);
bool IsFolder(const std::wstring& path);

// Holds a file open without any sharing, as a running program holds its image.
class LockedFile {
 public:
  explicit LockedFile(const std::wstring& path);
  ~LockedFile() { Close(); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  void Close();
  bool IsOpen() const { return Handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE Handle_;
};

// The operations waiting for the next restart (PendingFileRenameOperations), as pairs of
// source and target in the system's "\??\" form; a deletion has an empty target.
std::vector<std::pair<std::wstring, std::wstring>> PendingRestartOperations();

std::string Narrow(const std::wstring& wide);

}  // namespace filelib_test
