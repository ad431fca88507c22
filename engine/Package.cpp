#include "engine/Package.h"

namespace engine {

void TPackage::StartLoader(const std::string& DataFile, const std::wstring& Folder) {
  loader_.reset();
  buffer_ = foundation::UniquePages(table_.Total());
  loader_ = std::make_unique<TLoadFileThread>(DataFile, Folder, buffer_.Bytes());
}

std::span<const std::byte> TPackage::FileData(int Index) const {
  if (Index < 0 || static_cast<std::size_t>(Index) >= table_.FileCount()) return {};
  const auto offset = static_cast<std::size_t>(table_.Offset(static_cast<std::size_t>(Index)));
  const auto size = static_cast<std::size_t>(table_.Size(static_cast<std::size_t>(Index)));
  const std::span<const std::byte> buffer = buffer_.Bytes();
  // Ending exactly at the buffer's end passes: offset 60 with size 40 fits 100 bytes.
  if (offset + size > buffer.size()) return {};
  return buffer.subspan(offset, size);
}

}  // namespace engine
