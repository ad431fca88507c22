// TSetup's scopes of the journal notes: what a script line of this program may have made, read
// from the line as the program expands it, so that a note naming anything else is ignored.
#include <windows.h>

#include <variant>

#include "engine/Journal.h"
#include "engine/RunNotes.h"
#include "engine/SetupWizard.h"
#include "engine/SystemNoteActions.h"
#include "foundation/DebugLib.h"
#include "foundation/StrLib.h"

namespace engine {

namespace {

// The key of the shared-file counts, which a DLL line may create.
constexpr char kSharedDllsKey[] =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// A visitor of the overloads given.
template <class... Overloads>
struct TOverloaded : Overloads... {
  using Overloads::operator()...;
};

}  // namespace

TNoteScope TSetup::LineScope(std::string_view Version, const std::string& Line) const {
  TNoteScope scope;
  scope.TempFolder = tempDir_;
  if (Version != productVersion_) return scope;
  const std::string dir = macros_.BuiltIn(bmInstallDir);
  for (const std::string& copy : {foundation::FileNamePart(environment_.ProgramPath), dataFile_}) {
    scope.Names.push_back(copy);
    if (!dir.empty()) scope.Paths.push_back(dir + "\\" + copy);
  }
  const int index = LineOfValueName(Line);
  if (index < 0 || static_cast<std::size_t>(index) >= ScriptLines().size()) return scope;
  // The line as the package table read it, in the mode of the run.
  const TScriptAction& action = Package().Action(static_cast<std::size_t>(index));
  if (!action.Runs(setupMode_ == smUpgrading)) return scope;
  auto item = [](const std::string& text, int i) { return foundation::GetItem(i, text, ','); };
  std::visit(TOverloaded{[&](const TCopyAction& copy) {
                           const std::string dest = ExpandMacros(copy.Dest);
                           scope.Names.push_back(foundation::FileNamePart(ExpandMacros(copy.Source)));
                           scope.Names.push_back(foundation::FileNamePart(dest));
                           scope.Paths.push_back(dest);
                           if (copy.Shared) scope.Keys.push_back(kSharedDllsKey);
                         },
                         [&](const TRegistryAction& registry) {
                           // The key with its root name, as the line writes it.
                           if (registry.Op == TRegistryOp::Write)
                             scope.Keys.push_back(item(ExpandMacros(registry.Text), 1));
                         },
                         [&](const TShortcutAction& shortcut) {
                           const TShortcutItems link = ShortcutItems(ExpandMacros(shortcut.Text));
                           scope.Folders.push_back(link.Folder);
                           scope.Names.push_back(foundation::FileNamePart(link.LinkPath()));
                           scope.Paths.push_back(link.LinkPath());
                         },
                         [&](const TFolderAction& folder) {
                           const std::string path = ExpandMacros(folder.Folder);
                           scope.Paths.push_back(path);
                           scope.Trees.push_back(path);
                         },
                         [](const auto&) {}},
             action.Action);
  return scope;
}

void TSetup::LogIgnoredNote(const std::string& Note, const std::string& Text) {
  if (switches_.LogLevel < llLines) return;
  foundation::SetDebugFileName(ScriptLogPath());
  foundation::WriteDebugStr("Ignored journal note " + Note + ": " + Text + " is not the run's own");
}

void TSetup::EndJournals() {
  EndProductJournals(
      journal::RegistryStore(), SystemNoteActions(), Settings.ProductName,
      [this](std::string_view version, const std::string& line) { return LineScope(version, line); },
      [this](const std::string& note, const std::string& text) { LogIgnoredNote(note, text); });
}

}  // namespace engine
