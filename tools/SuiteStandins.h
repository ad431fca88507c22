// The stand-in suite: the 49 files of the component units' file tables, each a working stand-in
// of its kind padded to its exact size, so that "Setup.bin" can be built and installed without
// the real suite. Programs and libraries are the two stand-in images of tools/suite with a tag
// (tools/suite/StandinTag.h) and padding after the image; every other file is content that
// names the file, so a file at a wrong place is seen. No Windows calls: runs on the build machine.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/components/SuiteScripts.h"

namespace tools {

enum class TStandinKind {
  LoggingProgram,      // logs its command line and ends with 0
  WindowProgram,       // logs, then shows a window of its suite class until closed
  ResidentProgram,     // logs, then runs until it is ended
  RegisteringLibrary,  // DllRegisterServer / DllUnregisterServer write and remove a marker key
  Content,             // no image: its own name, repeated
};

// The kind a package file is stood in for by, from its name.
TStandinKind StandinKindOf(std::string_view Name);
// The window class of a WindowProgram; empty for the others.
std::string_view StandinWindowClass(std::string_view Name);

// The end of the Windows image in Image (the end of its last section's data); throws
// PackageError when Image is not one.
std::uint32_t ImageEnd(std::span<const char> Image);

// The two stand-in images, each exactly as long as its image (no overlay).
struct TStandinImages {
  std::vector<char> Program;
  std::vector<char> Library;
};

// The stand-in for File: its bytes, exactly File.Size of them. Throws PackageError when the
// image does not fit the size, or when a content file is too small to hold a tag of its own.
std::vector<char> MakeStandin(const app::TSuiteFile& File, const TStandinImages& Images);

// The tag a content file of Size bytes begins with: its name, or for a file too small for it
// the last Size characters of the name without its extension ("HS" for OnlineHelp_CHS.chm).
std::string ContentTag(std::string_view Name, std::int32_t Size);

// Writes the stand-ins of every file of the suite's tables into Folder, which is created.
void WriteStandinSuite(const std::filesystem::path& Folder, const TStandinImages& Images);

// Writes "Setup.bin" from the files in Folder, in the order and with the sizes of the suite's
// tables; refuses (PackageError naming the file, no Out left behind) a missing file or one whose
// size differs from its table entry.
void WriteSuitePackage(const std::filesystem::path& Folder, const std::filesystem::path& Out);

}  // namespace tools
