// Texts of the installer engine, loaded by id from the program's string table.
#pragma once
#ifdef _WIN32
#include <string>

namespace engine {

// The text Id of the program's string table in the language the system chooses; when the table
// lacks it, the English text of the engine's own ids (empty for any other id).
std::string LoadEngineText(int Id);

}  // namespace engine
#endif
