// A journal store and a machine for the run notes kept in memory, for the native tests of the
// script run and the run notes. The store counts its calls by kind; the machine holds files,
// folders, registry keys, files in use and the restart's list of operations.
#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/NoteActions.h"
#include "engine/RunJournal.h"

namespace engine {

// Stands in for the registry and the disk with ordinary maps and sets, which are public, so a test
// can fill them beforehand and inspect them afterwards. Each store override counts its call first,
// even one that then fails, and works on three containers: keys, text values and lists, the last
// two indexed by key and name. Writes add the key with its parents, and the tree operations rely
// on that. The machine tells OnAction of a file operation before looking at its state, then
// changes its files at once or, for a path in use, queues the operation in restart, which nothing
// here carries out.
class TMemoryStore final : public TJournalStore {
 public:
  using TValues = std::map<std::pair<std::string, std::string>, std::string>;
  using TLists = std::map<std::pair<std::string, std::string>, std::vector<std::string>>;

  std::optional<std::string> Read(std::string_view Key, std::string_view Name) override {
    ++calls["Read"];
    const auto i = values.find({std::string(Key), std::string(Name)});
    if (i == values.end()) return std::nullopt;
    return i->second;
  }
  bool Write(std::string_view Key, std::string_view Name, std::string_view Value) override {
    ++calls["Write"];
    Create(Key);
    // A name holds either a text or a list, as in WriteList, so the other kind goes first;
    // otherwise ValueNames would give the name twice.
    lists.erase({std::string(Key), std::string(Name)});
    values[{std::string(Key), std::string(Name)}] = std::string(Value);
    return true;
  }
  bool Erase(std::string_view Key, std::string_view Name) override {
    ++calls["Erase"];
    const std::pair<std::string, std::string> at{std::string(Key), std::string(Name)};
    // The sum makes both erases run, where a logical "or" would stop after the first hit. The key
    // itself stays, even with nothing left in it.
    return values.erase(at) + lists.erase(at) > 0;
  }
  std::vector<std::string> ReadList(std::string_view Key, std::string_view Name) override {
    ++calls["ReadList"];
    const auto i = lists.find({std::string(Key), std::string(Name)});
    // A missing list and an empty one look the same to the caller, since WriteList never stores an
    // empty one.
    return i == lists.end() ? std::vector<std::string>{} : i->second;
  }
  bool WriteList(std::string_view Key, std::string_view Name,
                 const std::vector<std::string>& Items) override {
    ++calls["WriteList"];
    const std::pair<std::string, std::string> at{std::string(Key), std::string(Name)};
    values.erase(at);
    // Writing no items removes the name, whichever kind it held, and does not create the key.
    if (Items.empty()) {
      lists.erase(at);
      return true;
    }
    Create(Key);
    lists[at] = Items;
    return true;
  }
  // Texts come first, then lists, each group in sorted order rather than in the order of writing.
  std::vector<std::string> ValueNames(std::string_view Key) override {
    ++calls["ValueNames"];
    std::vector<std::string> names;
    for (const auto& [at, value] : values)
      if (at.first == Key) names.push_back(at.second);
    for (const auto& [at, items] : lists)
      if (at.first == Key) names.push_back(at.second);
    return names;
  }
  std::vector<std::string> SubkeyNames(std::string_view Key) override {
    ++calls["SubkeyNames"];
    std::set<std::string> names;
    const std::string prefix = std::string(Key) + "\\";
    // Takes the part between the prefix and the next backslash: for key "A", both "A\B" and
    // "A\B\C" give "B", which the set keeps once. With no further backslash the count is huge and
    // substr stops at the end of the text.
    for (const std::string& key : keys)
      if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0)
        names.insert(key.substr(prefix.size(), key.find('\\', prefix.size()) - prefix.size()));
    return {names.begin(), names.end()};
  }
  bool KeyExists(std::string_view Key) override {
    ++calls["KeyExists"];
    return keys.count(std::string(Key)) > 0;
  }
  bool MoveKey(std::string_view Key, std::string_view NewKey) override {
    ++calls["MoveKey"];
    // A move never merges: it fails, changing nothing, when the source is missing or the target
    // already exists.
    if (!keys.count(std::string(Key)) || keys.count(std::string(NewKey))) return false;
    // Swaps only the leading part: moving "A\B" to "X" turns "A\B\C" into "X\C" and leaves "A\BC"
    // alone.
    const auto moved = [&](const std::string& key) {
      return Below(key, Key) ? std::string(NewKey) + key.substr(Key.size()) : key;
    };
    std::set<std::string> newKeys;
    for (const std::string& key : keys) newKeys.insert(moved(key));
    TValues newValues;
    for (const auto& [at, value] : values) newValues[{moved(at.first), at.second}] = value;
    TLists newLists;
    for (const auto& [at, items] : lists) newLists[{moved(at.first), at.second}] = items;
    keys = std::move(newKeys);
    values = std::move(newValues);
    lists = std::move(newLists);
    // The renaming covers the moved key and what is below it; the parents of the new place may
    // still be missing.
    Create(NewKey);
    return true;
  }
  bool DeleteTree(std::string_view Key) override {
    ++calls["DeleteTree"];
    // Has to be looked up before the erasing, which removes the answer.
    const bool existed = keys.count(std::string(Key)) > 0;
    std::erase_if(keys, [&](const std::string& key) { return Below(key, Key); });
    std::erase_if(values, [&](const auto& entry) { return Below(entry.first.first, Key); });
    std::erase_if(lists, [&](const auto& entry) { return Below(entry.first.first, Key); });
    return existed;
  }
  void DeleteIfEmpty(std::string_view Key) override {
    ++calls["DeleteIfEmpty"];
    // A subkey, a text or a list directly in the key keeps it. Values deeper down need no check,
    // because their own key already counts as a subkey.
    const bool empty =
        std::none_of(keys.begin(), keys.end(),
                     [&](const std::string& key) { return key != Key && Below(key, Key); }) &&
        std::none_of(values.begin(), values.end(), [&](const auto& e) { return e.first.first == Key; }) &&
        std::none_of(lists.begin(), lists.end(), [&](const auto& e) { return e.first.first == Key; });
    if (empty) keys.erase(std::string(Key));
  }

