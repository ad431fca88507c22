// The package file table: which file of the package data file lies where. The package data file
// has no header and no directory; the order of registration fixes its layout, each file's bytes
// following the previous file's, and its length is the sum of the sizes. With the script lines,
// each read once into its typed action.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ScriptText.h"

namespace engine {

class TPackageTable {
 public:
  // Appends a component's files (each at the offset of the total so far) and its script lines.
  // False, adding nothing, when a name is registered already (ignoring letter case), when a file
  // has no size or a negative one, or when the total would pass the largest 32-bit offset.
  // NativeFiles: the names among FileNames (ignoring letter case) of the files that belong in
  // the 64-bit system folder.
  bool RegisterComponent(const std::vector<std::string>& Lines, const std::vector<std::string>& FileNames,
                         const std::vector<std::int32_t>& Sizes, const std::vector<std::string>& NativeFiles = {});

  // Index of the first file whose name equals Name ignoring the case of A-Z; -1 when absent.
  int IndexOfFile(std::string_view Name) const;

  std::size_t FileCount() const { return names_.size(); }
  const std::string& FileName(std::size_t Index) const { return names_.at(Index); }
  std::int32_t Offset(std::size_t Index) const { return offsets_.at(Index); }
  std::int32_t Size(std::size_t Index) const { return sizes_.at(Index); }
  // The file belongs in the 64-bit system folder, which a 32-bit process under WOW64 reaches
  // only with file-system redirection off: a copy line places it, and removes it, with the
  // redirection off for that one operation.
  bool NativeSystemFile(std::size_t Index) const { return native_.at(Index); }
  // Sum of all sizes: the exact length of the package data file.
  std::uint32_t Total() const { return total_; }
  // Every registered script line, in registration order; a line's index is its position here.
  const std::vector<std::string>& Lines() const { return lines_; }
  // The line at Index as read once at registration.
  const TScriptAction& Action(std::size_t Index) const { return actions_.at(Index); }

 private:
  std::vector<std::string> names_;
  std::vector<std::int32_t> offsets_;
  std::vector<std::int32_t> sizes_;
  std::vector<bool> native_;
  std::uint32_t total_ = 0;
  std::vector<std::string> lines_;
  std::vector<TScriptAction> actions_;
};

}  // namespace engine
