/*
 * Wraps the shell's folder browser: SetFlags translates the options into shell flags once, and
 * Execute shows the dialog and keeps the chosen path for GetDirectory. Cancelling leaves the
 * previous path as it was.
 */
#include "engine/wizard/FolderDialog.h"

#include <string>

#include "foundation/FileLib.h"

namespace engine {

UINT BrowseFlagsOf(TFolderFlags flags) {
  static const struct {
    TFolderFlag flag;
    UINT value;
  } kTable[] = {{ffOnlyComputer, BIF_BROWSEFORCOMPUTER},
                {ffOnlyPrinter, BIF_BROWSEFORPRINTER},
                {ffNoNetDir, BIF_DONTGOBELOWDOMAIN},
                {ffFileAncestor, BIF_RETURNFSANCESTORS},
                {ffOnlySystemDir, BIF_RETURNONLYFSDIRS}};
  // ffNoNetDir with ffOnlySystemDir gives 2 | 1 = 3; an empty set gives 0.
  UINT result = 0;
  for (const auto& entry : kTable)
    if (flags.Contains(entry.flag)) result |= entry.value;
  return result;
}

LPITEMIDLIST GetFolderPidl(const std::string& path) {
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return nullptr;
  std::wstring wide = foundation::AnsiToWide(path);
  LPITEMIDLIST pidl = nullptr;
  if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, wide.data(), nullptr, &pidl, nullptr)))
    pidl = nullptr;
  desktop->Release();
  return pidl;
}

TFolderDialog::TFolderDialog(classlib::TComponent* owner) : TComponent(owner) {
  SetFlags({ffOnlySystemDir});
}

void TFolderDialog::SetFlags(TFolderFlags value) {
  flags_ = value;
  browseFlags_ = BrowseFlagsOf(value);
}

bool TFolderDialog::Execute() {
  BROWSEINFOA info{};
  info.hwndOwner = GetActiveWindow();
  info.pidlRoot = rootFolder_.empty() ? nullptr : GetFolderPidl(rootFolder_);
  info.pszDisplayName = displayName_;
  info.ulFlags = browseFlags_;
  LPITEMIDLIST result = SHBrowseForFolderA(&info);
  // Freed before the cancel check, so neither way out leaks it; CoTaskMemFree accepts null.
  CoTaskMemFree(const_cast<LPITEMIDLIST>(info.pidlRoot));
  if (!result) return false;
  // Points into path_ rather than copying it, so it sees the text written next. It stays null
  // until the first success, which GetDirectory turns into an empty string.
  directory_ = path_;
  // An item without a file-system path yields an empty folder, which callers ignore.
  if (!SHGetPathFromIDListA(result, path_)) path_[0] = '\0';
  CoTaskMemFree(result);
  return true;
}

std::string TFolderDialog::GetDirectory() const { return directory_ ? directory_ : ""; }

}  // namespace engine
