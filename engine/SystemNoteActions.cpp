#include "engine/SystemNoteActions.h"

#include <windows.h>

#include "engine/commands/Commands.h"
#include "foundation/FileLib.h"
#include "foundation/RegLib.h"

namespace engine {

namespace {

class TSystemNoteActions final : public TNoteActions {
 public:
  bool Exists(const std::string& Path) override {
    return GetFileAttributesA(Path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  bool DeleteFileNow(const std::string& Path) override { return foundation::DeleteFileNow(Path); }
  bool MoveFileOrDelay(const std::string& NewName, const std::string& ExistingName, bool& Delayed) override {
    return foundation::MoveFileOrDelay(NewName, ExistingName, Delayed);
  }
  bool DeleteFileOrFolderEx(const std::string& Path, bool& Delayed) override {
    return foundation::DeleteFileOrFolderEx(Path, Delayed);
  }
  bool DeleteAtRestart(const std::string& Path) override { return foundation::DeleteAtRestart(Path); }
  bool CancelAtRestart(const std::string& Source, const std::string& Target) override {
    return foundation::CancelAtRestart(Source, Target);
  }
  void RemoveEmptyFolder(const std::string& Folder) override {
    RemoveDirectoryA(Folder.c_str());  // only an empty one goes
  }
  bool KeyExists(const std::string& Key) override {
    std::string path = Key;
    HKEY root = nullptr;
    return SplitRegRoot(path, root) && foundation::RegKeyExists(root, path);
  }
  void RemoveEmptyKey(const std::string& Key) override {
    std::string path = Key;
    HKEY root = nullptr;
    if (SplitRegRoot(path, root) && foundation::RegKeyIsEmpty(root, path)) RegDeleteKeyA(root, path.c_str());
  }
};

}  // namespace

TNoteActions& SystemNoteActions() {
  static TSystemNoteActions actions;
  return actions;
}

}  // namespace engine
