#include "tests/support/PrefixState.h"

#include <cstring>

#include "foundation/PatternList.h"

namespace prefixstate {

const TAllowList& VolatileEntries() {
  static const TAllowList list = {
      // Wine's graphics driver describes the display adapter anew when the first window of a
      // prefix's session opens: the time and the day of that description (the day changes when
      // a run starts on another day than the prefix was made on), and (depending on which
      // process opens the first window) a link from the adapter's class key to its video key.
      {"reg HKLM\\System\\CurrentControlSet\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\0000 : "
       "\"DriverDateData\"",
       "the display adapter's description time"},
      {"reg HKLM\\System\\CurrentControlSet\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\0000 : "
       "\"DriverDate\"",
       "the display adapter's description day"},
      {"reg HKLM\\System\\CurrentControlSet\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\0000 : "
       "\"SymbolicLinkValue\"",
       "the display adapter's link to its video key"},
  };
  return list;
}

bool Allowed(std::string_view Entry, const TAllowList& List) {
  for (const TAllowedEntry& allowed : List)
    if (foundation::MatchPatternNoCase(Entry, allowed.Pattern)) return true;
  return false;
}

TState Changes(const TState& Before, const TState& After, const TAllowList& Allow) {
  static const std::string kNone = "(none)";
  TState changes;
  auto note = [&](const std::string& entry, const std::string* before, const std::string* after) {
    if (Allowed(entry, Allow)) return;
    changes[entry] = (before ? *before : kNone) + " => " + (after ? *after : kNone);
  };
  auto b = Before.begin();
  auto a = After.begin();
  while (b != Before.end() || a != After.end()) {
    if (a == After.end() || (b != Before.end() && b->first < a->first)) {
      note(b->first, &b->second, nullptr);
      ++b;
    } else if (b == Before.end() || a->first < b->first) {
      note(a->first, nullptr, &a->second);
      ++a;
    } else {
      if (a->second != b->second) note(a->first, &b->second, &a->second);
      ++a;
      ++b;
    }
  }
  return changes;
}

std::string Describe(const TState& Changes) {
  if (Changes.empty()) return "(no change)\n";
  std::string text;
  for (const auto& [entry, change] : Changes) text += "  " + entry + ": " + change + "\n";
  return text;
}

std::vector<std::string> Matching(const TState& State, std::string_view Pattern) {
  std::vector<std::string> found;
  for (const auto& entry : State)
    if (foundation::MatchPatternNoCase(entry.first, Pattern)) found.push_back(entry.first);
  return found;
}

std::string ToText(const TState& State) {
  std::string text;
  for (const auto& [entry, value] : State) text += entry + "\t" + value + "\n";
  return text;
}

TState FromText(std::string_view Text) {
  TState state;
  while (!Text.empty()) {
    std::size_t end = Text.find('\n');
    std::string_view line = Text.substr(0, end);
    Text = end == std::string_view::npos ? std::string_view() : Text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    state[std::string(line.substr(0, tab))] = std::string(line.substr(tab + 1));
  }
  return state;
}

namespace {

// A key name of a save: the save writes each "\" inside the path as "\\".
std::string KeyPath(std::string_view Escaped) {
  std::string path;
  for (std::size_t i = 0; i < Escaped.size(); ++i) {
    path += Escaped[i];
    if (Escaped[i] == '\\' && i + 1 < Escaped.size() && Escaped[i + 1] == '\\') ++i;
  }
  return path;
}

// The end of a quoted name that starts at Text[0] == '"' (the index of its closing quote).
std::size_t ClosingQuote(std::string_view Text) {
  for (std::size_t i = 1; i < Text.size(); ++i) {
    if (Text[i] == '\\') {
      ++i;
      continue;
    }
    if (Text[i] == '"') return i;
  }
  return std::string_view::npos;
}

}  // namespace

bool AddRegistrySave(std::string_view Text, std::string_view RootName, TState& State) {
  constexpr std::string_view kHeader = "WINE REGISTRY Version 2";
  if (Text.substr(0, kHeader.size()) != kHeader) return false;
  std::string key;
  std::string pending;  // a value line continued on the next line with a final "\"
  auto value = [&](std::string line) {
    std::string name, data;
    if (line.rfind("@=", 0) == 0) {
      name = "@";
      data = line.substr(2);
    } else {
      const std::size_t close = ClosingQuote(line);
      if (close == std::string::npos || close + 1 >= line.size() || line[close + 1] != '=') return;
      name = line.substr(0, close + 1);
      data = line.substr(close + 2);
    }
    State[key + " : " + name] = data;
  };
  while (!Text.empty()) {
    std::size_t end = Text.find('\n');
    std::string_view line = Text.substr(0, end);
    Text = end == std::string_view::npos ? std::string_view() : Text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!pending.empty()) {
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      pending += line;
      if (!pending.empty() && pending.back() == '\\') {
        pending.pop_back();
        continue;
      }
      value(std::move(pending));
      pending.clear();
      continue;
    }
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // "[path] stamp": the stamp after the closing bracket is the key's last write.
      const std::size_t close = line.rfind(']');
      if (close == std::string_view::npos) continue;
      const std::string path = KeyPath(line.substr(1, close - 1));
      key = "reg " + std::string(RootName) + "\\" + path;
      State.try_emplace(key);
      // A key that holds only subkeys has no section of its own: it is there through them.
      for (std::size_t cut = path.find('\\'); cut != std::string::npos; cut = path.find('\\', cut + 1))
        State.try_emplace("reg " + std::string(RootName) + "\\" + path.substr(0, cut));
      continue;
    }
    if (line.front() == '#') {
      // "#time=" is the key's time stamp again; "#arch=" describes the file. Others ("#link",
      // "#class=") are part of the key.
      if (key.empty() || line.rfind("#time=", 0) == 0 || line.rfind("#arch=", 0) == 0) continue;
      std::string& attributes = State[key];
      if (!attributes.empty()) attributes += ' ';
      attributes.append(line);
      continue;
    }
    if (key.empty()) continue;
    if (line.back() == '\\') {
      pending.assign(line.substr(0, line.size() - 1));
      continue;
    }
    value(std::string(line));
  }
  if (!pending.empty()) value(std::move(pending));
  return true;
}

