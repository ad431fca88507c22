#include "foundation/RegLib.h"

#include <algorithm>
#include <vector>

namespace foundation {

namespace {

constexpr std::size_t kMultiSzBuffer = 1025;  // working buffer of a multi-string update
constexpr std::size_t kMultiSzLimit = 1024;   // largest value size plus item length accepted

// The non-empty strings of REG_MULTI_SZ data. Every one up to the data's end is kept, not
// only those before the first empty string: the values edited here (such as the log-on
// notification lists) lose entries otherwise when a writer left an empty string inside.
std::vector<std::string> SplitMultiSz(std::string_view data) {
  // The data "a", zero, zero, "b", zero, zero gives "a" and "b": where end equals begin the string
  // is empty and is skipped, and the scan goes on one byte later.
  std::vector<std::string> strings;
  std::size_t begin = 0;
  while (begin < data.size()) {
    std::size_t end = data.find('\0', begin);
    // Data without a final zero still yields its last string; begin then becomes size + 1, which
    // ends the loop.
    if (end == std::string_view::npos) end = data.size();
    if (end > begin) strings.emplace_back(data.substr(begin, end - begin));
    begin = end + 1;
  }
  return strings;
}

// The value as TRegistry reads it, in one query (its failure is the missing value).
std::optional<int> ReadInteger(const std::unique_ptr<TRegistry>& Key, std::string_view Name) {
  if (!Key) return std::nullopt;
  try {
    return Key->ReadInteger(Name);
  } catch (const ERegistryException&) {
    return std::nullopt;
  }
}

// Writes each string with its zero and then one more zero that closes the list: "a" and "b" become
// five bytes.
std::string JoinMultiSz(const std::vector<std::string>& strings) {
  std::string data;
  for (const std::string& s : strings) {
    data += s;
    data += '\0';
  }
  data += '\0';
  return data;
}

std::string ReadMultiSz(const TRegistry& key, std::string_view name, int size) {
  std::vector<std::byte> buffer(kMultiSzBuffer);
  // A missing or empty value must return here, because ReadBinaryData raises when the value does
  // not exist.
  if (size <= 0) return {};
  const int read = key.ReadBinaryData(name, buffer);  // raises on a string or integer value
  return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(read));
}

}  // namespace

std::unique_ptr<TRegistry> OpenRegKey(HKEY Root, std::string_view Path, bool CanCreate,
                                      bool ReadOnly) {
  auto key = std::make_unique<TRegistry>(ReadOnly ? KEY_READ : KEY_ALL_ACCESS);
  key->SetRootKey(Root);
  if (!key->OpenKey(Path, CanCreate)) return nullptr;
  return key;
}

std::string ReadRegStringEx(HKEY Root, std::string_view Path, std::string_view Name,
                            std::string_view Default, bool CanCreate, bool ReadOnly) {
  auto key = OpenRegKey(Root, Path, CanCreate, ReadOnly);
  // A missing key or value is settled here; the catch below covers a value of another type or a
  // failed read.
  if (!key || !key->ValueExists(Name)) return std::string(Default);
  try {
    return key->ReadString(Name);
  } catch (const ERegistryException&) {
    return std::string(Default);
  }
}

std::string ReadRegString(HKEY Root, std::string_view Path, std::string_view Name,
                          std::string_view Default) {
  return ReadRegStringEx(Root, Path, Name, Default, false, true);
}

int ReadRegInteger(HKEY Root, std::string_view Path, std::string_view Name, int Default,
                   bool CanCreate, bool ReadOnly) {
  return ReadInteger(OpenRegKey(Root, Path, CanCreate, ReadOnly), Name).value_or(Default);
}

std::optional<int> FindRegInteger(HKEY Root, std::string_view Path, std::string_view Name) {
  return ReadInteger(OpenRegKey(Root, Path, false, true), Name);
}

