#include "engine/PackageTable.h"

#include <algorithm>
#include <limits>

#include "foundation/StrLib.h"

namespace engine {

bool TPackageTable::RegisterComponent(const std::vector<std::string>& Lines, const std::vector<std::string>& FileNames,
                                      const std::vector<std::int32_t>& Sizes,
                                      const std::vector<std::string>& NativeFiles) {
  if (Sizes.size() < FileNames.size()) return false;
  // Offsets are signed 32-bit positions in the package data file.
  std::uint64_t total = total_;
  for (std::size_t i = 0; i < FileNames.size(); ++i) {
    if (Sizes[i] < 0 || IndexOfFile(FileNames[i]) >= 0) return false;
    total += static_cast<std::uint64_t>(Sizes[i]);
  }
  if (total > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
  for (std::size_t i = 0; i < FileNames.size(); ++i) {
    names_.push_back(FileNames[i]);
    offsets_.push_back(static_cast<std::int32_t>(total_));
    sizes_.push_back(Sizes[i]);
    native_.push_back(std::any_of(NativeFiles.begin(), NativeFiles.end(), [&](const std::string& name) {
      return foundation::SameTextAscii(name, FileNames[i]);
    }));
    total_ += static_cast<std::uint32_t>(Sizes[i]);
  }
  lines_.insert(lines_.end(), Lines.begin(), Lines.end());
  for (const std::string& line : Lines) actions_.push_back(InterpretScriptLine(line));
  return true;
}

int TPackageTable::IndexOfFile(std::string_view Name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (foundation::SameTextAscii(names_[i], Name)) return static_cast<int>(i);
  return -1;
}

}  // namespace engine
