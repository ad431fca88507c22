// What the run notes do to the machine when they take a line back: the file operations that may
// be left to the restart, the deletion of files, empty folders and empty keys, and the checks of
// what exists. The machine's own in the program (SystemNoteActions.h); a model of a machine in
// the tests.
#pragma once
#include <string>

namespace engine {

class TNoteActions {
 public:
  virtual ~TNoteActions() = default;
  // A file or folder is at Path.
  virtual bool Exists(const std::string& Path) = 0;
  // Deletes the file Path now; false when it is still there.
  virtual bool DeleteFileNow(const std::string& Path) = 0;
  // Moves ExistingName to NewName, or schedules the move for the restart (Delayed) when the
  // target is in use; false when neither could be done.
  virtual bool MoveFileOrDelay(const std::string& NewName, const std::string& ExistingName,
                               bool& Delayed) = 0;
  // Deletes the file or empty folder Path, or schedules that for the restart (Delayed).
  virtual bool DeleteFileOrFolderEx(const std::string& Path, bool& Delayed) = 0;
  virtual bool DeleteAtRestart(const std::string& Path) = 0;
  // Takes the restart's move of Source to Target (its deletion: Target empty) off the list;
  // false when it is not there or cannot be taken off.
  virtual bool CancelAtRestart(const std::string& Source, const std::string& Target) = 0;
  // Removes Folder when it is empty.
  virtual void RemoveEmptyFolder(const std::string& Folder) = 0;
  // Key is named with its root name ("HKEY_...\path").
  virtual bool KeyExists(const std::string& Key) = 0;
  // Removes Key (named with its root name) when it holds no value and no subkey.
  virtual void RemoveEmptyKey(const std::string& Key) = 0;
};

}  // namespace engine
