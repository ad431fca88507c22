/*
 * Generates placeholder files for the suite and packs them. A file's name alone decides its kind:
 * programs and libraries get a copy of a prebuilt image followed by a text tag, other files get
 * plain text, and both are then padded to the size in the suite's table. The folder must be
 * written before the package is built from it, and both steps walk the same table, so order and
 * sizes agree.
 */
#include "tools/SuiteStandins.h"

#include <cstring>
#include <fstream>
#include <set>

#include "app/components/SuiteWindows.h"
#include "foundation/StrLib.h"
#include "tools/PackageBuilder.h"
#include "tools/suite/StandinTag.h"

namespace tools {

namespace {

// The suite's programs whose windows the setup closes, with their classes.
struct TWindowProgram {
  std::string_view Name;
  std::string_view Class;
};
constexpr TWindowProgram kWindowPrograms[] = {
    {"About.exe", app::kSystemWindowClasses[0]},    {"SysSet.exe", app::kSystemWindowClasses[1]},
    {"FirstWzd.exe", app::kSystemWindowClasses[2]}, {"Backup.exe", app::kSystemWindowClasses[3]},
    {"Restore.exe", app::kSystemWindowClasses[4]},  {"PwdBank.exe", app::kPwdBankWindowClass},
    {"FPLaunch.exe", app::kFPLaunchWindowClass},
};

bool EndsWithNoCase(std::string_view Name, std::string_view Suffix) {
  return Name.size() >= Suffix.size() &&
         foundation::SameTextAscii(Name.substr(Name.size() - Suffix.size()), Suffix);
}

std::uint32_t Read32(std::span<const char> b, std::size_t at) {
  if (at + 4 > b.size()) throw PackageError("image too short for its headers");
  // Going through unsigned char stops sign extension: a byte 0x90 held in a signed char would
  // otherwise widen to 0xFFFFFF90 and spoil the other bytes.
  auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}
std::uint32_t Read16(std::span<const char> b, std::size_t at) { return Read32(b, at) & 0xFFFF; }

// The tag block of a program or library stand-in.
std::string ImageTag(const app::TSuiteFile& File, TStandinKind Kind) {
  std::string kind = Kind == TStandinKind::WindowProgram     ? "window"
                     : Kind == TStandinKind::ResidentProgram ? "resident"
                     : Kind == TStandinKind::LoggingProgram  ? "log"
                                                             : "library";
  std::string tag = STANDIN_TAG_MARKER "name=" + std::string(File.Name) + "\nkind=" + kind + "\n";
  if (Kind == TStandinKind::WindowProgram)
    tag += "class=" + std::string(StandinWindowClass(File.Name)) + "\n";
  // The empty line ends the tag; StandinTagField stops there, so the padding is not searched for
  // keys.
  tag += "\n";
  // The reader takes at most STANDIN_TAG_SIZE - 1 bytes and adds a zero, so a tag may have up to
  // 511 characters.
  if (tag.size() >= STANDIN_TAG_SIZE) throw PackageError(std::string(File.Name) + ": tag too long");
  return tag;
}

// Fills Bytes up to Size with the file's name and a line feed, repeated: one copy of the unit,
// then the filled part copied after itself, which keeps the period.
void PadWithName(std::vector<char>& Bytes, std::string_view Name, std::int32_t Size) {
  const std::string unit = std::string(Name) + "\n";
  const std::size_t start = Bytes.size();
  const std::size_t total = static_cast<std::size_t>(Size);
  // Bytes already at or past Size are left uncut, so a caller must check for an oversized image
  // itself.
  if (start >= total) return;
  Bytes.resize(total);
  std::size_t filled = std::min(unit.size(), total - start);
  std::memcpy(Bytes.data() + start, unit.data(), filled);
  while (start + filled < total) {
    // The filled part doubles until the rest is shorter: with a 6-byte unit and 20 bytes to fill,
    // it grows 6, 12, 20. Since n never exceeds filled, source and target do not overlap, as
    // memcpy requires.
    const std::size_t n = std::min(filled, total - start - filled);
    std::memcpy(Bytes.data() + start + filled, Bytes.data() + start, n);
    filled += n;
  }
}

}  // namespace

TStandinKind StandinKindOf(std::string_view Name) {
  // Exact names go before extensions; otherwise "About.exe" would match ".exe" and become a
  // LoggingProgram.
  if (!StandinWindowClass(Name).empty()) return TStandinKind::WindowProgram;
  if (foundation::SameTextAscii(Name, app::kVovWzdProcessName)) return TStandinKind::ResidentProgram;
  if (EndsWithNoCase(Name, ".exe")) return TStandinKind::LoggingProgram;
  if (EndsWithNoCase(Name, ".dll")) return TStandinKind::RegisteringLibrary;
  return TStandinKind::Content;
}

std::string_view StandinWindowClass(std::string_view Name) {
  for (const TWindowProgram& program : kWindowPrograms)
    if (foundation::SameTextAscii(program.Name, Name)) return program.Class;
  return {};
}

std::uint32_t ImageEnd(std::span<const char> Image) {
  // The minimum of 0x40 bytes covers the four-byte offset of the PE header at 0x3C.
  if (Image.size() < 0x40 || Image[0] != 'M' || Image[1] != 'Z') throw PackageError("not a Windows image");
  const std::uint32_t pe = Read32(Image, 0x3C);
  if (Read32(Image, pe) != 0x00004550) throw PackageError("not a Windows image");
  const std::uint32_t sections = Read16(Image, pe + 6);
  // The section table follows the 4-byte signature, the 20-byte file header and the optional
  // header, whose length is stored at pe + 20.
  const std::size_t table = pe + 24 + Read16(Image, pe + 20);
  std::uint32_t end = 0;
  for (std::uint32_t i = 0; i < sections; ++i) {
    const std::uint32_t size = Read32(Image, table + i * 40 + 16);
    // Takes the largest end, as sections need not be in file order: data at 0x400 of size 0x200
    // ends at 0x600. Sections without file data are skipped because their offset says nothing
    // about the file's length.
    if (size) end = std::max(end, Read32(Image, table + i * 40 + 20) + size);
  }
  return end;
}

std::string ContentTag(std::string_view Name, std::int32_t Size) {
  // Strictly greater, so at least one byte of padding follows a full name.
  if (static_cast<std::size_t>(Size) > Name.size()) return std::string(Name);
  // Without a dot, rfind gives npos and the whole name is the stem.
  const std::string_view stem = Name.substr(0, Name.rfind('.'));
  if (static_cast<std::size_t>(Size) > stem.size())
    throw PackageError(std::string(Name) + ": too small for a tag");
  return std::string(stem.substr(stem.size() - static_cast<std::size_t>(Size)));
}

std::vector<char> MakeStandin(const app::TSuiteFile& File, const TStandinImages& Images) {
  const TStandinKind kind = StandinKindOf(File.Name);
  if (kind == TStandinKind::Content) {
    const std::string tag = ContentTag(File.Name, File.Size);
    std::vector<char> bytes(tag.begin(), tag.end());
    PadWithName(bytes, File.Name, File.Size);
    return bytes;
  }
  // The three program kinds share one image; the kind line in the tag makes them behave
  // differently.
  const std::vector<char>& image = kind == TStandinKind::RegisteringLibrary ? Images.Library : Images.Program;
  // The stand-in finds its tag at the end of its image, so the image must end there.
  if (ImageEnd(image) != image.size()) throw PackageError("a stand-in image has data after its sections");
  std::vector<char> bytes(image);
  const std::string tag = ImageTag(File, kind);
  bytes.insert(bytes.end(), tag.begin(), tag.end());
  // Checked before padding, which only lengthens. An exact fit is allowed and gets no padding.
  if (bytes.size() > static_cast<std::size_t>(File.Size))
    throw PackageError(std::string(File.Name) + ": the stand-in image and its tag take " +
                       std::to_string(bytes.size()) + " bytes, more than its " + std::to_string(File.Size));
  PadWithName(bytes, File.Name, File.Size);
  return bytes;
}

void WriteStandinSuite(const std::filesystem::path& Folder, const TStandinImages& Images) {
  std::filesystem::create_directories(Folder);
  std::set<std::string> contentTags;
  for (const app::TSuiteFile& file : app::SuitePackageFiles()) {
    // Only content files need distinct tags, since ImageTag writes the full name into the others.
    // The test runs file by file, so a clash leaves the files written before it in Folder.
    if (StandinKindOf(file.Name) == TStandinKind::Content &&
        !contentTags.insert(ContentTag(file.Name, file.Size)).second)
      throw PackageError(std::string(file.Name) + ": its tag is another file's");
    const std::vector<char> bytes = MakeStandin(file, Images);
    std::ofstream out(Folder / std::string(file.Name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out buffered write errors, such as a full disk, which the destructor
    // would swallow. A failed open is caught here too.
    if (!out.flush()) throw PackageError("cannot write " + (Folder / std::string(file.Name)).string());
  }
}

void WriteSuitePackage(const std::filesystem::path& Folder, const std::filesystem::path& Out) {
  std::vector<TPackageEntry> table;
  for (const app::TSuiteFile& file : app::SuitePackageFiles())
    table.push_back({std::string(file.Name), file.Size});
  // Stored uncompressed, so the sizes in the table are compared with the files' own sizes.
  WritePackage(Folder, table, Out, false);
}

}  // namespace tools
