// The product's constants and the suite's resource library "CustomRes.dll", set once at start-up
// before any form exists and read by the rest of the setup application.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <string>

namespace app {

// The suite's product key under HKEY_LOCAL_MACHINE; "RootDir" holds the install folder.
inline constexpr char kProductKey[] = "SOFTWARE\\Ysel\\Senkora KX5100";
inline constexpr char kCustomResFileName[] = "CustomRes.dll";
inline constexpr wchar_t kCustomResFileNameW[] = L"CustomRes.dll";
inline constexpr char kProductVersion[] = "5.0.1.2";
// The product's names: with the resource library, and without it (the family name).
inline constexpr char kLongProductName[] = "Ysel Palvenor fingerprint solution";
inline constexpr char kShortProductName[] = "Senkora KX5100";

// "Ysel Palvenor fingerprint solution" when the resource library loaded, else "Senkora KX5100";
// also the long name without the library when an uninstallation of the long-named product is
// unfinished (see LoadProductConstants).
const std::string& ProductFullName();
// "Ysel".
const std::string& MakerName();
// "Application Data\Ysel\Senkora KX5100\": the suite's per-user data below a profile folder.
const std::string& AppDataSubPath();

// The resource library, loaded as a data file (none of its code runs); nullptr when none loaded.
HMODULE CustomResModule();
// The full path the library was loaded from, in wide characters (the program's folder may be
// named outside the ANSI code page); empty when none loaded. This one file is the one whose texts
// are read, whose signature is checked and which is copied into the install folder.
const std::wstring& CustomResPath();

// Sets the constants and loads "CustomRes.dll" by full path only: from the program's own folder,
// else from the folder in "RootDir" of the product key when that names a full path. Never by a
// bare name, so a library in the current folder or on the search path is never taken. An
// uninstallation deletes the installed library at its system components' status lines; cut after
// that and run again, it must go on under the name it began with, whose journal, install folder
// and uninstall entry it is removing: so the long name holds while that name's uninstall journal
// exists, with the library or without it.
void LoadProductConstants();
// Frees the library and clears the constants (the unit's end).
void FreeProductConstants();

// Text Id of the resource library, at most 259 characters; empty when the library has no such
// text or none is loaded.
std::string LoadCustomResString(int Id);

}  // namespace app
#endif
