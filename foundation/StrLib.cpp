#include "foundation/StrLib.h"

#include <algorithm>

namespace foundation {

int ItemCount(std::string_view List, char Sep) {
  if (List.empty()) return 0;
  return static_cast<int>(std::count(List.begin(), List.end(), Sep)) + 1;
}

std::string GetItem(int Index, std::string_view List, char Sep) {
  if (Index < 1 || List.empty()) return {};
  std::size_t begin = 0;
  for (int passed = 0; passed < Index - 1; ++passed) {
    std::size_t sep = List.find(Sep, begin);
    if (sep == std::string_view::npos) return {};
    begin = sep + 1;
  }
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
    if (i != Index) result = AppendItem(result, List.substr(begin, end - begin), Sep);
    begin = end + 1;
  }
  return result;
}

std::string ReplaceAll(std::string_view OldPattern, std::string_view NewPattern,
                       std::string_view S) {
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

std::string BufferToStr(std::span<const std::byte> Buffer, int Offset, int Count) {
  if (Count <= 0 || Offset < 0) return {};
  const auto offset = static_cast<std::size_t>(Offset);
  const auto count = static_cast<std::size_t>(Count);
  if (offset > Buffer.size() || count > Buffer.size() - offset) return {};
  const char* first = reinterpret_cast<const char*>(Buffer.data()) + offset;
  return std::string(first, std::find(first, first + count, '\0'));
}

}  // namespace foundation
