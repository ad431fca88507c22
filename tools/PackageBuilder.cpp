/*
 * Joins the files of an ordered table into one package: their bytes, plain or each as its own zlib
 * stream, back to back without a header. ParsePackageTable reads the table from text, WritePackage
 * checks the names and then appends file after file, and FormatPackageTable prints the sizes that
 * resulted. The package holds neither names nor offsets, so the returned layout is needed to find
 * a file in it.
 */
#include "tools/PackageBuilder.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace tools {

namespace {

// Changes ASCII letters only, whatever the locale; names that differ in the case of other letters
// count as different.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

// Keeps Folder / name inside the folder: no separators, no parent folder, no drive as in "c:x".
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string_view::npos;
}

std::vector<char> ReadWhole(const std::filesystem::path& path) {
  // Opened at the end, so that tellg gives the size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw PackageError("cannot read " + path.string());
  std::vector<char> data(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) throw PackageError("cannot read " + path.string());
  return data;
}

std::vector<char> Deflate(const std::vector<char>& data, const std::string& name) {
  if (data.size() > std::numeric_limits<uLong>::max()) throw PackageError(name + ": too large to compress");
  // compressBound is the worst case, so the buffer cannot be too small; compress2 then sets size
  // to the length really used.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<char> out(size);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw PackageError(name + ": compression failed");
  out.resize(size);
  return out;
}

}  // namespace

std::vector<TPackageEntry> ParsePackageTable(std::string_view Text) {
  std::vector<TPackageEntry> table;
  std::istringstream lines{std::string(Text)};
  std::string line;
  // Skipped lines count too, so an error names the line as an editor shows it.
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::string name, size, extra;
    fields >> name >> size >> extra;
    // A # starts a comment only at the start of the first field; "a.dll 3 # x" is refused for its
    // third field.
    if (name.empty() || name[0] == '#') continue;
    std::string where = "table line " + std::to_string(number) + ": ";
    if (!extra.empty()) throw PackageError(where + "more than a name and a size");
    if (!IsPlainName(name)) throw PackageError(where + "not a plain file name: " + name);
    TPackageEntry entry{name, std::nullopt};
    if (!size.empty()) {
      std::int64_t value = 0;
      auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), value);
      // The number must fill the whole field: "3x" stops early, "-1" parses but is negative, and
      // an overflow sets error.
      if (error != std::errc() || end != size.data() + size.size() || value < 0)
        throw PackageError(where + "bad size: " + size);
      entry.Size = value;
    }
    table.push_back(std::move(entry));
  }
  return table;
}

TPackageLayout WritePackage(const std::filesystem::path& Folder, const std::vector<TPackageEntry>& Table,
                            const std::filesystem::path& Out, bool Compress) {
  // All names are checked before the output is opened, because opening it empties an existing
  // file.
  std::set<std::string> seen;
  for (const auto& entry : Table) {
    if (!IsPlainName(entry.Name)) throw PackageError("not a plain file name: " + entry.Name);
    if (!seen.insert(Lower(entry.Name)).second) throw PackageError("file given twice: " + entry.Name);
  }
  TPackageLayout layout;
  std::ofstream out(Out, std::ios::binary | std::ios::trunc);
  if (!out) throw PackageError("cannot write " + Out.string());
  try {
    for (const auto& entry : Table) {
      std::vector<char> bytes = ReadWhole(Folder / entry.Name);
      if (Compress) bytes = Deflate(bytes, entry.Name);
      auto size = static_cast<std::int64_t>(bytes.size());
      // Compared after compression: with Compress, the table's size means the length of the
      // stream, not of the file.
      if (entry.Size && *entry.Size != size)
        throw PackageError(entry.Name + ": size " + std::to_string(size) + ", table says " +
                           std::to_string(*entry.Size));
      layout.Total += static_cast<std::uint64_t>(size);
      // Checked before the write; a total of exactly 2147483647 bytes still passes.
      if (layout.Total > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw PackageError("package larger than the largest 32-bit offset");
      out.write(bytes.data(), size);
      if (!out) throw PackageError("cannot write " + Out.string());
      layout.Files.emplace_back(entry.Name, size);
    }
    // Closing writes out what is still buffered, so a full disk may show only here.
    out.close();
    if (!out) throw PackageError("cannot write " + Out.string());
  } catch (...) {
    // Closed first, since Windows does not remove a file this stream holds open. The error_code
    // form of remove doesn't throw, so the first error is the one passed on.
    out.close();
    std::error_code ignored;
    std::filesystem::remove(Out, ignored);
    throw;
  }
  return layout;
}

std::string FormatPackageTable(const TPackageLayout& Layout) {
  std::string text;
  for (const auto& [name, size] : Layout.Files) text += name + " " + std::to_string(size) + "\n";
  return text;
}

}  // namespace tools
