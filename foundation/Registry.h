// A registry key object: a root key, one open current key (closed by the destructor), and
// typed reads and writes on that key. Text is ANSI, as the A functions take it.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Exception.h"

namespace foundation {

// A value of the wrong type or a failed read or write.
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

struct TRegDataInfo {
  DWORD Type = REG_NONE;
  DWORD DataSize = 0;
};

class TRegistry {
 public:
  // Opens keys with Access (KEY_ALL_ACCESS unless the caller wants less) below HKEY_CURRENT_USER.
  explicit TRegistry(REGSAM Access = KEY_ALL_ACCESS);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootKey() const { return root_; }
  // Sets the root; closes the current key.
  void SetRootKey(HKEY Root);
  REGSAM Access() const { return access_; }
  void SetAccess(REGSAM Access) { access_ = Access; }

  // Opens Key below the root as the current key, creating it (non-volatile) when CanCreate.
  // A leading "\" is dropped: every path is taken from the root. False when it cannot be opened.
  bool OpenKey(std::string_view Key, bool CanCreate);
  void CloseKey();
  HKEY CurrentKey() const { return current_; }

  bool ValueExists(std::string_view Name) const;
  // Type and size of a value of the current key; false when it does not exist.
  bool GetDataInfo(std::string_view Name, TRegDataInfo& Info) const;
  // Size in bytes of the value; -1 when it does not exist.
  int GetDataSize(std::string_view Name) const;

  // Raise ERegistryException("Invalid data type for '<Name>'") on a value of another type.
  // ReadString takes REG_SZ and REG_EXPAND_SZ (unexpanded); ReadInteger a four-byte REG_DWORD.
  std::string ReadString(std::string_view Name) const;
  int ReadInteger(std::string_view Name) const;
  // Reads the bytes of a value of any type but the string and integer types into Buffer and
  // returns their count; raises when the type is a string or integer type or Buffer is too small.
  int ReadBinaryData(std::string_view Name, std::span<std::byte> Buffer) const;

  // Raise ERegistryException("Failed to set data for '<Name>'") when the write fails.
  void WriteString(std::string_view Name, std::string_view Value);
  void WriteInteger(std::string_view Name, int Value);
  void WriteData(std::string_view Name, DWORD Type, std::span<const std::byte> Data);

  // The names of the current key's subkeys in the order the registry lists them; empty when no
  // key is open.
  std::vector<std::string> GetKeyNames() const;

  bool DeleteValue(std::string_view Name);
  // Deletes Key below the root with all its subkeys, depth first; true when Key itself went.
  bool DeleteKey(std::string_view Key);

 private:
  HKEY root_ = HKEY_CURRENT_USER;
  HKEY current_ = nullptr;
  REGSAM access_;
};

}  // namespace foundation
#endif
