// TPackage: the package of a TSetup. The file table with the script lines, the package data
// file in memory, and the loader thread that fills it; the loader always ends before the buffer
// it writes into is freed.
#pragma once
#ifdef _WIN32
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/PackageLoader.h"
#include "engine/PackageTable.h"
#include "foundation/Handle.h"

namespace engine {

class TPackage {
 public:
  TPackage() = default;
  TPackage(const TPackage&) = delete;
  TPackage& operator=(const TPackage&) = delete;

  // Registers a component's script lines and package files (see TPackageTable).
  bool RegisterComponent(const std::vector<std::string>& Lines, const std::vector<std::string>& FileNames,
                         const std::vector<std::int32_t>& Sizes, const std::vector<std::string>& NativeFiles = {}) {
    return table_.RegisterComponent(Lines, FileNames, Sizes, NativeFiles);
  }
  const TPackageTable& Table() const { return table_; }

  // Reserves a buffer of the registered total and starts the loader on DataFile in Folder. A
  // loader of an earlier start ends before its buffer goes.
  void StartLoader(const std::string& DataFile, const std::wstring& Folder);
  // Waits, dispatching messages, until Count bytes are loaded; false when the loader failed,
  // ended short of Count, or never started.
  bool WaitForData(std::uint32_t Count) const { return loader_ && WaitForPackageData(*loader_, Count); }
  // The loaded bytes of file Index (valid once WaitForData covered them); empty for an index
  // outside the table or beyond the buffer.
  std::span<const std::byte> FileData(int Index) const;
  // The whole package data file in memory.
  std::span<const std::byte> Data() const { return buffer_.Bytes(); }
  const TLoadFileThread* Loader() const { return loader_.get(); }

 private:
  TPackageTable table_;
  // Pages that read as zero until the loader fills them: reserving the whole package costs the
  // user-interface thread nothing, and its memory is touched only by the loader's reads.
  foundation::UniquePages buffer_;
  // Declared after the buffer, so it is destroyed (stopped and joined) first.
  std::unique_ptr<TLoadFileThread> loader_;
};

}  // namespace engine
#endif
