// Shell special folders by CSIDL number.
#pragma once
#ifdef _WIN32
#include <string>

namespace engine {

inline constexpr int kCsidlDesktop = 0;
inline constexpr int kCsidlPrograms = 2;
inline constexpr int kCsidlCommonPrograms = 23;
inline constexpr int kCsidlAppData = 26;

// The path of the shell's special folder Csidl (at most 260 characters); empty when the system
// has no such folder.
std::string GetSpecialFolderPath(int Csidl);
// The same with the wide name, as the shell keeps it.
std::wstring GetSpecialFolderPathW(int Csidl);

}  // namespace engine
#endif
