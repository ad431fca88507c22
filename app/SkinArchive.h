// The skin archive: the suite's look (colours and fonts of windows, buttons, group boxes, radio
// buttons, progress bars and panels) as a small text of our own, embedded in the program and read
// by a bounded parser. No Windows calls: built natively too.
//
// Format, ASCII, lines ending in LF or CR LF:
//   QSKIN 1                         first line: the format and its version
//   [Window]                        a section per part, each exactly once, in any order:
//   Face=F6F7F8                       Window, Button, GroupBox, RadioButton, ProgressBar, Panel
//   Text=000000                     each with every key once: Face (background), Text (text),
//   Frame=7F9DB9                      Frame (border), Light (pressed face, progress bar, bevel
//   Light=FFFFFF                      light), colours as RRGGBB in hexadecimal
//   Font=Tahoma,-11,400             Font: face name (1-31 characters, no comma), height in pixels
//   ...                               (-72..72, not 0; negative: character height), weight 1-1000
//   END                             last line: nothing may follow but empty lines
// Empty lines and lines beginning with "#" are ignored. Anything else (an unknown section or key,
// a repeated or missing one, a malformed value, a byte outside printable ASCII, a line longer
// than 128 bytes, more than 128 lines, an archive over 16 KiB, a missing END) makes the whole
// archive invalid: a skin is taken complete or not at all.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace app {

// A colour as the system keeps it: $00BBGGRR.
using TSkinColor = std::uint32_t;

struct TSkinFont {
  std::string Name;
  int Height = 0;
  int Weight = 400;
  bool operator==(const TSkinFont&) const = default;
};

struct TSkinPart {
  TSkinColor Face = 0, Text = 0, Frame = 0, Light = 0;
  TSkinFont Font;
  bool operator==(const TSkinPart&) const = default;
};

enum TSkinPartKind : int { spWindow, spButton, spGroupBox, spRadioButton, spProgressBar, spPanel };
inline constexpr int kSkinPartCount = 6;

struct TSkinArchive {
  std::array<TSkinPart, kSkinPartCount> Parts;
  const TSkinPart& operator[](TSkinPartKind kind) const { return Parts[static_cast<std::size_t>(kind)]; }
  bool operator==(const TSkinArchive&) const = default;
};

inline constexpr std::size_t kMaxSkinArchiveSize = 16 * 1024;
inline constexpr std::size_t kMaxSkinLineLength = 128;
inline constexpr std::size_t kMaxSkinLines = 128;

// The skin in Bytes, or nothing when the archive is not a valid one.
std::optional<TSkinArchive> ParseSkinArchive(std::span<const std::byte> Bytes);

}  // namespace app
