#include "devices/VendorLibrary.h"

#include "foundation/LibrarySearch.h"

namespace devices {

VendorLibrary::VendorLibrary(const wchar_t* fileName, std::span<const char* const> names)
    : fileName_(fileName), names_(names) {}

VendorLibrary::~VendorLibrary() { Unload(); }

bool VendorLibrary::Load() {
  if (module_) return true;
  // By full path from the system folder: a bare name would search the program's folder first,
  // where a planted library of that name would run with the setup's rights.
  module_ = foundation::LoadSystemLibrary(fileName_);
  if (!module_) return false;
  addresses_.assign(names_.size(), nullptr);
  for (std::size_t i = 0; i < names_.size(); ++i) {
    addresses_[i] = reinterpret_cast<void*>(GetProcAddress(module_, names_[i]));
  }
  return true;
}

void VendorLibrary::Unload() {
  addresses_.clear();
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
}

}  // namespace devices
