/*
 * Cuts, joins and rewrites text given as views and returns new strings, so no result points into
 * an argument. The list functions share one numbering: ItemCount gives the upper bound, GetItem
 * and DeleteItem step from separator to separator, and DeleteItem passes the kept pieces to
 * AppendItem. WrapText cuts its input at "\r\n" and hands the pieces to WrapLine, which appends
 * them to one growing result.
 */
#include "foundation/StrLib.h"

#include <algorithm>

namespace foundation {

int ItemCount(std::string_view List, char Sep) {
  if (List.empty()) return 0;
  // "a;b;" holds two separators and gives 3, the last item being empty.
  return static_cast<int>(std::count(List.begin(), List.end(), Sep)) + 1;
}

std::string GetItem(int Index, std::string_view List, char Sep) {
  if (Index < 1 || List.empty()) return {};
  std::size_t begin = 0;
  // One pass steps over one separator: item 3 of "a;b;c" takes two passes and leaves begin at 4.
  for (int passed = 0; passed < Index - 1; ++passed) {
    std::size_t sep = List.find(Sep, begin);
    if (sep == std::string_view::npos) return {};
    begin = sep + 1;
  }
  // After a trailing separator begin equals List.size(); find then gives npos and substr an empty
  // item, without throwing.
  std::size_t end = List.find(Sep, begin);
  if (end == std::string_view::npos) end = List.size();
  return std::string(List.substr(begin, end - begin));
}

std::string AppendItem(std::string_view List, std::string_view Item, char Sep) {
  std::string result(List);
  if (!result.empty()) result += Sep;
  result += Item;
  return result;
}

std::string DeleteItem(int Index, std::string_view List, char Sep) {
  std::string result;
  std::size_t begin = 0;
  const int count = ItemCount(List, Sep);
  for (int i = 1; i <= count; ++i) {
    std::size_t end = List.find(Sep, begin);
    if (end == std::string_view::npos) end = List.size();
    // AppendItem puts no separator after an empty result, so deleting item 2 of ";x;y" gives "y",
    // not ";y".
    if (i != Index) result = AppendItem(result, List.substr(begin, end - begin), Sep);
    begin = end + 1;
  }
  return result;
}

std::string ReplaceAll(std::string_view OldPattern, std::string_view NewPattern,
                       std::string_view S) {
  // find would match an empty pattern at from without advancing, and the loop would never end.
  if (OldPattern.empty()) return std::string(S);
  std::string result;
  std::size_t from = 0;
  for (std::size_t at; (at = S.find(OldPattern, from)) != std::string_view::npos;
       from = at + OldPattern.size()) {
    result.append(S.substr(from, at - from));
    result.append(NewPattern);
  }
  result.append(S.substr(from));
  return result;
}

namespace {

// Appends Line (without line breaks) to Out, broken as WrapText says.
void WrapLine(std::string_view Line, std::size_t MaxCol, std::string_view BreakChars, std::string& Out) {
  auto isBreak = [&](char c) { return BreakChars.find(c) != std::string_view::npos; };
  std::size_t start = 0;
  // start never passes Line.size(), so the subtraction cannot wrap. A MaxCol of 0 turns wrapping
  // off.
  while (Line.size() - start > MaxCol && MaxCol > 0) {
    // A blank or tab may stand just past MaxCol: it ends the line unseen.
    std::size_t at = std::string_view::npos;
    // Index start + MaxCol exists because more than MaxCol characters remain. The last match wins:
    // "ab cd" with MaxCol 2 breaks at the blank at index 2, giving "ab " and "cd".
    for (std::size_t i = start; i <= start + MaxCol; ++i)
      if (isBreak(Line[i]) && (i < start + MaxCol || Line[i] == ' ' || Line[i] == '\t')) at = i;
    if (at == std::string_view::npos) {
      // Nothing fits, so the line runs over to the first break character further on.
      for (std::size_t i = start + MaxCol; i < Line.size() && at == std::string_view::npos; ++i)
        if (isBreak(Line[i])) at = i;
      if (at == std::string_view::npos) break;  // one word to the end: it stays whole
    }
    while (at + 1 < Line.size() && (Line[at + 1] == ' ' || Line[at + 1] == '\t')) ++at;
    Out.append(Line.substr(start, at + 1 - start));
    start = at + 1;
    // Trailing blanks used up the line; a break here would add an empty one.
    if (start == Line.size()) return;
    Out.append("\r\n");
  }
  Out.append(Line.substr(start));
}

}  // namespace

std::string WrapText(std::string_view Text, std::size_t MaxCol, std::string_view BreakChars) {
  std::string result;
  std::size_t begin = 0;
  for (std::size_t end; (end = Text.find("\r\n", begin)) != std::string_view::npos; begin = end + 2) {
    WrapLine(Text.substr(begin, end - begin), MaxCol, BreakChars, result);
    result.append("\r\n");
  }
  WrapLine(Text.substr(begin), MaxCol, BreakChars, result);
  return result;
}

std::string BufferToStr(std::span<const std::byte> Buffer, int Offset, int Count) {
  if (Count <= 0 || Offset < 0) return {};
  const auto offset = static_cast<std::size_t>(Offset);
  const auto count = static_cast<std::size_t>(Count);
  // Testing offset first keeps the subtraction from wrapping below zero.
  if (offset > Buffer.size() || count > Buffer.size() - offset) return {};
  const char* first = reinterpret_cast<const char*>(Buffer.data()) + offset;
  return std::string(first, std::find(first, first + count, '\0'));
}

std::string FileNamePart(std::string_view Path, std::string_view Separators) {
  const std::size_t cut = Path.find_last_of(Separators);
  return std::string(cut == std::string_view::npos ? Path : Path.substr(cut + 1));
}

std::string FolderPart(std::string_view Path) {
  const std::size_t cut = Path.find_last_of("\\:");
  return cut == std::string_view::npos ? std::string() : std::string(Path.substr(0, cut + 1));
}

}  // namespace foundation
