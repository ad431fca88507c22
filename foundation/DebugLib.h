// The debug log: time-stamped lines appended to a text file.
#pragma once
#ifdef _WIN32
#include <string>
#include <string_view>

namespace foundation {

// The file WriteDebugStr appends to while no other is set.
inline constexpr std::string_view kDefaultDebugFile = "C:\\DebugStrFile.txt";

// Sets the file WriteDebugStr appends to; the empty text selects the default file again.
void SetDebugFileName(std::string_view FileName);

// Appends "yyyy/mm/dd hh:nn:ss Text" and CR LF to the debug file, with the user's date and
// time separators in the "/" and ":" places, creating the file and its missing folders. The
// file is opened without sharing for each line; when it cannot be opened the line is lost.
void WriteDebugStr(std::string_view Text);

// The line WriteDebugStr writes for Text at the current local time.
std::string DebugLine(std::string_view Text);

}  // namespace foundation
#endif
