/*
 * Keeps a text and its object pointer in one vector entry, so inserting or deleting moves both
 * together. Adding goes through AddObject, also from the constructor. Text and SetText turn the
 * list into lines and back, but the object pointers do not survive that trip.
 */
#include "foundation/StringList.h"

#include <stdexcept>

#include "foundation/StrLib.h"

namespace foundation {

TStringList::TStringList(std::initializer_list<std::string> items) {
  for (const auto& s : items) Add(s);
}

std::size_t TStringList::AddObject(std::string text, TObject* object) {
  items_.push_back(Item{std::move(text), object});
  return items_.size() - 1;
}

void TStringList::Insert(std::size_t index, std::string text, TObject* object) {
  // The check comes first because iterator arithmetic past the end is undefined.
  if (index > items_.size()) throw std::out_of_range("TStringList::Insert: index out of range");
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), Item{std::move(text), object});
}

void TStringList::Delete(std::size_t index) {
  if (index >= items_.size()) throw std::out_of_range("TStringList::Delete: index out of range");
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

int TStringList::IndexOf(std::string_view text) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (SameTextAscii(items_[i].text, text)) return static_cast<int>(i);
  return -1;
}

int TStringList::IndexOfObject(const TObject* object) const {
  // A null object finds the first item stored without one.
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].object == object) return static_cast<int>(i);
  return -1;
}

std::string TStringList::Text() const {
  std::string result;
  for (const auto& item : items_) {
    result += item.text;
    result += "\r\n";
  }
  return result;
}

void TStringList::SetText(std::string_view text) {
  // text must not view an item of this list, which is destroyed here before parsing.
  items_.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      Add(std::string(text.substr(start)));
      break;
    }
    Add(std::string(text.substr(start, end - start)));
    start = end + 1;
    // CR LF counts as one break, but LF CR as two, with an empty item between them.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

}  // namespace foundation
