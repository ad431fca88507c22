// Builds a package data file: the files of an ordered file table, taken from one folder and
// written back to back with no header, each as it is or as one zlib stream.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// One row of a file table: the file's name in the folder and, when given, the size it must
// take in the package (the file's own size, or its stream's size when compressed).
struct TPackageEntry {
  std::string Name;
  std::optional<std::int64_t> Size;
};

// A table row, a file or a size that does not fit; the message names the row or file.
class PackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a file table: one file per line, its name and optionally its size after blanks or a tab;
// empty lines and lines starting with "#" are skipped. Names are plain file names.
std::vector<TPackageEntry> ParsePackageTable(std::string_view Text);

// The table as written: each name with the size it occupies, in package order.
struct TPackageLayout {
  std::vector<std::pair<std::string, std::int64_t>> Files;
  std::uint64_t Total = 0;
};

// Writes the package of Table from Folder to Out. Refuses (PackageError, and no Out left
// behind) a missing file, a size that differs from the table's, a name given twice (ignoring
// letter case) and a total beyond the largest 32-bit signed offset.
TPackageLayout WritePackage(const std::filesystem::path& Folder, const std::vector<TPackageEntry>& Table,
                            const std::filesystem::path& Out, bool Compress);

// The layout as a file table ("name size" lines), ready to be registered or checked again.
std::string FormatPackageTable(const TPackageLayout& Layout);

}  // namespace tools
