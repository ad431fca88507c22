/*
 * Parses the skin text strictly, in a single pass over its lines. Lines first checks the bounds
 * and cuts the bytes into views; ParseSkinArchive then tracks the current section and the keys
 * seen in each, and hands every value to Value, which fills the part. Any failure returns nothing,
 * so a half-filled archive never reaches the caller. The views point into the caller's bytes,
 * while the result holds its own copies.
 */
#include "app/SkinArchive.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace app {

namespace {

// In the order of TSkinPartKind: the index found here is used directly as the index into Parts.
constexpr std::array<std::string_view, kSkinPartCount> kSectionNames = {
    "[Window]", "[Button]", "[GroupBox]", "[RadioButton]", "[ProgressBar]", "[Panel]"};
// A key's position is both its case in Value and its bit in the seen mask, so the three must
// change together.
constexpr std::array<std::string_view, 5> kKeyNames = {"Face", "Text", "Frame", "Light", "Font"};
constexpr unsigned kAllKeys = (1u << kKeyNames.size()) - 1;

bool Int(std::string_view text, int& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed, so "12px" fails, as does a number too large for int.
  return ec == std::errc() && ptr == end;
}

// RRGGBB as the system's $00BBGGRR.
bool Color(std::string_view text, TSkinColor& color) {
  if (text.size() != 6) return false;
  std::uint32_t rgb = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
  }
  // Swaps the outer bytes: F6F7F8 becomes 0x00F8F7F6.
  color = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  return true;
}

bool Font(std::string_view text, TSkinFont& font) {
  // Without a comma, first + 1 wraps to 0 and the second search fails as well. A third comma ends
  // up in the weight, where Int refuses it.
  const std::size_t first = text.find(','), second = text.find(',', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return false;
  const std::string_view name = text.substr(0, first);
  if (name.empty() || name.size() > 31 || name.front() == ' ' || name.back() == ' ') return false;
  int height = 0, weight = 0;
  if (!Int(text.substr(first + 1, second - first - 1), height) || !Int(text.substr(second + 1), weight)) return false;
  if (height == 0 || height < -72 || height > 72 || weight < 1 || weight > 1000) return false;
  font = {std::string(name), height, weight};
  return true;
}

bool Value(std::size_t key, std::string_view text, TSkinPart& part) {
  switch (key) {
    case 0: return Color(text, part.Face);
    case 1: return Color(text, part.Text);
    case 2: return Color(text, part.Frame);
    case 3: return Color(text, part.Light);
    default: return Font(text, part.Font);
  }
}

// The lines of the archive, or nothing when a byte, a line or the count is out of bounds.
std::optional<std::vector<std::string_view>> Lines(std::span<const std::byte> bytes) {
  if (bytes.size() > kMaxSkinArchiveSize) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The length is taken without the CR. The count is tested before adding, so 128 lines pass and
    // one more fails.
    if (line.size() > kMaxSkinLineLength || lines.size() == kMaxSkinLines) return std::nullopt;
    // Tabs fail too, and bytes from 0x80 up are refused whether char is signed or not.
    for (char c : line)
      if (c < 0x20 || c > 0x7E) return std::nullopt;
    lines.push_back(line);
    begin = end + 1;
  }
  return lines;
}

}  // namespace

std::optional<TSkinArchive> ParseSkinArchive(std::span<const std::byte> Bytes) {
  const auto lines = Lines(Bytes);
  if (!lines || lines->empty() || lines->front() != "QSKIN 1") return std::nullopt;
  TSkinArchive archive;
  std::array<unsigned, kSkinPartCount> seen{};  // keys found per section
  std::array<bool, kSkinPartCount> opened{};
  int section = -1;
  bool ended = false;
  for (std::size_t i = 1; i < lines->size(); ++i) {
    const std::string_view line = (*lines)[i];
    // Skipped before the END test, so "#" lines may follow END just as empty ones may.
    if (line.empty() || line.front() == '#') continue;
    if (ended) return std::nullopt;  // only empty lines after END
    if (line == "END") {
      ended = true;
      continue;
    }
    if (line.front() == '[') {
      section = -1;
      for (std::size_t s = 0; s < kSectionNames.size(); ++s)
        if (line == kSectionNames[s]) section = static_cast<int>(s);
      if (section < 0 || opened[static_cast<std::size_t>(section)]) return std::nullopt;
      opened[static_cast<std::size_t>(section)] = true;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (section < 0 || equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, equals);
    std::size_t key = kKeyNames.size();
    for (std::size_t k = 0; k < kKeyNames.size(); ++k)
      if (name == kKeyNames[k]) key = k;
    const auto s = static_cast<std::size_t>(section);
    // Frame, for example, is key 2 and bit 4; finding the bit already set means a repeated key.
    if (key == kKeyNames.size() || (seen[s] & (1u << key))) return std::nullopt;
    if (!Value(key, line.substr(equals + 1), archive.Parts[s])) return std::nullopt;
    seen[s] |= 1u << key;
  }
  if (!ended) return std::nullopt;
  // A section that never appeared still has mask 0, so this catches missing sections as well as
  // missing keys.
  for (unsigned keys : seen)
    if (keys != kAllKeys) return std::nullopt;
  return archive;
}

}  // namespace app
