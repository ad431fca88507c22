// Item lists and small string helpers shared by every subsystem.
//
// An item list is a text and a one-byte separator named on every call. Items are the runs between
// separators, numbered from 1; a separator at either end or two in a row make an empty item, and
// items are never trimmed. The count of the empty text is 0, otherwise separators + 1. All
// comparisons are byte-exact. None of these functions raises.
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace foundation {

// Opening and closing brackets, paired by position: [] {} () "" ''.
inline constexpr std::array<std::string_view, 5> OpenBrackets{"[", "{", "(", "\"", "'"};
inline constexpr std::array<std::string_view, 5> CloseBrackets{"]", "}", ")", "\"", "'"};

// The number of items of List: 0 for the empty text, else the separator count plus 1.
int ItemCount(std::string_view List, char Sep);

// Item Index (from 1) of List; empty when Index is outside 1..ItemCount.
std::string GetItem(int Index, std::string_view List, char Sep);

// Item alone when List is empty, else List + Sep + Item.
std::string AppendItem(std::string_view List, std::string_view Item, char Sep);

// List rebuilt with AppendItem from every item but Index; empty items before the first kept
// non-empty item vanish, also when Index is outside 1..ItemCount.
std::string DeleteItem(int Index, std::string_view List, char Sep);

// S with every occurrence of OldPattern replaced by NewPattern, left to right, without
// overlapping and without searching replaced text again. An empty OldPattern changes nothing.
std::string ReplaceAll(std::string_view OldPattern, std::string_view NewPattern,
                       std::string_view S);

// Text with its lines broken to at most MaxCol characters, as a message box shows a long
// question: a line that is longer is broken after the last of BreakChars that keeps its visible
// text within MaxCol (a run of blanks and tabs after that point stays at the line's end, unseen),
// and a word longer
// than MaxCol stays whole up to the next break character. Line breaks ("\r\n") of Text are
// kept and begin a new count; the inserted breaks are "\r\n" too.
std::string WrapText(std::string_view Text, std::size_t MaxCol, std::string_view BreakChars = " -\t");

// The file-name part of Path: everything after its last separator (all of Path without one).
// The separators of a Windows path's folder and drive by default.
std::string FileNamePart(std::string_view Path, std::string_view Separators = "\\:");
// The folder part of Path: everything up to and including its last "\" or ":"; empty without one.
std::string FolderPart(std::string_view Path);
// Path up to its last backslash, without it (a file's folder); empty when Path has none. For
// ANSI and wide paths alike.
template <typename Char>
std::basic_string<Char> FolderOfPath(const std::basic_string<Char>& Path) {
  const std::size_t slash = Path.rfind(Char('\\'));
  return slash == std::basic_string<Char>::npos ? std::basic_string<Char>() : Path.substr(0, slash);
}

// Equal ignoring the letter case of A-Z only, as component names, list items and file names of
// the package compare.
inline bool SameTextAscii(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// The text in the Count bytes of Buffer that begin at Offset, up to the first zero byte among
// them. Empty when Count <= 0 or the range does not lie inside Buffer.
std::string BufferToStr(std::span<const std::byte> Buffer, int Offset, int Count);

}  // namespace foundation
