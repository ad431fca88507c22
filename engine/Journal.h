// The install journal in the registry (below HKEY_LOCAL_MACHINE): one key per product, version
// and mode, holding one string value per executed script line, so an interrupted run resumes.
#pragma once
#ifdef _WIN32
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RunJournal.h"

namespace engine::journal {

// The journal keys in the registry as a TJournalStore (the functions below).
TJournalStore& RegistryStore();

// The value Name of Key; nullopt when the key or value is missing or cannot be read.
std::optional<std::string> Read(std::string_view Key, std::string_view Name);
// Writes Value (REG_SZ), creating Key when missing; false when that fails.
bool Write(std::string_view Key, std::string_view Name, std::string_view Value);
// Deletes the value Name of Key; false when it is not there.
bool Erase(std::string_view Key, std::string_view Name);
bool KeyExists(std::string_view Key);
// Moves Key with all its values and subkeys to NewKey (which must not exist), then deletes Key.
// False when anything could not be copied; Key is then left as it was.
bool MoveKey(std::string_view Key, std::string_view NewKey);
// A list of texts kept in one value (REG_MULTI_SZ) of Key; empty when it is missing or of
// another type. The texts must not be empty.
std::vector<std::string> ReadList(std::string_view Key, std::string_view Name);
// Writes the list, creating Key when missing; an empty list deletes the value.
bool WriteList(std::string_view Key, std::string_view Name, const std::vector<std::string>& Items);
// The names of the values, or of the subkeys, of Key; empty when it is missing.
std::vector<std::string> ValueNames(std::string_view Key);
std::vector<std::string> SubkeyNames(std::string_view Key);
// engine::DeleteProductJournals over the registry.
void DeleteProductJournals(std::string_view Product);

}  // namespace engine::journal
#endif
