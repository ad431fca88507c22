// TSetup's scopes of the journal notes: what a script line of this program may have made, read
// from the line as the program expands it, so that a note naming anything else is ignored.
#include <windows.h>

#include "engine/RunNotes.h"
#include "engine/SetupWizard.h"
#include "foundation/DebugLib.h"
#include "foundation/StrLib.h"

namespace engine {

namespace {

constexpr char kCopiesLine[] = "999999";
// The key of the shared-file counts, which a DLL line may create.
constexpr char kSharedDllsKey[] =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The index of a line's journal value name ("000003"); -1 for any other name.
int LineIndex(const std::string& name) {
  int index = -1;
  if (name.size() != 6 || name == kCopiesLine || !TryStrToInt(name, index)) return -1;
  return index;
}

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
  const int index = LineIndex(Line);
  if (index < 0 || static_cast<std::size_t>(index) >= ScriptLines().size()) return scope;
  const TScriptLine line =
      ParseScriptLine(ScriptLines()[static_cast<std::size_t>(index)], setupMode_ == smUpgrading);
  auto item = [](const std::string& text, int i) { return foundation::GetItem(i, text, ','); };
  switch (line.Command) {
    case scCPY:
    case scDLL: {
      const TCopyItems items = CopyLineItems(line.Args);
      const std::string dest = ExpandMacros(items.Dest);
      scope.Names.push_back(foundation::FileNamePart(ExpandMacros(items.Source)));
      scope.Names.push_back(foundation::FileNamePart(dest));
      scope.Paths.push_back(dest);
      if (line.Command == scDLL) scope.Keys.push_back(kSharedDllsKey);
      break;
    }
    case scREG:
      // The key with its root name, as the line writes it.
      scope.Keys.push_back(item(ExpandMacros(line.Args), 1));
      break;
    case scSCT: {
      const std::string text = ExpandMacros(line.Args);
      const std::string link = ChangeFileExt(item(text, 1) + "\\" + item(text, 2), ".lnk");
      scope.Folders.push_back(item(text, 1));
      scope.Names.push_back(foundation::FileNamePart(link));
      scope.Paths.push_back(link);
      break;
    }
    case scDIR: {
      const std::string folder = ExpandMacros(item(line.Args, 1));
      scope.Paths.push_back(folder);
      scope.Trees.push_back(folder);
      break;
    }
    default:
      break;
  }
  return scope;
}

void TSetup::LogIgnoredNote(const std::string& Note, const std::string& Text) {
  if (logLevel_ < llLines) return;
  foundation::SetDebugFileName(ScriptLogPath());
  foundation::WriteDebugStr("Ignored journal note " + Note + ": " + Text + " is not the run's own");
}

void TSetup::EndJournals() {
  EndProductJournals(
      productName_,
      [this](std::string_view version, const std::string& line) { return LineScope(version, line); },
      [this](const std::string& note, const std::string& text) { LogIgnoredNote(note, text); });
}

}  // namespace engine
