// The shell's folder browser as a component.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "classlib/Component.h"
#include "foundation/EnumSet.h"

namespace engine {

enum TFolderFlag { ffOnlyComputer, ffOnlyPrinter, ffNoNetDir, ffFileAncestor, ffOnlySystemDir };

using TFolderFlags = foundation::TEnumSet<TFolderFlag>;

// The shell browse flags (BIF_*) of a flag set.
UINT BrowseFlagsOf(TFolderFlags flags);

// Parses a path into a shell item list that the caller releases with CoTaskMemFree;
// nullptr when it cannot be parsed.
LPITEMIDLIST GetFolderPidl(const std::string& path);

class TFolderDialog : public classlib::TComponent {
 public:
  explicit TFolderDialog(classlib::TComponent* owner);
  TFolderFlags Flags() const { return flags_; }
  void SetFlags(TFolderFlags value);
  UINT BrowseFlags() const { return browseFlags_; }
  // Shows the browser modal to the active window; true when a folder was chosen.
  bool Execute();
  // The folder of the last successful Execute; empty before the first one.
  std::string GetDirectory() const;

 private:
  // The browser writes its display name into a buffer of its own (also when cancelled), so
  // the folder of the last success is never overwritten by a later browse.
  char displayName_[MAX_PATH + 1] = {};
  char path_[MAX_PATH + 1] = {};
  const char* directory_ = nullptr;
  std::string rootFolder_;
  TFolderFlags flags_;
  UINT browseFlags_ = 0;
};

}  // namespace engine
