#include "engine/RunNotes.h"

#include <algorithm>
#include <utility>

#include "engine/Journal.h"
#include "engine/ScriptText.h"
#include "engine/commands/Commands.h"
#include "foundation/FileLib.h"
#include "foundation/RegLib.h"

namespace engine {

namespace {

// Between the source and the target of a deferred operation: no file name holds it.
constexpr char kPairSeparator = '|';

bool Same(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

bool Contains(const std::vector<std::string>& items, const std::string& item) {
  return std::any_of(items.begin(), items.end(), [&](const std::string& i) { return Same(i, item); });
}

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

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Deletes the files that the "-temp" notes of Key name and that no deferred operation of their
// line waits for.
void RemoveStrayTemporaries(const std::string& key) {
  constexpr std::string_view kTemp = "-temp";
  for (const std::string& name : journal::ValueNames(key)) {
    if (name.size() <= kTemp.size() || name.compare(name.size() - kTemp.size(), kTemp.size(), kTemp) != 0)
      continue;
    const std::string line = name.substr(0, name.size() - kTemp.size());
    std::vector<std::string> waiting;
    for (const std::string& pair : journal::ReadList(key, line + "-deferred"))
      waiting.push_back(SplitPair(pair).first);
    for (const std::string& temp : journal::ReadList(key, name))
      if (!Contains(waiting, temp)) foundation::DeleteFileNow(temp);
  }
}

}  // namespace

TRunNotes::TRunNotes(std::string JournalKey, std::string CreatedKey, std::string Line)
    : journal_(std::move(JournalKey)), created_(std::move(CreatedKey)), line_(std::move(Line)) {}

void TRunNotes::NoteTemporary(const std::string& Path) {
  std::vector<std::string> temps = journal::ReadList(journal_, Name("temp"));
  if (Contains(temps, Path)) return;
  temps.push_back(Path);
  journal::WriteList(journal_, Name("temp"), temps);
}

void TRunNotes::DropTemporary(const std::string& Path) {
  std::vector<std::string> temps = journal::ReadList(journal_, Name("temp"));
  const auto end =
      std::remove_if(temps.begin(), temps.end(), [&](const std::string& t) { return Same(t, Path); });
  if (end == temps.end()) return;
  temps.erase(end, temps.end());
  journal::WriteList(journal_, Name("temp"), temps);
}

void TRunNotes::NoteDeferred(const std::string& Source, const std::string& Target) {
  std::vector<std::string> deferred = journal::ReadList(journal_, Name("deferred"));
  deferred.push_back(Source + kPairSeparator + Target);
  journal::WriteList(journal_, Name("deferred"), deferred);
}

void TRunNotes::DropDeferred(const std::string& Source, const std::string& Target) {
  std::vector<std::string> deferred = journal::ReadList(journal_, Name("deferred"));
  const std::string pair = Source + kPairSeparator + Target;
  for (std::size_t i = deferred.size(); i-- > 0;) {
    if (!Same(deferred[i], pair)) continue;
    deferred.erase(deferred.begin() + static_cast<std::ptrdiff_t>(i));
    journal::WriteList(journal_, Name("deferred"), deferred);
    return;
  }
}

void TRunNotes::NoteKept(const std::string& Dest) {
  std::vector<std::string> kept = journal::ReadList(journal_, Name("kept"));
  if (Contains(kept, Dest)) return;
  kept.push_back(Dest);
  journal::WriteList(journal_, Name("kept"), kept);
}

void TRunNotes::NoteFolders(const std::string& Folder) {
  std::vector<std::string> missing;
  std::string folder = Folder;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // Up to the first folder that exists; a drive ("C:") is never the line's.
  while (folder.size() > 2 && !Exists(folder)) {
    missing.push_back(folder);
    const std::size_t cut = folder.find_last_of('\\');
    if (cut == std::string::npos) break;
    folder.erase(cut);
  }
  AddCreated("folders", missing);
}

void TRunNotes::NoteKeys(HKEY Root, const std::string& RootName, const std::string& Path) {
  std::vector<std::string> missing;
  for (const std::string& level : KeyPathLevels(Path)) {
    // Once one level is missing, every level below it is too.
    if (!missing.empty() || !foundation::RegKeyExists(Root, level)) missing.push_back(RootName + "\\" + level);
  }
  AddCreated("keys", missing);
}

void TRunNotes::AddCreated(std::string_view Kind, const std::vector<std::string>& Items) {
  if (Items.empty()) return;
  std::vector<std::string> created = journal::ReadList(created_, Name(Kind));
  const std::size_t before = created.size();
  for (const std::string& item : Items)
    if (!Contains(created, item)) created.push_back(item);
  if (created.size() != before) journal::WriteList(created_, Name(Kind), created);
}

bool TRunNotes::MoveFileOrDelay(const std::string& NewName, const std::string& ExistingName, bool& Delayed) {
  NoteDeferred(ExistingName, NewName);
  const bool ok = foundation::MoveFileOrDelay(NewName, ExistingName, Delayed);
  if (!ok || !Delayed) DropDeferred(ExistingName, NewName);
  return ok;
}

bool TRunNotes::DeleteFileOrFolderEx(const std::string& Path, bool& Delayed) {
  NoteDeferred(Path, "");
  const bool ok = foundation::DeleteFileOrFolderEx(Path, Delayed);
  if (!ok || !Delayed) DropDeferred(Path, "");
  return ok;
}

bool TRunNotes::DeleteAtRestart(const std::string& Path) {
  NoteDeferred(Path, "");
  const bool ok = foundation::DeleteAtRestart(Path);
  if (!ok) DropDeferred(Path, "");
  return ok;
}

std::vector<std::string> TRunNotes::TakeBack(bool& RestartNeeded) {
  RestartNeeded = false;
  const std::vector<std::string> temps = journal::ReadList(journal_, Name("temp"));
  const std::vector<std::string> deferred = journal::ReadList(journal_, Name("deferred"));
  // A file the line kept was never replaced; the line's next attempt or its undo asks anew.
  std::vector<std::string> unplaced = journal::ReadList(journal_, Name("kept"));
  if (!unplaced.empty()) journal::WriteList(journal_, Name("kept"), {});
  if (temps.empty() && deferred.empty()) return unplaced;
  std::vector<std::pair<std::string, std::string>> kept, cancelled;
  auto takeBack = [&](const std::pair<std::string, std::string>& op) {
    if (foundation::CancelAtRestart(op.first, op.second))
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
    if (Exists(op.first) || arrives)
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
    if (!Exists(temp)) continue;
    for (const auto& [source, target] : cancelled)
      if (!target.empty() && Same(source, temp)) unplaced.push_back(target);
    if (!foundation::DeleteFileNow(temp)) keptTemps.push_back(temp);
  }
  std::vector<std::string> keptPairs;
  for (const auto& [source, target] : kept)
    keptPairs.insert(keptPairs.begin(), source + kPairSeparator + target);
  RestartNeeded = !kept.empty();
  journal::WriteList(journal_, Name("temp"), keptTemps);
  journal::WriteList(journal_, Name("deferred"), keptPairs);
  return unplaced;
}

void TRunNotes::RemoveCreated() {
  std::vector<std::string> folders = journal::ReadList(created_, Name("folders"));
  std::vector<std::string> keys = journal::ReadList(created_, Name("keys"));
  // Most lines create nothing: then there is nothing to forget either.
  if (folders.empty() && keys.empty()) return;
  SortDeepestFirst(folders);
  SortDeepestFirst(keys);
  for (const std::string& folder : folders) RemoveDirectoryA(folder.c_str());  // only an empty one goes
  for (std::string key : keys) {
    HKEY root = nullptr;
    if (SplitRegRoot(key, root) && foundation::RegKeyIsEmpty(root, key)) RegDeleteKeyA(root, key.c_str());
  }
  journal::WriteList(created_, Name("folders"), {});
  journal::WriteList(created_, Name("keys"), {});
}

void EndProductJournals(std::string_view Product) {
  if (Product.empty()) return;
  const std::string product = std::string(kJournalRoot) + "\\" + std::string(Product);
  for (const std::string& version : journal::SubkeyNames(product))
    for (const std::string& mode : journal::SubkeyNames(product + "\\" + version))
      if (mode != kCreatedKeyName) RemoveStrayTemporaries(product + "\\" + version + "\\" + mode);
  journal::DeleteProductJournals(Product);
}

}  // namespace engine
