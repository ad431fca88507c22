// What one line of a run owns besides its effect, noted in the registry before it is made so a
// run cut at any instant knows it afterwards:
//   "<line>-temp"      files of the line that are not in their place: temporary files being
//                      written or waiting for a restart to move them, files moved aside
//   "<line>-deferred"  operations the line left to the next restart, "source|target" each (an
//                      empty target deletes the source)
//   "<line>-kept"      destinations whose existing file the line kept instead of replacing it
// both beside the line's value in the run's journal key, and
//   "<line>-keys"      registry keys the line created, with their root name ("HKEY_...\path")
//   "<line>-folders"   folders the line created
// in the product version's key of created things (CreatedKeyPath), which outlives the run: the
// uninstall, long after the install's journal is gone, removes what the install created.
// "<line>" is the line's journal value name; "999999" stands for the copies of the program and
// the package data file. A line's lists are read once, when first needed, and kept in memory for
// the line; every change is written through at once, each note before the step it guards and
// dropped after it. The journal is a TJournalStore, the machine a TNoteActions.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/NoteActions.h"
#include "engine/RunJournal.h"
#include "engine/RunOwnership.h"

namespace engine {

// What one line may have made, against which the notes found beside it are checked before any is
// acted on: the journal is a registry key that others can write, and a note honoured blindly
// would delete or cancel whatever it names. A note is honoured only when it names
//   - a file of the program's own temporary forms: in the temporary folder "<name>~<16 hex
//     digits>" (a copy's file being written, its name perhaps after four digits of the time) or
//     "<name><4 digits>" (a file moved aside), where <name> is a file name of the line; beside a
//     shortcut of the line "~<16 hex digits>.lnk";
//   - a path the line places, removes or links (Paths), or a file below a folder whose files the
//     line deletes (Trees);
// a deferred operation only when both its ends are such (a deletion has no target); a created
// folder only when it is one of Paths or Folders or a folder above one, a created key only when
// it is one of Keys or a key above one.
struct TNoteScope {
  std::string TempFolder;            // the temporary folder, ending in "\"
  std::vector<std::string> Names;    // file names of the line
  std::vector<std::string> Folders;  // folders the line's shortcuts are made in
  std::vector<std::string> Paths;
  std::vector<std::string> Trees;
  std::vector<std::string> Keys;  // keys the line writes, with their root name ("HKEY_...\path")

  bool OwnsTemporary(const std::string& Path) const;
  bool OwnsPath(const std::string& Path) const;
  bool OwnsDeferred(const std::string& Source, const std::string& Target) const;
  bool OwnsFolder(const std::string& Folder) const;
  bool OwnsKey(const std::string& Key) const;
};

// Told of each note that is ignored: the note's value name and the text it holds.
using TIgnoredNote = std::function<void(const std::string& Note, const std::string& Text)>;

// Where a line's notes are kept and what acts on the machine for them.
struct TNotePlace {
  TJournalStore& Store;
  TNoteActions& Actions;
  std::string JournalKey;  // the run's journal key
  std::string CreatedKey;  // the product version's key of created things
};

class TRunNotes final : public TOwnershipNotes {
 public:
  TRunNotes(const TNotePlace& Place, std::string Line, TNoteScope Scope = {}, TIgnoredNote OnIgnored = {});
  // One line has one set of notes: a copy would hold lists that the other no longer sees.
  TRunNotes(const TRunNotes&) = delete;
  TRunNotes(TRunNotes&&) = default;
  TRunNotes& operator=(const TRunNotes&) = delete;

  void NoteTemporary(const std::string& Path) override;
  void DropTemporary(const std::string& Path) override;
  void NoteDeferred(const std::string& Source, const std::string& Target) override;
  void DropDeferred(const std::string& Source, const std::string& Target) override;
  void NoteFolders(const std::string& Folder) override;
  void NoteKept(const std::string& Dest) override;
  // The keys of Path below the root named RootName (as a script writes it) that do not exist
  // yet are about to be made.
  void NoteKeys(const std::string& RootName, const std::string& Path);

  // The file operations of FileLib that may leave their work to the restart, each noted before
  // it runs and forgotten again when it did not need the restart.
  bool MoveFileOrDelay(const std::string& NewName, const std::string& ExistingName, bool& Delayed);
  bool DeleteFileOrFolderEx(const std::string& Path, bool& Delayed);
  bool DeleteAtRestart(const std::string& Path);

  // Takes back what the line's notes name, before the line runs again or is undone (a note the
  // line's scope does not own is ignored, reported and forgotten): cancels the
  // operations it left to the restart and deletes its files that are not in their place. The
  // deletion of a file the line moved aside stays for the restart while that file is there or a
  // move that stays brings it there, as does an operation that cannot be cancelled
  // (RestartNeeded is then true). Returns the destinations of copies that still waited for the
  // restart, were cut before their move, or kept the file that was there: the line never
  // replaced them.
  std::vector<std::string> TakeBack(bool& RestartNeeded);
  // What the last TakeBack returned: the destinations the line never replaced.
  const std::vector<std::string>& NeverReplaced() const { return neverReplaced_; }
  // Removes the keys and folders the line created that are empty now, deepest first, and
  // forgets them. Nothing that existed before the line ran is among them.
  void RemoveCreated();

 private:
  // The list Kind as the journal holds it, read on first use.
  std::vector<std::string>& List(TLineNote Kind);
  // Writes the list Kind as it is now, or as Items.
  void Store(TLineNote Kind);
  void Store(TLineNote Kind, std::vector<std::string> Items);
  const TJournal& JournalOf(TLineNote Kind) const {
    return Kind == TLineNote::Keys || Kind == TLineNote::Folders ? created_ : journal_;
  }
  void AddCreated(TLineNote Kind, const std::vector<std::string>& Items);
  std::vector<std::string> TakeBackNotes(bool& RestartNeeded);
  // The list Kind of the line's notes, without the items the scope does not own.
  std::vector<std::string> ReadOwned(TLineNote Kind);

  TNoteActions& actions_;
  TJournal journal_;
  TJournal created_;
  std::string line_;
  TNoteScope scope_;
  TIgnoredNote onIgnored_;
  // The lists read so far, by TLineNote.
  static constexpr std::size_t kKinds = static_cast<std::size_t>(TLineNote::Folders) + 1;
  std::array<std::optional<std::vector<std::string>>, kKinds> lists_;
  std::vector<std::string> neverReplaced_;
};

// The scope of the line named Line ("000003", "999999") in the journal of Version, where Version
// may be another version than the running program's (whose lines it does not know).
using TScopeOfLine = std::function<TNoteScope(std::string_view Version, const std::string& Line)>;

// The end of the journals of Product (every version and mode), when the wizard ends: the files
// their notes name that no restart waits for and that the line's scope owns are deleted, then the
// journals themselves (DeleteProductJournals).
void EndProductJournals(TJournalStore& Store, TNoteActions& Actions, std::string_view Product,
                        const TScopeOfLine& ScopeOf, const TIgnoredNote& OnIgnored);

}  // namespace engine
