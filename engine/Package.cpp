#include "engine/Package.h"

namespace engine {

void TPackage::StartLoader(const std::string& DataFile, const std::string& Folder) {
  loader_.reset();
  buffer_.assign(table_.Total(), std::byte{0});
  loader_ = std::make_unique<TLoadFileThread>(DataFile, Folder, buffer_);
}

std::span<const std::byte> TPackage::FileData(int Index) const {
  if (Index < 0 || static_cast<std::size_t>(Index) >= table_.FileCount()) return {};
  const auto offset = static_cast<std::size_t>(table_.Offset(static_cast<std::size_t>(Index)));
  const auto size = static_cast<std::size_t>(table_.Size(static_cast<std::size_t>(Index)));
  if (offset + size > buffer_.size()) return {};
  return std::span<const std::byte>(buffer_).subspan(offset, size);
}

}  // namespace engine
