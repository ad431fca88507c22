#include "engine/RunJournal.h"

#include <cstdio>

#include "engine/ScriptText.h"

namespace engine {

namespace {

constexpr std::string_view kTemporary = "-temp";

std::string_view Suffix(TLineNote Kind) {
  switch (Kind) {
    case TLineNote::Count:
      return "-count";
    case TLineNote::Temporary:
      return kTemporary;
    case TLineNote::Deferred:
      return "-deferred";
    case TLineNote::Kept:
      return "-kept";
    case TLineNote::Keys:
      return "-keys";
    case TLineNote::Folders:
      return "-folders";
  }
  return {};
}

}  // namespace

std::string JournalValueName(int Index) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.6d", Index);
  return buffer;
}

int LineOfValueName(std::string_view Name) {
  int index = -1;
  if (Name.size() != 6 || Name == kProgramCopiesLine || !TryStrToInt(Name, index)) return -1;
  return index;
}

std::string LineNoteName(std::string_view Line, TLineNote Kind) {
  std::string name(Line);
  name.append(Suffix(Kind));
  return name;
}

std::optional<std::string> LineOfTemporaryNote(std::string_view Name) {
  if (Name.size() <= kTemporary.size() || Name.substr(Name.size() - kTemporary.size()) != kTemporary)
    return std::nullopt;
  return std::string(Name.substr(0, Name.size() - kTemporary.size()));
}

bool TJournal::LineDone(int Index, std::string_view Line) const {
  return store_.Read(key_, JournalValueName(Index)) == Line;
}

bool TJournal::MarkLineDone(int Index, std::string_view Line) const {
  return store_.Write(key_, JournalValueName(Index), Line);
}

bool TJournal::ForgetLine(int Index) const { return store_.Erase(key_, JournalValueName(Index)); }

std::optional<int> TJournal::CountNote(int Index) const {
  const std::optional<std::string> noted =
      store_.Read(key_, LineNoteName(JournalValueName(Index), TLineNote::Count));
  int count = 0;
  if (!noted || !TryStrToInt(*noted, count)) return std::nullopt;
  return count;
}

bool TJournal::NoteCount(int Index, int Count) const {
  return store_.Write(key_, LineNoteName(JournalValueName(Index), TLineNote::Count), std::to_string(Count));
}

bool TJournal::ProgramCopied() const { return !store_.Read(key_, kProgramCopiesLine).value_or("").empty(); }

bool TJournal::MarkProgramCopied(std::string_view Line) const {
  return store_.Write(key_, kProgramCopiesLine, Line);
}

// Any value counts as the mark: the text is only ever "DONE".
bool TJournal::PageDone(std::string_view Page) const { return store_.Read(key_, Page).has_value(); }

bool TJournal::MarkPageDone(std::string_view Page) const { return store_.Write(key_, Page, "DONE"); }

bool TJournal::ForgetPage(std::string_view Page) const { return store_.Erase(key_, Page); }

std::vector<std::string> TJournal::LineNotes(std::string_view Line, TLineNote Kind) const {
  return store_.ReadList(key_, LineNoteName(Line, Kind));
}

bool TJournal::WriteLineNotes(std::string_view Line, TLineNote Kind,
                              const std::vector<std::string>& Items) const {
  return store_.WriteList(key_, LineNoteName(Line, Kind), Items);
}

std::vector<std::string> TJournal::LinesWithTemporaries() const {
  std::vector<std::string> lines;
  for (const std::string& name : store_.ValueNames(key_))
    if (std::optional<std::string> line = LineOfTemporaryNote(name)) lines.push_back(std::move(*line));
  return lines;
}

namespace {

std::string Child(std::string_view Parent, std::string_view Name) {
  std::string path(Parent);
  path.append(1, '\\').append(Name);
  return path;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ProductJournalKeys(TJournalStore& Store,
                                                                    std::string_view Product) {
  std::vector<std::pair<std::string, std::string>> keys;
  if (Product.empty()) return keys;
  const std::string product = Child(kJournalRoot, Product);
  for (const std::string& version : Store.SubkeyNames(product))
    for (const std::string& mode : Store.SubkeyNames(Child(product, version)))
      if (mode != kCreatedKeyName) keys.emplace_back(version, Child(Child(product, version), mode));
  return keys;
}

void DeleteProductJournals(TJournalStore& Store, std::string_view Product) {
  if (Product.empty()) return;  // never the whole root through an empty name
  const std::string product = Child(kJournalRoot, Product);
  for (const std::string& version : Store.SubkeyNames(product)) {
    const std::string versionKey = Child(product, version);
    for (const std::string& mode : Store.SubkeyNames(versionKey)) {
      if (mode == kCreatedKeyName)
        Store.DeleteIfEmpty(Child(versionKey, mode));
      else
        Store.DeleteTree(Child(versionKey, mode));
    }
    Store.DeleteIfEmpty(versionKey);
  }
  Store.DeleteIfEmpty(product);
  Store.DeleteIfEmpty(kJournalRoot);
  Store.DeleteIfEmpty(kJournalRootParent);
}

}  // namespace engine