// ---- Content hash ----

namespace {

constexpr std::uint32_t kPrime1 = 2654435761u;
constexpr std::uint32_t kPrime2 = 2246822519u;
constexpr std::uint32_t kPrime3 = 3266489917u;

std::uint32_t Rotl(std::uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

std::uint32_t Word(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t Avalanche(std::uint32_t h) {
  h ^= h >> 15;
  h *= kPrime2;
  h ^= h >> 13;
  h *= kPrime3;
  h ^= h >> 16;
  return h;
}

}  // namespace

TContentHash::TContentHash() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0u - kPrime1} {}

void TContentHash::Stripe(const unsigned char* Bytes) {
  for (int i = 0; i < 4; ++i) lanes_[i] = Rotl(lanes_[i] + Word(Bytes + 4 * i) * kPrime2, 13) * kPrime1;
}

void TContentHash::Add(const void* Data, std::size_t Size) {
  auto bytes = static_cast<const unsigned char*>(Data);
  length_ += Size;
  if (pendingSize_ > 0) {
    const std::size_t take = Size < 16 - pendingSize_ ? Size : 16 - pendingSize_;
    std::memcpy(pending_ + pendingSize_, bytes, take);
    pendingSize_ += take;
    bytes += take;
    Size -= take;
    if (pendingSize_ < 16) return;
    Stripe(pending_);
    pendingSize_ = 0;
  }
  for (; Size >= 16; bytes += 16, Size -= 16) Stripe(bytes);
  std::memcpy(pending_, bytes, Size);
  pendingSize_ = Size;
}

std::uint64_t TContentHash::Value() const {
  std::uint32_t lanes[4] = {lanes_[0], lanes_[1], lanes_[2], lanes_[3]};
  // The tail goes byte by byte into the lanes in turn, then the length into both halves.
  for (std::size_t i = 0; i < pendingSize_; ++i)
    lanes[i % 4] = Rotl(lanes[i % 4] ^ (pending_[i] * kPrime3), 11) * kPrime1;
  const auto low = static_cast<std::uint32_t>(length_);
  const auto high = static_cast<std::uint32_t>(length_ >> 32);
  const std::uint32_t a = Avalanche(Rotl(lanes[0], 1) + Rotl(lanes[1], 7) + low);
  const std::uint32_t b = Avalanche(Rotl(lanes[2], 12) + Rotl(lanes[3], 18) + high + a);
  return static_cast<std::uint64_t>(a) << 32 | b;
}

}  // namespace prefixstate
