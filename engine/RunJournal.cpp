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

}  // namespace engine
