// What each script command does, as a typed action of its line: the items the command takes
// before macro expansion (a copy line's source and destination, a folder line's folder and
// flag), or its argument text where the command takes its items from the expanded text (run,
// registry, service, status and shortcut lines), with the readers of those items. The engine's
// handlers and the install benchmark act on the same actions. Portable: no Windows calls.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace engine {

// ERR, and a line that names no command: nothing happens.
struct TNoAction {};
// CPY, DLL: a package file copied, or removed when uninstalling; Shared: counted as well.
struct TCopyAction {
  bool Shared = false;
  std::string Source;  // the package file's name
  std::string Dest;    // the destination path
};
// RUN, XRN: a program started (see RunItems).
struct TRunAction {
  std::string Text;
};
// REG writes a key or value (deleted when uninstalling); XRK deletes a key, the second XRN
// entry one value, in every mode.
enum class TRegistryOp { Write, DeleteKey, DeleteValue };
struct TRegistryAction {
  TRegistryOp Op = TRegistryOp::Write;
  std::string Text;  // root\key and the items that follow
};
// SVC: a service created or opened, or deleted when uninstalling.
struct TServiceAction {
  std::string Text;
};
// STS: a status text.
struct TStatusAction {
  std::string Text;
};
// DIR: a folder made, or removed when uninstalling; Flag "F": its archived files first.
struct TFolderAction {
  std::string Folder;  // unexpanded
  std::string Flag;    // as written
};
// SCT: a shortcut written, or removed when uninstalling (see ShortcutItems).
struct TShortcutAction {
  std::string Text;
};

using TCommandAction = std::variant<TNoAction, TCopyAction, TRunAction, TRegistryAction, TServiceAction,
                                    TStatusAction, TFolderAction, TShortcutAction>;

// The action of each command from its argument text (the line after its command and separator
// or condition), as the command table names them.
TCommandAction NoAction(std::string_view Args);
TCommandAction CopyAction(std::string_view Args);
TCommandAction SharedCopyAction(std::string_view Args);
TCommandAction RunAction(std::string_view Args);
TCommandAction WriteRegistryAction(std::string_view Args);
TCommandAction DeleteKeyAction(std::string_view Args);
TCommandAction DeleteValueAction(std::string_view Args);
TCommandAction ServiceAction(std::string_view Args);
TCommandAction StatusAction(std::string_view Args);
TCommandAction FolderAction(std::string_view Args);
TCommandAction ShortcutAction(std::string_view Args);

// The items of a run line's expanded text: the command line, the seconds to wait at most (10
// when missing or not an integer; 0: no wait; below 0: until the program ends) and the window's
// show value (0 when not an integer).
struct TRunItems {
  std::string CmdLine;
  int Seconds = 10;
  int ShowWindow = 0;
};
TRunItems RunItems(std::string_view Expanded);

// The items of a shortcut line's expanded text.
struct TShortcutItems {
  std::string Folder;
  std::string Name;
  std::string Target;
  std::string Args;
  std::string WorkSource;  // the working folder is its part up to its last "\"
  std::string IconFile;
  int IconIndex = 0;  // 0 when not an integer
  // The link's path: the folder, "\" and the name with its extension changed to ".lnk".
  std::string LinkPath() const;
};
TShortcutItems ShortcutItems(std::string_view Expanded);

}  // namespace engine
