// One-call registry helpers: each opens its key, does one thing, closes the key and reports
// failure by its result (a default or false), never by an exception, except where noted.
// No registry view is asked for: a 32-bit process under WOW64 sees the 32-bit view of
// HKEY_LOCAL_MACHINE\SOFTWARE. A leading "\" in Path changes nothing.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Registry.h"

namespace foundation {

// The key Root\Path opened with full access, or read access when ReadOnly, and created when
// missing if CanCreate; nullptr when it cannot be opened with that access.
std::unique_ptr<TRegistry> OpenRegKey(HKEY Root, std::string_view Path, bool CanCreate,
                                                bool ReadOnly);

// The REG_SZ or REG_EXPAND_SZ value (unexpanded), or Default for anything else.
std::string ReadRegStringEx(HKEY Root, std::string_view Path, std::string_view Name,
                            std::string_view Default, bool CanCreate, bool ReadOnly);
// ReadRegStringEx without creating the key, with read access.
std::string ReadRegString(HKEY Root, std::string_view Path, std::string_view Name,
                          std::string_view Default);
// The four-byte REG_DWORD value, or Default for anything else.
int ReadRegInteger(HKEY Root, std::string_view Path, std::string_view Name, int Default,
                   bool CanCreate = false, bool ReadOnly = true);
// The four-byte REG_DWORD value; none when the key or the value is missing or holds anything
// else. One read, where telling a missing value from a stored default would take two.
std::optional<int> FindRegInteger(HKEY Root, std::string_view Path, std::string_view Name);

// Create the key when missing and write the value as REG_SZ / REG_DWORD; true when written.
bool WriteRegString(HKEY Root, std::string_view Path, std::string_view Name,
                    std::string_view Value);
bool WriteRegInteger(HKEY Root, std::string_view Path, std::string_view Name, int Value);

// Adds Item to, or removes its last occurrence from, the REG_MULTI_SZ value Name, in a
// working buffer of 1,025 bytes: false when the value's size plus Item's length exceeds
// 1,024 or the result would not fit, when adding an Item already present or an empty one
// (it would end the list early for every reader), or when the key
// cannot be opened or the write fails. Every non-empty string of the value is kept. Removing
// an absent Item is true and changes nothing; removing the last string deletes the value.
// Raises ERegistryException when the value is a string or integer.
bool UpdateRegMultiSz(HKEY Root, std::string_view Path, std::string_view Name,
                      std::string_view Item, bool Remove);
bool AddRegMultiSzItem(HKEY Root, std::string_view Path, std::string_view Name,
                       std::string_view Item);
bool RemoveRegMultiSzItem(HKEY Root, std::string_view Path, std::string_view Name,
                          std::string_view Item);

// True when the value was deleted.
bool DeleteRegValue(HKEY Root, std::string_view Path, std::string_view Name);

// True when Root\Path exists (opened for reading).
bool RegKeyExists(HKEY Root, std::string_view Path);
// True when Root\Path exists and holds no value and no subkey.
bool RegKeyIsEmpty(HKEY Root, std::string_view Path);

// Deletes Root\Path with all its subkeys; true when the key itself was deleted. An empty path
// (or "\" alone) is refused with false: it would name the root itself.
bool DeleteRegKey(HKEY Root, std::string_view Path);

}  // namespace foundation
#endif
