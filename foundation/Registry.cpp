/*
 * Keeps one open registry key below a chosen root and reads, writes and deletes values through it.
 * OpenKey must succeed before value calls can work: without a current key the queries report
 * absence, the reads and writes raise, and DeleteValue returns false. Typed reads check the stored
 * type before handing data out, and the typed writes all end in WriteData. DeleteKey is apart from
 * this, as it takes its path from the root and ignores the current key.
 */
#include "foundation/Registry.h"

#include <algorithm>
#include <vector>

namespace foundation {

namespace {

std::string Str(std::string_view s) { return std::string(s); }

// Wine refuses a key path with a leading "\"; the path is always taken from the root anyway.
std::string FromRoot(std::string_view key) {
  // Only one separator is dropped: "\A\B" becomes "A\B", while "\\" still leaves "\", which
  // DeleteKey has to check for.
  if (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  return Str(key);
}

[[noreturn]] void InvalidType(std::string_view name) {
  throw ERegistryException("Invalid data type for '" + Str(name) + "'");
}

// Closes a key handle at the end of a scope.
class KeyHolder {
 public:
  // Takes over an open handle, which the caller must not close again; copying is disabled because
  // two holders would close it twice.
  explicit KeyHolder(HKEY key) : key_(key) {}
  ~KeyHolder() { RegCloseKey(key_); }
  KeyHolder(const KeyHolder&) = delete;
  KeyHolder& operator=(const KeyHolder&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_;
};

std::vector<std::string> SubkeyNames(HKEY key) {
  std::vector<std::string> names;
  char name[256];  // key names have at most 255 characters
  for (DWORD index = 0;; ++index) {
    // Reset on each pass, because the call overwrites it with the length of the name just read,
    // and a longer name would then not fit.
    DWORD length = sizeof(name);
    LONG rc = RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // Any error ends the list, not just the one for no more items, so the result can be partial.
    if (rc != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

// Deletes Name below Parent: its subkeys depth first (the names are listed before any is
// deleted, so a subkey that cannot be deleted cannot make the walk repeat), then the key.
bool DeleteTree(HKEY parent, const std::string& name) {
  HKEY raw = nullptr;
  if (RegOpenKeyExA(parent, name.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
  {
    KeyHolder key(raw);
    // Results of the nested calls are not needed: a subkey that stays makes the final
    // RegDeleteKeyA fail, since it refuses a key that has subkeys, and so the failure reaches the
    // top. The inner scope closes this key's handle before that call.
    for (const std::string& sub : SubkeyNames(key.get())) DeleteTree(key.get(), sub);
  }
  return RegDeleteKeyA(parent, name.c_str()) == ERROR_SUCCESS;
}

}  // namespace

TRegistry::TRegistry(REGSAM Access) : access_(Access) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY Root) {
  // The current key was opened below the old root, so it must not outlive the change.
  CloseKey();
  root_ = Root;
}

bool TRegistry::OpenKey(std::string_view Key, bool CanCreate) {
  const std::string path = FromRoot(Key);
  HKEY key = nullptr;
  LONG rc;
  if (CanCreate) {
    rc = RegCreateKeyExA(root_, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_,
                         nullptr, &key, nullptr);
  } else {
    rc = RegOpenKeyExA(root_, path.c_str(), 0, access_, &key);
  }
  if (rc != ERROR_SUCCESS) return false;
  // The old key is closed only after the new one has opened, so a failed OpenKey leaves the
  // previous current key in use.
  CloseKey();
  current_ = key;
  return true;
}

void TRegistry::CloseKey() {
  if (current_) RegCloseKey(current_);
  current_ = nullptr;
}

bool TRegistry::GetDataInfo(std::string_view Name, TRegDataInfo& Info) const {
  if (!current_) return false;
  DWORD type = REG_NONE;
  DWORD size = 0;
  // With no data buffer the call reports just type and size; Info is left untouched on failure.
  if (RegQueryValueExA(current_, Str(Name).c_str(), nullptr, &type, nullptr, &size) !=
      ERROR_SUCCESS)
    return false;
  Info.Type = type;
  Info.DataSize = size;
  return true;
}

bool TRegistry::ValueExists(std::string_view Name) const {
  TRegDataInfo info;
  return GetDataInfo(Name, info);
}

int TRegistry::GetDataSize(std::string_view Name) const {
  TRegDataInfo info;
  // An existing value without data gives 0, which keeps it distinct from the -1 of a missing one.
  return GetDataInfo(Name, info) ? static_cast<int>(info.DataSize) : -1;
}

std::string TRegistry::ReadString(std::string_view Name) const {
  TRegDataInfo info;
  // A missing value or a closed key raises the same "Invalid data type" error as a wrong type, so
  // callers who care test ValueExists first.
  if (!GetDataInfo(Name, info) || (info.Type != REG_SZ && info.Type != REG_EXPAND_SZ))
    InvalidType(Name);
  std::string data(info.DataSize, '\0');
  DWORD size = info.DataSize;
  DWORD type = REG_NONE;
  if (size > 0 && RegQueryValueExA(current_, Str(Name).c_str(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    throw ERegistryException("Failed to get data for '" + Str(Name) + "'");
  // The type is checked again because another process may change the value between the two
  // queries; one that has grown meanwhile fails the second query and raises.
  if (type != REG_SZ && type != REG_EXPAND_SZ && size > 0) InvalidType(Name);
  data.resize(std::min<std::size_t>(size, data.size()));
  // Stored text need not end in a zero: the four bytes of "abc" and its zero give "abc", and
  // without a zero the whole data is returned.
  return data.substr(0, data.find('\0'));
}

int TRegistry::ReadInteger(std::string_view Name) const {
  DWORD value = 0;
  DWORD size = sizeof(value);
  DWORD type = REG_NONE;
  // Longer data makes the query itself fail, and shorter data is caught by the size test. The bits
  // are kept as they are, so 0xFFFFFFFF comes back as -1.
  if (!current_ ||
      RegQueryValueExA(current_, Str(Name).c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(value))
    InvalidType(Name);
  return static_cast<int>(value);
}

int TRegistry::ReadBinaryData(std::string_view Name, std::span<std::byte> Buffer) const {
  TRegDataInfo info;
  if (!GetDataInfo(Name, info) || info.Type == REG_SZ || info.Type == REG_EXPAND_SZ ||
      info.Type == REG_DWORD || info.DataSize > Buffer.size())
    InvalidType(Name);
  // Passes the buffer's full capacity in; the call replaces it with the number of bytes read,
  // which is the result.
  DWORD size = static_cast<DWORD>(Buffer.size());
  if (RegQueryValueExA(current_, Str(Name).c_str(), nullptr, nullptr,
                       reinterpret_cast<BYTE*>(Buffer.data()), &size) != ERROR_SUCCESS)
    throw ERegistryException("Failed to get data for '" + Str(Name) + "'");
  return static_cast<int>(size);
}

void TRegistry::WriteData(std::string_view Name, DWORD Type, std::span<const std::byte> Data) {
  if (!current_ ||
      RegSetValueExA(current_, Str(Name).c_str(), 0, Type,
                     reinterpret_cast<const BYTE*>(Data.data()),
                     static_cast<DWORD>(Data.size())) != ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for '" + Str(Name) + "'");
}

void TRegistry::WriteString(std::string_view Name, std::string_view Value) {
  const std::string text = Str(Value);  // the stored value carries its terminating zero
  // The added 1 covers the terminating zero, so "abc" is stored as four bytes.
  WriteData(Name, REG_SZ, std::as_bytes(std::span(text.c_str(), text.size() + 1)));
}

void TRegistry::WriteInteger(std::string_view Name, int Value) {
  const DWORD value = static_cast<DWORD>(Value);
  WriteData(Name, REG_DWORD, std::as_bytes(std::span(&value, 1)));
}

bool TRegistry::DeleteValue(std::string_view Name) {
  return current_ && RegDeleteValueA(current_, Str(Name).c_str()) == ERROR_SUCCESS;
}

std::vector<std::string> TRegistry::GetKeyNames() const {
  return current_ ? SubkeyNames(current_) : std::vector<std::string>();
}

bool TRegistry::DeleteKey(std::string_view Key) {
  // A path of nothing but separators names the root itself, which is never deleted.
  const std::string path = FromRoot(Key);
  // Covers the empty path too, as nothing is found in it. Opening an empty name would yield the
  // root, and DeleteTree would then delete the subkeys there.
  if (path.find_first_not_of('\\') == std::string::npos) return false;
  return DeleteTree(root_, path);
}

}  // namespace foundation
