#include "engine/Journal.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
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

// The value Name of an open key with its type, in one query when it fits a first guess.
LONG QueryValue(HKEY key, std::string_view Name, DWORD& type, std::string& data) {
  const std::string name(Name);
  data.assign(512, '\0');
  for (;;) {
    DWORD size = static_cast<DWORD>(data.size());
    const LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    if (rc == ERROR_MORE_DATA) {
      data.assign(size + 2, '\0');
      continue;
    }
    data.resize(rc == ERROR_SUCCESS ? size : 0);
    return rc;
  }
}

// The journal's keys, kept open once used. A run reads and writes its journal key and the key
// of created things several times for every script line, and each open and close of a key is a
// round trip to the registry; kept open, each access is one. A key deleted meanwhile (by a mode
// change that moves the journal, by the end of the journals, or by anyone else) leaves its
// handle failing with ERROR_KEY_DELETED: the handle is then dropped and the key opened afresh,
// so every access sees the registry as it is now, as an access through a new handle would.
class TOpenKeys {
 public:
  TOpenKeys() = default;
  TOpenKeys(const TOpenKeys&) = delete;
  TOpenKeys& operator=(const TOpenKeys&) = delete;
  ~TOpenKeys() { Forget(""); }

  // Runs Access on the open key Path (created when missing if Create); its result, or the
  // open's error.
  template <class Access>
  LONG With(std::string_view Path, bool Create, Access access) {
    const std::lock_guard<std::mutex> hold(lock_);
    const std::string path = Upper(Path);
    for (int attempt = 0;; ++attempt) {
      auto found = keys_.find(path);
      if (found == keys_.end()) {
        HKEY key = nullptr;
        const std::string name(Path);
        const LONG rc = Create ? RegCreateKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, 0, kAccess, nullptr,
                                                 &key, nullptr)
                               : RegOpenKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, kAccess, &key);
        // Without the right to write, a key is still read, through a handle of its own.
        if (rc == ERROR_ACCESS_DENIED && !Create) return WithReadOnly(name, access);
        if (rc != ERROR_SUCCESS) return rc;
        found = keys_.emplace(path, key).first;
      }
      const LONG rc = access(found->second);
      if (rc != ERROR_KEY_DELETED || attempt > 0) return rc;
      RegCloseKey(found->second);
      keys_.erase(found);
    }
  }

  // Closes the keys Path and below (every key for an empty Path).
  void Forget(std::string_view Path) {
    const std::lock_guard<std::mutex> hold(lock_);
    const std::string path = Upper(Path);
    for (auto it = keys_.begin(); it != keys_.end();) {
      const std::string& name = it->first;
      const bool below = path.empty() || name == path ||
                         (name.size() > path.size() && name.compare(0, path.size(), path) == 0 && name[path.size()] == '\\');
      if (below) {
        RegCloseKey(it->second);
        it = keys_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  static constexpr REGSAM kAccess = KEY_QUERY_VALUE | KEY_SET_VALUE;

  template <class Access>
  static LONG WithReadOnly(const std::string& Path, Access access) {
    Key key;
    if (!OpenKey(HKEY_LOCAL_MACHINE, Path, KEY_QUERY_VALUE, key)) return ERROR_ACCESS_DENIED;
    return access(key.get());
  }

  // Key names compare without regard to the case of A to Z, as the registry compares them.
  static std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
  }

  std::mutex lock_;
  std::map<std::string, HKEY> keys_;
};

TOpenKeys& OpenKeys() {
  static TOpenKeys keys;
  return keys;
}

}  // namespace

std::optional<std::string> Read(std::string_view KeyPath, std::string_view Name) {
  std::optional<std::string> text;
  OpenKeys().With(KeyPath, false, [&](HKEY key) {
    text.reset();
    std::string data;
    DWORD type = 0;
    const LONG rc = QueryValue(key, Name, type, data);
    // Another type counts as not recorded.
    if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
      text = data.substr(0, data.find('\0'));
    }
    return rc;
  });
  return text;
}