bool WriteRegString(HKEY Root, std::string_view Path, std::string_view Name,
                    std::string_view Value) {
  // The key is opened with creation allowed, so it stays behind even when the write then fails.
  auto key = OpenRegKey(Root, Path, true, false);
  if (!key) return false;
  try {
    key->WriteString(Name, Value);
    return true;
  } catch (const ERegistryException&) {
    return false;
  }
}

bool WriteRegInteger(HKEY Root, std::string_view Path, std::string_view Name, int Value) {
  auto key = OpenRegKey(Root, Path, true, false);
  if (!key) return false;
  try {
    key->WriteInteger(Name, Value);
    return true;
  } catch (const ERegistryException&) {
    return false;
  }
}

bool UpdateRegMultiSz(HKEY Root, std::string_view Path, std::string_view Name,
                      std::string_view Item, bool Remove) {
  auto key = OpenRegKey(Root, Path, true, false);
  if (!key) return false;
  // GetDataSize gives -1 for a missing value; taken as 0 it starts an empty list, and the cast
  // below cannot wrap to a huge number.
  const int size = std::max(key->GetDataSize(Name), 0);
  // This keeps the old data within the read buffer. With 1,000 bytes stored and properly ended, an
  // Item of 24 passes and the result is 1,000 + 24 + 1 = 1,025 bytes, just the buffer size.
  if (static_cast<std::size_t>(size) + Item.size() > kMultiSzLimit) return false;
  std::vector<std::string> strings = SplitMultiSz(ReadMultiSz(*key, Name, size));
  const auto last = std::find(strings.rbegin(), strings.rend(), Item);
  if (Remove) {
    if (last == strings.rend()) return true;  // nothing to remove: the value stays as it is
    // A reverse iterator's base() lies one past its element, so it is advanced first. In "a", "b",
    // "a" the last "a" gives index 2, while last.base() would be the end, which must not be
    // erased.
    strings.erase(std::next(last).base());
    if (strings.empty()) {
      key->DeleteValue(Name);
      return true;
    }
  } else {
    // An empty string would end the list for every reader that stops at the first one.
    if (Item.empty() || last != strings.rend()) return false;
    strings.emplace_back(Item);
  }
  const std::string data = JoinMultiSz(strings);
  // Needed besides the first check, which leaves out the zeros: an Item of 1,024 bytes for a
  // missing value passes there but joins to 1,026 bytes.
  if (data.size() > kMultiSzBuffer) return false;
  // Only the write is guarded; an exception from ReadMultiSz above reaches the caller.
  try {
    key->WriteData(Name, REG_MULTI_SZ, std::as_bytes(std::span(data.data(), data.size())));
  } catch (const ERegistryException&) {
    return false;
  }
  return true;
}

bool AddRegMultiSzItem(HKEY Root, std::string_view Path, std::string_view Name,
                       std::string_view Item) {
  return UpdateRegMultiSz(Root, Path, Name, Item, false);
}

bool RemoveRegMultiSzItem(HKEY Root, std::string_view Path, std::string_view Name,
                          std::string_view Item) {
  return UpdateRegMultiSz(Root, Path, Name, Item, true);
}

bool DeleteRegValue(HKEY Root, std::string_view Path, std::string_view Name) {
  // Opened without creation, so deleting from a missing key does not make the key.
  auto key = OpenRegKey(Root, Path, false, false);
  return key && key->DeleteValue(Name);
}

bool RegKeyExists(HKEY Root, std::string_view Path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(Root, std::string(Path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool RegKeyIsEmpty(HKEY Root, std::string_view Path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(Root, std::string(Path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // Both counts start at 1 so that a failed query cannot look like an empty key.
  DWORD subkeys = 1, values = 1;
  const bool read = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                     nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return read && subkeys == 0 && values == 0;
}

bool DeleteRegKey(HKEY Root, std::string_view Path) {
  TRegistry registry(KEY_ALL_ACCESS);
  registry.SetRootKey(Root);
  return registry.DeleteKey(Path);  // refuses the root itself (empty path)
}

}  // namespace foundation
