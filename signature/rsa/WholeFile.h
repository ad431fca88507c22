// Reading a whole file into memory for the signature check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace signature {

// The whole content of the regular file FileName, read with a 64-bit size in a loop until
// complete; nothing when the file cannot be opened for reading (missing, a folder, or on Windows
// held open for writing by someone else: other openers may only read), is too large to hold, or
// ends before its size says. The name is used as given (a bare name is relative to the
// current directory).
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& FileName);
#ifdef _WIN32
// The same for a wide name, for a file whose path lies outside the ANSI code page.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::wstring& FileName);
#endif

}  // namespace signature