bool Write(std::string_view KeyPath, std::string_view Name, std::string_view Value) {
  const std::string data(Value);
  return OpenKeys().With(KeyPath, true, [&](HKEY key) {
    return RegSetValueExA(key, std::string(Name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>(data.size() + 1));
  }) == ERROR_SUCCESS;
}

bool Erase(std::string_view KeyPath, std::string_view Name) {
  return OpenKeys().With(KeyPath, false, [&](HKEY key) { return RegDeleteValueA(key, std::string(Name).c_str()); }) ==
         ERROR_SUCCESS;
}

bool KeyExists(std::string_view KeyPath) {
  return foundation::OpenRegKey(HKEY_LOCAL_MACHINE, KeyPath, false, true) != nullptr;
}

bool MoveKey(std::string_view KeyPath, std::string_view NewKey) {
  OpenKeys().Forget(KeyPath);
  OpenKeys().Forget(NewKey);
  Key from, to;
  if (!OpenKey(HKEY_LOCAL_MACHINE, std::string(KeyPath), KEY_READ, from)) return false;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, std::string(NewKey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, to.out(),
                      &disposition) != ERROR_SUCCESS)
    return false;
  if (disposition != REG_CREATED_NEW_KEY) return false;
  if (!CopyTree(from.get(), to.get())) {
    // Half a copy would be read as a second journal: drop it and keep the journal where it was.
    foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, NewKey);
    return false;
  }
  return foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, KeyPath);
}

std::vector<std::string> ReadList(std::string_view KeyPath, std::string_view Name) {
  std::vector<std::string> items;
  OpenKeys().With(KeyPath, false, [&](HKEY key) {
    items.clear();
    std::string data;
    DWORD type = 0;
    const LONG rc = QueryValue(key, Name, type, data);
    if (rc != ERROR_SUCCESS || type != REG_MULTI_SZ) return rc;
    for (std::size_t at = 0; at < data.size() && data[at] != '\0';) {
      const std::size_t end = std::min(data.find('\0', at), data.size());
      items.push_back(data.substr(at, end - at));
      at = end + 1;
    }
    return rc;
  });
  return items;
}

bool WriteList(std::string_view KeyPath, std::string_view Name, const std::vector<std::string>& Items) {
  if (Items.empty()) {
    Erase(KeyPath, Name);
    return true;
  }
  std::string data;
  for (const std::string& item : Items) data.append(item).append(1, '\0');
  data.append(1, '\0');
  return OpenKeys().With(KeyPath, true, [&](HKEY key) {
    return RegSetValueExA(key, std::string(Name).c_str(), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
  }) == ERROR_SUCCESS;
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

// Deletes KeyPath when it holds no value and no subkey.
void DeleteWhenEmpty(std::string_view KeyPath) {
  if (!HasNoEntries(KeyPath)) return;
  OpenKeys().Forget(KeyPath);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, std::string(KeyPath).c_str());
}

bool DeleteTree(std::string_view KeyPath) {
  OpenKeys().Forget(KeyPath);
  return foundation::DeleteRegKey(HKEY_LOCAL_MACHINE, KeyPath);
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

void DeleteProductJournals(std::string_view Product) { engine::DeleteProductJournals(RegistryStore(), Product); }

TJournalStore& RegistryStore() {
  class TRegistryStore final : public TJournalStore {
   public:
    std::optional<std::string> Read(std::string_view Key, std::string_view Name) override {
      return journal::Read(Key, Name);
    }
    bool Write(std::string_view Key, std::string_view Name, std::string_view Value) override {
      return journal::Write(Key, Name, Value);
    }
    bool Erase(std::string_view Key, std::string_view Name) override { return journal::Erase(Key, Name); }
    std::vector<std::string> ReadList(std::string_view Key, std::string_view Name) override {
      return journal::ReadList(Key, Name);
    }
    bool WriteList(std::string_view Key, std::string_view Name, const std::vector<std::string>& Items) override {
      return journal::WriteList(Key, Name, Items);
    }
    std::vector<std::string> ValueNames(std::string_view Key) override { return journal::ValueNames(Key); }
    std::vector<std::string> SubkeyNames(std::string_view Key) override { return journal::SubkeyNames(Key); }
    bool KeyExists(std::string_view Key) override { return journal::KeyExists(Key); }
    bool MoveKey(std::string_view Key, std::string_view NewKey) override { return journal::MoveKey(Key, NewKey); }
    bool DeleteTree(std::string_view Key) override { return journal::DeleteTree(Key); }
    void DeleteIfEmpty(std::string_view Key) override { DeleteWhenEmpty(Key); }
  };
  static TRegistryStore store;
  return store;
}

}  // namespace engine::journal