  // The calls of the kinds that reach the registry, all together.
  int CallCount() const {
    int count = 0;
    for (const auto& [name, n] : calls) count += n;
    return count;
  }

  TValues values;
  TLists lists;
  std::set<std::string> keys;
  std::map<std::string, int> calls;

 private:
  // Key is Parent or below it.
  static bool Below(std::string_view Key, std::string_view Parent) {
    // The backslash test keeps "A\BC" from passing as below "A\B", and the length test before it
    // keeps the index in range. Case matters in the comparison.
    return Key == Parent || (Key.size() > Parent.size() && Key.substr(0, Parent.size()) == Parent &&
                             Key[Parent.size()] == '\\');
  }
  // Key and its parents exist.
  void Create(std::string_view Key) {
    // For "A\B\C" the loop adds "A" and "A\B"; the line after it adds the full key.
    for (std::size_t cut = Key.find('\\'); cut != std::string_view::npos; cut = Key.find('\\', cut + 1))
      keys.insert(std::string(Key.substr(0, cut)));
    keys.insert(std::string(Key));
  }
};

// Files (with their text), folders and registry keys (with their root name) of a machine, the
// files that are in use, and the restart's list of operations ("source", "target"; an empty
// target deletes the source), as the program's file operations treat them.
class TMemoryMachine final : public TNoteActions {
 public:
  bool Exists(const std::string& Path) override { return files.count(Path) > 0 || folders.count(Path) > 0; }
  bool DeleteFileNow(const std::string& Path) override {
    Acting("delete " + Path);
    // A file in use is refused, not queued, and a missing file also gives false.
    if (inUse.count(Path)) return false;
    return files.erase(Path) > 0;
  }
  bool MoveFileOrDelay(const std::string& NewName, const std::string& ExistingName, bool& Delayed) override {
    Acting("move " + ExistingName + "|" + NewName);
    Delayed = false;
    if (!files.count(ExistingName)) return false;
    // Either end being in use delays the move: the files stay as they are, and the result is still
    // true, so only Delayed tells the two outcomes apart.
    if (inUse.count(NewName) || inUse.count(ExistingName)) {
      restart.emplace_back(ExistingName, NewName);
      Delayed = true;
      return true;
    }
    files[NewName] = files[ExistingName];
    files.erase(ExistingName);
    return true;
  }
  bool DeleteFileOrFolderEx(const std::string& Path, bool& Delayed) override {
    // The closing bar tells this action from that of DeleteFileNow, which reports the same path
    // without it.
    Acting("delete " + Path + "|");
    Delayed = false;
    if (inUse.count(Path)) {
      restart.emplace_back(Path, "");
      Delayed = true;
      return true;
    }
    // Succeeds for a path that does not exist too. A folder loses only its own entry, not the
    // files recorded inside it.
    files.erase(Path);
    folders.erase(Path);
    return true;
  }
  bool DeleteAtRestart(const std::string& Path) override {
    Acting("delete at restart " + Path + "|");
    restart.emplace_back(Path, "");
    return true;
  }
  bool CancelAtRestart(const std::string& Source, const std::string& Target) override {
    Acting("cancel " + Source + "|" + Target);
    if (fixed.count({Source, Target})) return false;
    // Searches from the end and removes one entry, so of two equal operations the earlier stays.
    // Finding none still counts as success.
    for (std::size_t i = restart.size(); i-- > 0;)
      if (restart[i] == std::make_pair(Source, Target)) {
        restart.erase(restart.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    return true;
  }
  void RemoveEmptyFolder(const std::string& Folder) override {
    // With the backslash in the prefix, "C:\Apps" does not count as inside "C:\App".
    const std::string prefix = Folder + "\\";
    auto inside = [&](const std::string& path) { return path.compare(0, prefix.size(), prefix) == 0; };
    if (std::none_of(files.begin(), files.end(), [&](const auto& f) { return inside(f.first); }) &&
        std::none_of(folders.begin(), folders.end(), inside))
      folders.erase(Folder);
  }
  bool KeyExists(const std::string& Key) override { return keys.count(Key) > 0; }
  void RemoveEmptyKey(const std::string& Key) override {
    const std::string prefix = Key + "\\";
    if (std::none_of(keys.begin(), keys.end(),
                     [&](const std::string& k) { return k.compare(0, prefix.size(), prefix) == 0; }))
      keys.erase(Key);
  }

  // Folder and its parents below the drive exist.
  void MakeFolders(const std::string& Folder) {
    // Starting at index 3 skips the backslash of "C:\", so "C:\A\B" adds "C:\A" and then itself,
    // but no entry for the drive.
    for (std::size_t cut = Folder.find('\\', 3); cut != std::string::npos; cut = Folder.find('\\', cut + 1))
      folders.insert(Folder.substr(0, cut));
    folders.insert(Folder);
  }

  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  std::set<std::string> keys;
  std::set<std::string> inUse;
  std::vector<std::pair<std::string, std::string>> restart;
  // Operations of the restart's list that cannot be taken off it.
  std::set<std::pair<std::string, std::string>> fixed;
  // Told of every change the machine is about to make, before it makes it.
  std::function<void(const std::string& Action)> OnAction;

 private:
  void Acting(const std::string& action) {
    if (OnAction) OnAction(action);
  }
};

}  // namespace engine
