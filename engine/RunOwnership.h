// What a step of a run tells the run before and after it makes or moves something, so that the
// run knows at every instant what it owns: a resumed run, a rollback and an uninstall take back
// what such a note names. Each Note... call comes before the step it announces, so a run cut
// between the two still finds the note.
#pragma once

#include <string>

namespace engine {

class TOwnershipNotes {
 public:
  // A file of the run is about to appear under Path that is not in its place: a temporary file
  // about to be made, or a file about to be moved aside there.
  virtual void NoteTemporary(const std::string& Path) = 0;
  // Nothing of the run is left under Path: the file is in its place, or it is gone.
  virtual void DropTemporary(const std::string& Path) = 0;
  // Source is about to be moved onto Target (deleted, when Target is empty) by an operation that
  // may be left to the next restart.
  virtual void NoteDeferred(const std::string& Source, const std::string& Target) = 0;
  // That operation happened at once: nothing waits for the restart.
  virtual void DropDeferred(const std::string& Source, const std::string& Target) = 0;
  // Folder, and the parents of it that are missing, are about to be made.
  virtual void NoteFolders(const std::string& Folder) = 0;
  // The file at Dest stays as it was (the user kept it): the step does not replace it.
  virtual void NoteKept(const std::string& Dest) = 0;

 protected:
  ~TOwnershipNotes() = default;
};

}  // namespace engine
