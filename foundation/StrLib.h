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

// The text in the Count bytes of Buffer that begin at Offset, up to the first zero byte among
// them. Empty when Count <= 0 or the range does not lie inside Buffer.
std::string BufferToStr(std::span<const std::byte> Buffer, int Offset, int Count);

}  // namespace foundation
