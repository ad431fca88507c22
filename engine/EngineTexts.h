// Texts of the installer engine, loaded by id (resources/TextIds.h) from the program's string
// table. The English table (resources/InstallerTexts.rc) is linked into every program that
// links the engine.
#pragma once
#ifdef _WIN32
#include <string>

namespace engine {

// The text Id of the program's string table in the language the system chooses, in the ANSI
// code page; the English text when that code page has no place for a character of it (a display
// language whose letters the code page for programs without Unicode lacks); empty when the
// table has no such text.
std::string LoadEngineText(int Id);

}  // namespace engine
#endif
