// The whole state of a Wine prefix as one sorted table of entries, and the differences between
// two states. No Windows calls: the capture from inside a prefix is in PrefixCapture.h.
//
// Entries, each with its text:
//   "reg HKLM\<key>"            ""                 a registry key (HKLM, HKU: every user and .Default)
//   "reg HKLM\<key> : <name>"   the value          in the registry's own text form ("x", dword:...,
//   hex(7):...) "dir C:\<path>"             ""                 a folder of drive C "file C:\<path>" "<size>
//   <hash>"    a file with its size and a hash of its contents "link C:\<path>"            "" a junction or
//   symbolic link (never entered)
// Both registry views are in the table: the 32-bit view is the key Wow6432Node of the hive.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace prefixstate {

using TState = std::map<std::string, std::string>;

// An entry that may differ between two captures for a reason outside the program under test
// (or that a test expects to differ): a pattern over the entry ("*" any run, "?" one character,
// ASCII letters in any case) and why it is there.
struct TAllowedEntry {
  std::string Pattern;
  std::string Reason;
};
using TAllowList = std::vector<TAllowedEntry>;

// Entries that change in every prefix whatever runs in it. Each is explained where it is listed.
const TAllowList& VolatileEntries();

// True when Entry matches one of the patterns of List.
bool Allowed(std::string_view Entry, const TAllowList& List);

// The differences from Before to After as a table of their own: entry -> "<before> => <after>",
// where a missing side reads "(none)"; entries matching Allowed are left out.
TState Changes(const TState& Before, const TState& After, const TAllowList& Allow);

// One line per change, for a test's failure message; "(no change)" when there is none.
std::string Describe(const TState& Changes);

// The entries of State whose name matches Pattern (same rules as TAllowedEntry).
std::vector<std::string> Matching(const TState& State, std::string_view Pattern);

// A state as text, one "entry<TAB>text" line each, and back. Entries and texts never hold a tab
// or a line break (the registry's text form escapes both).
std::string ToText(const TState& State);
TState FromText(std::string_view Text);

// Adds every key and value of a registry save in Wine's text form ("WINE REGISTRY Version 2",
// as a save of a key or Wine's own .reg files hold it) below RootName ("HKLM"). The keys' time
// stamps are left out: a key rewritten with the same content is the same. False when Text is
// not such a save.
bool AddRegistrySave(std::string_view Text, std::string_view RootName, TState& State);

// A 64-bit hash of a byte run, fed in pieces of any size: the same bytes give the same hash
// however they are split. Four 32-bit lanes over 16-byte stripes with the round of xxHash32, so
// the gigabyte of a prefix's system files hashes in well under a second. For telling contents
// apart, not for security.
class TContentHash {
 public:
  TContentHash();
  void Add(const void* Data, std::size_t Size);
  std::uint64_t Value() const;

 private:
  void Stripe(const unsigned char* Bytes);
  std::uint32_t lanes_[4];
  unsigned char pending_[16] = {};
  std::size_t pendingSize_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace prefixstate
