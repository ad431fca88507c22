#include "engine/Journal.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "engine/ScriptText.h"
#include "foundation/RegLib.h"

namespace engine::journal {

namespace {

// An open registry key, closed by the destructor.
class Key {
 public:
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  HKEY get() const { return key_; }
  HKEY* out() { return &key_; }

 private:
  HKEY key_ = nullptr;
};

bool OpenKey(HKEY parent, const std::string& path, REGSAM access, Key& key) {
  return RegOpenKeyExA(parent, path.c_str(), 0, access, key.out()) == ERROR_SUCCESS;
}

// Copies every value and, depth first, every subkey of From into To.
bool CopyTree(HKEY from, HKEY to) {
  DWORD valueCount = 0, maxName = 0, maxData = 0, subkeyCount = 0, maxSubkey = 0;
  if (RegQueryInfoKeyA(from, nullptr, nullptr, nullptr, &subkeyCount, &maxSubkey, nullptr, &valueCount, &maxName,
                       &maxData, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  std::vector<char> name(maxName + 2 > maxSubkey + 2 ? maxName + 2 : maxSubkey + 2);
  std::vector<BYTE> data(maxData + 1);
  for (DWORD i = 0; i < valueCount; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataLength = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (RegEnumValueA(from, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength) != ERROR_SUCCESS)
      return false;
    if (RegSetValueExA(to, name.data(), 0, type, data.data(), dataLength) != ERROR_SUCCESS) return false;
  }
  for (DWORD i = 0; i < subkeyCount; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    if (RegEnumKeyExA(from, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      return false;
    Key child, copy;
    if (!OpenKey(from, name.data(), KEY_READ, child)) return false;
    if (RegCreateKeyExA(to, name.data(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, copy.out(), nullptr) != ERROR_SUCCESS)
      return false;
    if (!CopyTree(child.get(), copy.get())) return false;
  }
  return true;
}

bool HasNoEntries(std::string_view path) {
  Key key;
  if (!OpenKey(HKEY_LOCAL_MACHINE, std::string(path), KEY_READ, key)) return false;
  DWORD subkeys = 0, values = 0;
  if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  return subkeys == 0 && values == 0;
}

}  // namespace

std::optional<std::string> Read(std::string_view KeyPath, std::string_view Name) {
  auto key = foundation::OpenRegKey(HKEY_LOCAL_MACHINE, KeyPath, false, true);
  if (!key || !key->ValueExists(Name)) return std::nullopt;
  try {
    return key->ReadString(Name);
  } catch (const std::exception&) {
    return std::nullopt;  // a value of another type counts as not recorded
  }
}

bool Write(std::string_view KeyPath, std::string_view Name, std::string_view Value) {
  return foundation::WriteRegString(HKEY_LOCAL_MACHINE, KeyPath, Name, Value);
}

bool Erase(std::string_view KeyPath, std::string_view Name) {
  return foundation::DeleteRegValue(HKEY_LOCAL_MACHINE, KeyPath, Name);
}

bool KeyExists(std::string_view KeyPath) {
  return foundation::OpenRegKey(HKEY_LOCAL_MACHINE, KeyPath, false, true) != nullptr;
}

bool MoveKey(std::string_view KeyPath, std::string_view NewKey) {
  Key from, to;
  if (!OpenKey(HKEY_LOCAL_MACHINE, std::string(KeyPath), KEY_READ, from)) return false;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, std::string(NewKey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, to.out(),
                      &disposition) != ERROR_SUCCESS)
    return false;
  if (disposition != REG_CREATED_NEW_KEY) return false;
  if (!CopyTree(from.get(), to.get())) {
    // Half a copy would be read as a second journal: drop it and keep the original.
    foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, NewKey);
    return false;
  }
  return foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, KeyPath);
}

std::vector<std::string> ReadList(std::string_view KeyPath, std::string_view Name) {
  Key key;
  if (!OpenKey(HKEY_LOCAL_MACHINE, std::string(KeyPath), KEY_QUERY_VALUE, key)) return {};
  const std::string name(Name);
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_MULTI_SZ)
    return {};
  std::vector<char> data(size + 2, '\0');
  if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS)
    return {};
  std::vector<std::string> items;
  for (const char* item = data.data(); item < data.data() + size && *item; item += items.back().size() + 1)
    items.emplace_back(item);
  return items;
}

bool WriteList(std::string_view KeyPath, std::string_view Name, const std::vector<std::string>& Items) {
  if (Items.empty()) {
    Erase(KeyPath, Name);
    return true;
  }
  Key key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, std::string(KeyPath).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      key.out(), nullptr) != ERROR_SUCCESS)
    return false;
  std::string data;
  for (const std::string& item : Items) data.append(item).append(1, '\0');
  data.append(1, '\0');
  return RegSetValueExA(key.get(), std::string(Name).c_str(), 0, REG_MULTI_SZ,
                        reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

namespace {

// The names that an enumeration of Key gives, values or subkeys.
template <class Enumerate>
std::vector<std::string> Names(std::string_view KeyPath, Enumerate enumerate) {
  Key key;
  std::vector<std::string> names;
  if (!OpenKey(HKEY_LOCAL_MACHINE, std::string(KeyPath), KEY_READ, key)) return names;
  std::vector<char> name(16384);
  for (DWORD i = 0;; ++i) {
    DWORD length = static_cast<DWORD>(name.size());
    if (enumerate(key.get(), i, name.data(), &length) != ERROR_SUCCESS) break;
    names.emplace_back(name.data(), length);
  }
  return names;
}

std::string Child(std::string_view Parent, std::string_view Name) {
  std::string path(Parent);
  path.append(1, '\\').append(Name);
  return path;
}

// Deletes KeyPath when it holds no value and no subkey.
void DeleteWhenEmpty(std::string_view KeyPath) {
  if (HasNoEntries(KeyPath)) RegDeleteKeyA(HKEY_LOCAL_MACHINE, std::string(KeyPath).c_str());
}

}  // namespace

std::vector<std::string> ValueNames(std::string_view KeyPath) {
  return Names(KeyPath, [](HKEY key, DWORD i, char* name, DWORD* length) {
    return RegEnumValueA(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

std::vector<std::string> SubkeyNames(std::string_view KeyPath) {
  return Names(KeyPath, [](HKEY key, DWORD i, char* name, DWORD* length) {
    return RegEnumKeyExA(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

void DeleteProductJournals(std::string_view Product) {
  if (Product.empty()) return;  // never the whole root through an empty name
  const std::string product = Child(kJournalRoot, Product);
  for (const std::string& version : SubkeyNames(product)) {
    const std::string versionKey = Child(product, version);
    for (const std::string& mode : SubkeyNames(versionKey)) {
      if (mode == kCreatedKeyName)
        DeleteWhenEmpty(Child(versionKey, mode));
      else
        foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, Child(versionKey, mode));
    }
    DeleteWhenEmpty(versionKey);
  }
  DeleteWhenEmpty(product);
  DeleteWhenEmpty(kJournalRoot);
  DeleteWhenEmpty(kJournalRootParent);
}

}  // namespace engine::journal
