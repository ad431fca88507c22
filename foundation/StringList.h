// An ordered list of strings, each with an optional object pointer that the list does not own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Object.h"

namespace foundation {

class TStringList : public TObject {
 public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string> items);

  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }

  // Index checked: std::out_of_range past the end.
  const std::string& Strings(std::size_t index) const { return items_.at(index).text; }
  void SetStrings(std::size_t index, std::string text) { items_.at(index).text = std::move(text); }
  TObject* Objects(std::size_t index) const { return items_.at(index).object; }
  void SetObjects(std::size_t index, TObject* object) { items_.at(index).object = object; }

  // Appends and returns the new item's index.
  std::size_t Add(std::string text) { return AddObject(std::move(text), nullptr); }
  std::size_t AddObject(std::string text, TObject* object);
  // Inserts before Index (Index == Count appends).
  void Insert(std::size_t index, std::string text, TObject* object = nullptr);
  void Delete(std::size_t index);
  void Clear() { items_.clear(); }

  // Index of the first item equal to Text, ignoring ASCII letter case; -1 when none.
  int IndexOf(std::string_view text) const;
  // Index of the first item whose object is Object; -1 when none.
  int IndexOfObject(const TObject* object) const;

  // The items, each followed by CR LF.
  std::string Text() const;
  // Replaces the items by the lines of Text (split at CR LF, LF or CR; a last line break adds no
  // empty item).
  void SetText(std::string_view text);

 private:
  struct Item {
    std::string text;
    TObject* object;
  };
  std::vector<Item> items_;
};

}  // namespace foundation
