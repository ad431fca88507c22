// Shortcuts (".lnk" files) read back through the shell's link object, as Explorer reads them.
#pragma once
#include <optional>
#include <string>

namespace shelllink {

struct TShellLink {
  std::string Target, Arguments, WorkingDirectory, IconFile;
  int IconIndex = -1;
};

// The link at Path; empty when the shell cannot read it. COM is initialised for the call.
std::optional<TShellLink> ReadShellLink(const std::string& Path);
// The same for a path in UTF-16, which names any file whatever the ANSI code page.
std::optional<TShellLink> ReadShellLink(const std::wstring& Path);

}  // namespace shelllink
