// TObject: the root of the program's class hierarchy, the object a string list item can carry.
#pragma once

namespace foundation {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

}  // namespace foundation
