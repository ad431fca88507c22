// The shortcut command: SCT writes a shell link, and removes it when uninstalling.
#include "engine/ShellLink.h"
#include "engine/commands/Commands.h"

namespace engine {

namespace {

bool ApplyShortcut(const TLineContext& Line, const std::string& Text) {
  const TShortcutItems items = ShortcutItems(Text);
  if (Line.Mode == smUninstalling) return RemoveFile(Line, items.LinkPath());
  TRunNotes& notes = Line.Notes();
  return !CreateShellLink(items.Folder, items.Name, items.Target, items.Args, items.WorkSource,
                          items.IconFile, items.IconIndex, &notes)
              .empty();
}

}  // namespace

TStepResult TCommands::Shortcut(TLineContext& Line) const {
  const std::string& text = Line.As<TShortcutAction>().Text;
  Line.Detail(text);
  if (!ApplyShortcut(Line, Line.Expand(text))) return Line.Fail(rcShortcutFailed);
  return {};
}

}  // namespace engine
