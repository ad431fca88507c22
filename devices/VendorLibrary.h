// A library outside the program (sensor SDK, pre-boot store, template engine, face libraries),
// loaded by full path from the system folder and bound through a fixed table of entry points.
// A missing library or export leaves its addresses null; nothing is reported.
#pragma once
#include <windows.h>

#include <cstddef>
#include <span>
#include <vector>

namespace devices {

class VendorLibrary {
 public:
  // Names are looked up in their order; Entry(i) is the address of names[i]. Both pointers
  // must outlive the object (they are the caller's static tables).
  VendorLibrary(const wchar_t* fileName, std::span<const char* const> names);
  ~VendorLibrary();
  VendorLibrary(const VendorLibrary&) = delete;
  VendorLibrary& operator=(const VendorLibrary&) = delete;

  // Loads the library from the system folder and looks every name up; true when it loaded.
  // A second call while loaded does nothing.
  bool Load();
  // Frees the library and forgets every address.
  void Unload();
  bool Loaded() const { return module_ != nullptr; }

  // The address of the index-th entry point, null when missing or not loaded.
  void* Entry(std::size_t index) const {
    return index < addresses_.size() ? addresses_[index] : nullptr;
  }
  // The same, as the function-pointer type F.
  template <class F>
  F Get(std::size_t index) const {
    return reinterpret_cast<F>(Entry(index));
  }

 private:
  const wchar_t* fileName_;
  std::span<const char* const> names_;
  HMODULE module_ = nullptr;
  std::vector<void*> addresses_;
};

}  // namespace devices
