// The typed actions of the script commands, read from a line's argument text, and the items
// of the run and shortcut lines read from their expanded text.
#include "engine/commands/CommandActions.h"

#include "engine/ScriptText.h"
#include "foundation/StrLib.h"

namespace engine {

namespace {

int ItemOr(const std::string& Item, int Fallback) {
  int value;
  return TryStrToInt(Item, value) ? value : Fallback;
}

}  // namespace

TCommandAction NoAction(std::string_view) { return TNoAction{}; }

TCommandAction CopyAction(std::string_view Args) {
  TCopyItems items = CopyLineItems(Args);
  return TCopyAction{false, std::move(items.Source), std::move(items.Dest)};
}

TCommandAction SharedCopyAction(std::string_view Args) {
  TCopyItems items = CopyLineItems(Args);
  return TCopyAction{true, std::move(items.Source), std::move(items.Dest)};
}

TCommandAction RunAction(std::string_view Args) { return TRunAction{std::string(Args)}; }

TCommandAction WriteRegistryAction(std::string_view Args) {
  return TRegistryAction{TRegistryOp::Write, std::string(Args)};
}

TCommandAction DeleteKeyAction(std::string_view Args) {
  return TRegistryAction{TRegistryOp::DeleteKey, std::string(Args)};
}

TCommandAction DeleteValueAction(std::string_view Args) {
  return TRegistryAction{TRegistryOp::DeleteValue, std::string(Args)};
}

TCommandAction ServiceAction(std::string_view Args) { return TServiceAction{std::string(Args)}; }

TCommandAction StatusAction(std::string_view Args) { return TStatusAction{std::string(Args)}; }

TCommandAction FolderAction(std::string_view Args) {
  return TFolderAction{foundation::GetItem(1, Args, ','), foundation::GetItem(2, Args, ',')};
}

TCommandAction ShortcutAction(std::string_view Args) { return TShortcutAction{std::string(Args)}; }

TRunItems RunItems(std::string_view Expanded) {
  TRunItems items;
  items.CmdLine = foundation::GetItem(1, Expanded, ',');
  items.Seconds = ItemOr(foundation::GetItem(2, Expanded, ','), 10);
  items.ShowWindow = ItemOr(foundation::GetItem(3, Expanded, ','), 0);
  return items;
}

TShortcutItems ShortcutItems(std::string_view Expanded) {
  auto item = [&](int i) { return foundation::GetItem(i, Expanded, ','); };
  return {item(1), item(2), item(3), item(4), item(5), item(6), ItemOr(item(7), 0)};
}

std::string TShortcutItems::LinkPath() const { return ChangeFileExt(Folder + "\\" + Name, ".lnk"); }

}  // namespace engine
