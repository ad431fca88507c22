#include "engine/RunNotes.h"

#include <algorithm>
#include <utility>

#include "engine/ScriptText.h"
#include "foundation/StrLib.h"

namespace engine {

namespace {

// Between the source and the target of a deferred operation: no file name holds it.
constexpr char kPairSeparator = '|';

// Paths and keys compare as the program writes them, without regard to the case of A to Z.
bool Same(const std::string& a, const std::string& b) { return foundation::SameTextAscii(a, b); }

bool Contains(const std::vector<std::string>& items, const std::string& item) {
  return std::any_of(items.begin(), items.end(), [&](const std::string& i) { return Same(i, item); });
}

// "a|b" gives a and b; "a|" gives a and an empty target, which stands for a deletion at the
// restart.
std::pair<std::string, std::string> SplitPair(const std::string& pair) {
  const std::size_t cut = pair.find(kPairSeparator);
  if (cut == std::string::npos) return {pair, {}};
  return {pair.substr(0, cut), pair.substr(cut + 1)};
}

std::size_t Depth(const std::string& path) {
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\'));
}

// Deepest first; among equally deep ones, the order of the notes.
void SortDeepestFirst(std::vector<std::string>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
}

bool IsDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The random part of the program's temporary names (RandomNameSuffix).
bool IsRandomPart(std::string_view text) {
  return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Name is one of Names, perhaps after Digits digits of the time.
bool IsLineName(std::string_view name, const std::vector<std::string>& names, std::size_t digits) {
  if (name.empty()) return false;
  if (Contains(names, std::string(name))) return true;
  return digits > 0 && name.size() > digits && IsDigits(name.substr(0, digits)) &&
         Contains(names, std::string(name.substr(digits)));
}

// Item is one of Items or above one of them (a folder or key that holds it).
bool AtOrAbove(const std::string& item, const std::vector<std::string>& items) {
  if (item.empty() || item.find("\\..") != std::string::npos) return false;
  return std::any_of(items.begin(), items.end(), [&](const std::string& i) {
    return Same(i, item) ||
           (i.size() > item.size() && i[item.size()] == '\\' && Same(i.substr(0, item.size()), item));
  });
}

// Items without those Owns refuses: those are reported (as notes of the value Name) and taken
// out. True when any was.
bool DropRefused(std::vector<std::string>& items, const std::string& name,
                 const std::function<bool(const std::string&)>& owns, const TIgnoredNote& onIgnored) {
  const auto refused = std::stable_partition(items.begin(), items.end(), owns);
  if (refused == items.end()) return false;
  for (auto i = refused; i != items.end(); ++i)
    if (onIgnored) onIgnored(name, *i);
  items.erase(refused, items.end());
  return true;
}

// Deletes the files that the "-temp" notes of Journal (a journal of Version) name, that the line
// owns and that no deferred operation of their line waits for.
void RemoveStrayTemporaries(const TJournal& journal, TNoteActions& actions, std::string_view version,
                            const TScopeOfLine& scopeOf, const TIgnoredNote& onIgnored) {
  for (const std::string& line : journal.LinesWithTemporaries()) {
    const TNoteScope scope = scopeOf(version, line);
    std::vector<std::string> waiting;
    for (const std::string& pair : journal.LineNotes(line, TLineNote::Deferred))
      waiting.push_back(SplitPair(pair).first);
    std::vector<std::string> temps = journal.LineNotes(line, TLineNote::Temporary);
    const auto owns = [&](const std::string& temp) { return scope.OwnsTemporary(temp); };
    if (DropRefused(temps, LineNoteName(line, TLineNote::Temporary), owns, onIgnored))
      journal.WriteLineNotes(line, TLineNote::Temporary, temps);
    for (const std::string& temp : temps)
      if (!Contains(waiting, temp)) actions.DeleteFileNow(temp);
  }
}

}  // namespace

bool TNoteScope::OwnsTemporary(const std::string& Path) const {
  const std::string folder = foundation::FolderPart(Path);
  const std::string name = foundation::FileNamePart(Path);
  constexpr std::size_t kRandom = 16;
  if (!TempFolder.empty() && Same(folder, TempFolder)) {
    // A copy's file being written: "<name>~<random>", the name perhaps after four digits.
    const std::size_t tilde = name.size() > kRandom ? name.size() - kRandom - 1 : std::string::npos;
    if (tilde != std::string::npos && name[tilde] == '~' &&
        IsRandomPart(std::string_view(name).substr(tilde + 1)) &&
        IsLineName(std::string_view(name).substr(0, tilde), Names, 4))
      return true;
    // A file moved aside: "<name><four digits>".
    if (name.size() > 4 && IsDigits(std::string_view(name).substr(name.size() - 4)) &&
        IsLineName(std::string_view(name).substr(0, name.size() - 4), Names, 0))
      return true;
  }
  // A shortcut's file being written beside it: "~<random>.lnk".
  constexpr std::string_view kLink = ".lnk";
  if (name.size() == 1 + kRandom + kLink.size() && name[0] == '~' &&
      IsRandomPart(std::string_view(name).substr(1, kRandom)) &&
      Same(name.substr(1 + kRandom), std::string(kLink))) {
    std::string bare = folder;
    if (!bare.empty() && bare.back() == '\\') bare.pop_back();
    return Contains(Folders, bare);
  }
  return false;
}

bool TNoteScope::OwnsPath(const std::string& Path) const {
  if (Contains(Paths, Path)) return true;
  // Nothing that climbs out of the folder again.
  if (Path.find("\\..") != std::string::npos) return false;
  return std::any_of(Trees.begin(), Trees.end(), [&](const std::string& tree) {
    return Path.size() > tree.size() + 1 && Path[tree.size()] == '\\' &&
           Same(Path.substr(0, tree.size()), tree);
  });
}

bool TNoteScope::OwnsFolder(const std::string& Folder) const {
  return AtOrAbove(Folder, Paths) || AtOrAbove(Folder, Folders);
}

bool TNoteScope::OwnsKey(const std::string& Key) const { return AtOrAbove(Key, Keys); }

bool TNoteScope::OwnsDeferred(const std::string& Source, const std::string& Target) const {
  auto owns = [&](const std::string& path) { return OwnsTemporary(path) || OwnsPath(path); };
  return owns(Source) && (Target.empty() || owns(Target));
}

TRunNotes::TRunNotes(const TNotePlace& Place, std::string Line, TNoteScope Scope, TIgnoredNote OnIgnored)
    : actions_(Place.Actions),
      journal_(Place.Store, Place.JournalKey),
      created_(Place.Store, Place.CreatedKey),
      line_(std::move(Line)),
      scope_(std::move(Scope)),
      onIgnored_(std::move(OnIgnored)) {}

std::vector<std::string>& TRunNotes::List(TLineNote Kind) {
  std::optional<std::vector<std::string>>& list = lists_[static_cast<std::size_t>(Kind)];
  if (!list) list = JournalOf(Kind).LineNotes(line_, Kind);
  return *list;
}

void TRunNotes::Store(TLineNote Kind) { JournalOf(Kind).WriteLineNotes(line_, Kind, List(Kind)); }

void TRunNotes::Store(TLineNote Kind, std::vector<std::string> Items) {
  List(Kind) = std::move(Items);
  Store(Kind);
}

std::vector<std::string> TRunNotes::ReadOwned(TLineNote Kind) {
  std::function<bool(const std::string&)> owns;
  if (Kind == TLineNote::Folders)
    owns = [this](const std::string& folder) { return scope_.OwnsFolder(folder); };
  else if (Kind == TLineNote::Keys)
    owns = [this](const std::string& key) { return scope_.OwnsKey(key); };
  else if (Kind == TLineNote::Temporary)
    owns = [this](const std::string& path) { return scope_.OwnsTemporary(path); };
  else if (Kind == TLineNote::Deferred)
    owns = [this](const std::string& pair) {
      const auto [source, target] = SplitPair(pair);
      return scope_.OwnsDeferred(source, target);
    };
  else
    owns = [this](const std::string& path) { return scope_.OwnsPath(path); };
  if (DropRefused(List(Kind), LineNoteName(line_, Kind), owns, onIgnored_)) Store(Kind);
  return List(Kind);
}

void TRunNotes::NoteTemporary(const std::string& Path) {
  std::vector<std::string>& temps = List(TLineNote::Temporary);
  if (Contains(temps, Path)) return;
  temps.push_back(Path);
  Store(TLineNote::Temporary);
}

void TRunNotes::DropTemporary(const std::string& Path) {
  std::vector<std::string>& temps = List(TLineNote::Temporary);
  const auto end =
      std::remove_if(temps.begin(), temps.end(), [&](const std::string& t) { return Same(t, Path); });
  if (end == temps.end()) return;
  temps.erase(end, temps.end());
  Store(TLineNote::Temporary);
}

void TRunNotes::NoteDeferred(const std::string& Source, const std::string& Target) {
  List(TLineNote::Deferred).push_back(Source + kPairSeparator + Target);
  Store(TLineNote::Deferred);
}

void TRunNotes::DropDeferred(const std::string& Source, const std::string& Target) {
  std::vector<std::string>& deferred = List(TLineNote::Deferred);
  const std::string pair = Source + kPairSeparator + Target;
  for (std::size_t i = deferred.size(); i-- > 0;) {
    if (!Same(deferred[i], pair)) continue;
    deferred.erase(deferred.begin() + static_cast<std::ptrdiff_t>(i));
    Store(TLineNote::Deferred);
    return;
  }
}

void TRunNotes::NoteKept(const std::string& Dest) {
  std::vector<std::string>& kept = List(TLineNote::Kept);
  if (Contains(kept, Dest)) return;
  kept.push_back(Dest);
  Store(TLineNote::Kept);
}

void TRunNotes::NoteFolders(const std::string& Folder) {
  std::vector<std::string> missing;
  std::string folder = Folder;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // Up to the first folder that exists; a drive ("C:") is never the line's.
  while (folder.size() > 2 && !actions_.Exists(folder)) {
    missing.push_back(folder);
    const std::size_t cut = folder.find_last_of('\\');
    if (cut == std::string::npos) break;
    folder.erase(cut);
  }
  AddCreated(TLineNote::Folders, missing);
}

void TRunNotes::NoteKeys(const std::string& RootName, const std::string& Path) {
  // Asked from the deepest level up: the first level that exists has every level above it, so a
  // key that is already there costs one look-up.
  const std::vector<std::string> levels = KeyPathLevels(Path);
  std::size_t existing = levels.size();
  while (existing > 0 && !actions_.KeyExists(RootName + "\\" + levels[existing - 1])) --existing;
  std::vector<std::string> missing;
  for (std::size_t i = existing; i < levels.size(); ++i) missing.push_back(RootName + "\\" + levels[i]);
  AddCreated(TLineNote::Keys, missing);
}

void TRunNotes::AddCreated(TLineNote Kind, const std::vector<std::string>& Items) {
  if (Items.empty()) return;
  std::vector<std::string>& created = List(Kind);
  const std::size_t before = created.size();
  for (const std::string& item : Items)
    if (!Contains(created, item)) created.push_back(item);
  if (created.size() != before) Store(Kind);
}

bool TRunNotes::MoveFileOrDelay(const std::string& NewName, const std::string& ExistingName, bool& Delayed) {
  NoteDeferred(ExistingName, NewName);
  const bool ok = actions_.MoveFileOrDelay(NewName, ExistingName, Delayed);
  if (!ok || !Delayed) DropDeferred(ExistingName, NewName);
  return ok;
}

bool TRunNotes::DeleteFileOrFolderEx(const std::string& Path, bool& Delayed) {
  NoteDeferred(Path, "");
  const bool ok = actions_.DeleteFileOrFolderEx(Path, Delayed);
  if (!ok || !Delayed) DropDeferred(Path, "");
  return ok;
}

bool TRunNotes::DeleteAtRestart(const std::string& Path) {
  NoteDeferred(Path, "");
  const bool ok = actions_.DeleteAtRestart(Path);
  if (!ok) DropDeferred(Path, "");
  return ok;
}

std::vector<std::string> TRunNotes::TakeBack(bool& RestartNeeded) {
  neverReplaced_ = TakeBackNotes(RestartNeeded);
  return neverReplaced_;
}

std::vector<std::string> TRunNotes::TakeBackNotes(bool& RestartNeeded) {
  RestartNeeded = false;
  const std::vector<std::string> temps = ReadOwned(TLineNote::Temporary);
  const std::vector<std::string> deferred = ReadOwned(TLineNote::Deferred);
  // A file the line kept was never replaced; the line's next attempt or its undo asks anew.
  std::vector<std::string> unplaced = ReadOwned(TLineNote::Kept);
  if (!unplaced.empty()) {
    Store(TLineNote::Kept, {});
  }
  if (temps.empty() && deferred.empty()) return unplaced;
  std::vector<std::pair<std::string, std::string>> kept, cancelled;
  auto takeBack = [&](const std::pair<std::string, std::string>& op) {
    if (actions_.CancelAtRestart(op.first, op.second))
      cancelled.push_back(op);
    else
      kept.push_back(op);
  };
  // The latest first, as they were scheduled; the deletions of the line's own files moved aside
  // are looked at once the rest is decided.
  std::vector<std::pair<std::string, std::string>> ownDeletions;
  for (std::size_t i = deferred.size(); i-- > 0;) {
    const auto op = SplitPair(deferred[i]);
    if (op.second.empty() && Contains(temps, op.first))
      ownDeletions.push_back(op);
    else
      takeBack(op);
  }
  // Such a file is deleted only by the restart once it is there, or once a move that stays brings
  // it there; otherwise its deletion is moot and goes too.
  for (const auto& op : ownDeletions) {
    const bool arrives =
        std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return Same(k.second, op.first); });
    if (actions_.Exists(op.first) || arrives)
      kept.push_back(op);
    else
      takeBack(op);
  }
  std::vector<std::string> keptTemps;
  for (const std::string& temp : temps) {
    const bool waits =
        std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return Same(k.first, temp); });
    if (waits) {
      keptTemps.push_back(temp);
      continue;
    }
    // A copy whose temporary file is still there never replaced its destination.
    if (!actions_.Exists(temp)) continue;
    for (const auto& [source, target] : cancelled)
      if (!target.empty() && Same(source, temp)) unplaced.push_back(target);
    if (!actions_.DeleteFileNow(temp)) keptTemps.push_back(temp);
  }
  std::vector<std::string> keptPairs;
  for (const auto& [source, target] : kept)
    keptPairs.insert(keptPairs.begin(), source + kPairSeparator + target);
  RestartNeeded = !kept.empty();
  Store(TLineNote::Temporary, std::move(keptTemps));
  Store(TLineNote::Deferred, std::move(keptPairs));
  return unplaced;
}

void TRunNotes::RemoveCreated() {
  std::vector<std::string> folders = ReadOwned(TLineNote::Folders);
  std::vector<std::string> keys = ReadOwned(TLineNote::Keys);
  // Most lines create nothing: then there is nothing to forget either.
  if (folders.empty() && keys.empty()) return;
  SortDeepestFirst(folders);
  SortDeepestFirst(keys);
  for (const std::string& folder : folders) actions_.RemoveEmptyFolder(folder);
  for (const std::string& key : keys) actions_.RemoveEmptyKey(key);
  Store(TLineNote::Folders, {});
  Store(TLineNote::Keys, {});
}

void EndProductJournals(TJournalStore& Store, TNoteActions& Actions, std::string_view Product,
                        const TScopeOfLine& ScopeOf, const TIgnoredNote& OnIgnored) {
  if (Product.empty()) return;
  for (const auto& [version, key] : ProductJournalKeys(Store, Product))
    RemoveStrayTemporaries(TJournal(Store, key), Actions, version, ScopeOf, OnIgnored);
  DeleteProductJournals(Store, Product);
}

}  // namespace engine
