// The run journal's vocabulary and its seam: every value name the program writes into a journal
// key (or a version's key of created things) is made here, and TJournal records and forgets lines
// and their notes over a TJournalStore (the registry in the program, a map in the tests). The
// names:
//   "<line>"            a script line executed, holding the raw line; "<line>" is six decimal
//                       digits, the line's index ("000003")
//   "999999"            the copies of the program and the package data file, holding its line
//   "<line>-count"      a shared DLL's count before the line changed it
//   "<line>-temp", "<line>-deferred", "<line>-kept"   what the line left out of its place
//                       (TRunNotes), beside the line's value in the run's journal key
//   "<line>-keys", "<line>-folders"   what the line created, in the version's key of created
//                       things
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Journal value name of script line Index: six decimal digits with leading zeros.
std::string JournalValueName(int Index);
// The index of the script line whose value is Name ("000003"); -1 for any other name.
int LineOfValueName(std::string_view Name);
// The line of the copies of the program and the package data file.
inline constexpr std::string_view kProgramCopiesLine = "999999";

// The notes a line keeps beside its value, and the value name of each.
enum class TLineNote { Count, Temporary, Deferred, Kept, Keys, Folders };
std::string LineNoteName(std::string_view Line, TLineNote Kind);
// The line whose temporary files the value Name notes; nullopt when Name is no such note.
std::optional<std::string> LineOfTemporaryNote(std::string_view Name);

// The journal keys: their string values and lists, and the keys themselves. A key is named by
// its path below the journals' root key (HKEY_LOCAL_MACHINE in the program).
class TJournalStore {
 public:
  virtual ~TJournalStore() = default;
  // The value Name of Key; nullopt when the key or value is missing.
  virtual std::optional<std::string> Read(std::string_view Key, std::string_view Name) = 0;
  // Writes Value, creating Key when missing; false when that fails.
  virtual bool Write(std::string_view Key, std::string_view Name, std::string_view Value) = 0;
  // Deletes the value Name of Key; false when it is not there.
  virtual bool Erase(std::string_view Key, std::string_view Name) = 0;
  // A list of texts kept in one value of Key; empty when it is missing or of another type. The
  // texts must not be empty.
  virtual std::vector<std::string> ReadList(std::string_view Key, std::string_view Name) = 0;
  // Writes the list, creating Key when missing; an empty list deletes the value.
  virtual bool WriteList(std::string_view Key, std::string_view Name,
                         const std::vector<std::string>& Items) = 0;
  // The names of the values, or of the subkeys, of Key; empty when it is missing.
  virtual std::vector<std::string> ValueNames(std::string_view Key) = 0;
  virtual std::vector<std::string> SubkeyNames(std::string_view Key) = 0;
  virtual bool KeyExists(std::string_view Key) = 0;
  // Moves Key with all its values and subkeys to NewKey (which must not exist), then deletes Key.
  // False when anything could not be copied; Key is then left as it was.
  virtual bool MoveKey(std::string_view Key, std::string_view NewKey) = 0;
  // Deletes Key with everything below it.
  virtual bool DeleteTree(std::string_view Key) = 0;
  // Deletes Key when it holds no value and no subkey.
  virtual void DeleteIfEmpty(std::string_view Key) = 0;
};

// The lines of one journal key.
class TJournal {
 public:
  TJournal(TJournalStore& Store, std::string Key) : store_(Store), key_(std::move(Key)) {}

  // Line Index is recorded as done with exactly the text Line.
  bool LineDone(int Index, std::string_view Line) const;
  bool MarkLineDone(int Index, std::string_view Line) const;
  bool ForgetLine(int Index) const;
  // The count line Index noted before it changed a shared DLL's count; nullopt when none (or no
  // number) is noted.
  std::optional<int> CountNote(int Index) const;
  bool NoteCount(int Index, int Count) const;
  // The copies of the program and the package data file are recorded (with the text Line).
  bool ProgramCopied() const;
  bool MarkProgramCopied(std::string_view Line) const;
  // The wizard's pages the user has left forwards, each a value of the page's own name.
  bool PageDone(std::string_view Page) const;
  bool MarkPageDone(std::string_view Page) const;
  bool ForgetPage(std::string_view Page) const;
  // The list Kind of the notes of line Line ("000003", "999999"), and its new content (an empty
  // list deletes the value).
  std::vector<std::string> LineNotes(std::string_view Line, TLineNote Kind) const;
  bool WriteLineNotes(std::string_view Line, TLineNote Kind, const std::vector<std::string>& Items) const;
  // The lines that have a list of temporary files in this key.
  std::vector<std::string> LinesWithTemporaries() const;
  const std::string& Key() const { return key_; }

 private:
  TJournalStore& store_;
  std::string key_;
};

// The journal keys of Product's versions and modes ("<version>", key), without the keys of
// created things.
std::vector<std::pair<std::string, std::string>> ProductJournalKeys(TJournalStore& Store,
                                                                    std::string_view Product);
// Deletes the journals of Product (every version and mode), except what a version's key of
// created keys and folders holds (the uninstall needs it); then each key that is left empty:
// the version, the product, the journal root and its parent.
void DeleteProductJournals(TJournalStore& Store, std::string_view Product);

}  // namespace engine
