// The folder command: DIR makes a folder with its missing parents, and removes it when
// uninstalling (with the flag "F" its archived files first).
#include <windows.h>

#include "engine/commands/Commands.h"
#include "foundation/FileLib.h"
#include "foundation/StrLib.h"
#include "foundation/StringList.h"

namespace engine {

TStepResult TCommands::Folder(TLineContext& Line) const {
  const std::string& flag = Line.As<TFolderAction>().Flag;
  const std::string folder = Line.Expand(Line.As<TFolderAction>().Folder);
  TRunNotes& notes = Line.Notes();
  if (Line.Mode != smUninstalling) {
    notes.NoteFolders(folder);
    foundation::ForceDirectories(folder);  // a failure is not an error of the line
    return {};
  }
  // Undone by a rollback, the line leaves what was there before the run: the folders it made go
  // with its notes once empty (ExecuteLine), the files in them with the lines that copied them.
  // Removing more would delete files of the user's, or leave the removal of a folder that stays,
  // or that goes at once, to a restart the rolled-back run would then ask for.
  if (Line.Rollback == rsRunning) return {};
  bool delayed = false;
  if (flag == "F") {
    foundation::TStringList files;
    foundation::FindFiles(folder, files, "*", true, FILE_ATTRIBUTE_ARCHIVE);
    for (std::size_t i = 0; i < files.Count(); ++i) {
      notes.DeleteFileOrFolderEx(files.Strings(i), delayed);
      if (delayed) Line.NeedRestart();
    }
  }
  notes.DeleteFileOrFolderEx(folder, delayed);
  if (delayed) Line.NeedRestart();
  Fire(Line.Events.OnAfterDelete, Line.Events.Sender, Line.CmdID, folder, true);
  return {};
}

}  // namespace engine
