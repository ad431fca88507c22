// The shortcut command: SCT writes a shell link, and removes it when uninstalling.
#include "engine/ShellLink.h"
#include "engine/commands/Commands.h"
#include "foundation/StrLib.h"

namespace engine {

namespace {

bool ApplyShortcut(const TLineContext& Line, const std::string& Text) {
  auto item = [&](int i) { return foundation::GetItem(i, Text, ','); };
  if (Line.Mode == smUninstalling) return RemoveFile(Line, ChangeFileExt(item(1) + "\\" + item(2), ".lnk"));
  TRunNotes notes = Line.Notes();
  return !CreateShellLink(item(1), item(2), item(3), item(4), item(5), item(6), ItemAsInt(item(7), 0), &notes)
              .empty();
}

}  // namespace

TStepResult TCommands::Shortcut(TLineContext& Line) const {
  Line.Detail(Line.Args);
  if (!ApplyShortcut(Line, Line.Expand(Line.Args))) return Line.Fail(rcShortcutFailed);
  return {};
}

}  // namespace engine
