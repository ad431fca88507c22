// Writing one package file out: inflated when the package is compressed, written to a new
// temporary file, then moved onto its destination after the overwrite question.
#pragma once
#ifdef _WIN32
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/RunOwnership.h"

namespace engine {

// What the writer shows and asks on the way; each is called only when set.
struct TWriteFileHooks {
  // Before writing: the file about to be copied to Dest.
  std::function<void(const std::string& Dest)> ShowCopying;
  // After each written piece, its size.
  std::function<void(std::uint32_t Bytes)> Progress;
  // Positive to replace Dest by NewFile, negative to keep Dest, 0 to fail. Unset: replace.
  std::function<int(const std::string& NewFile, const std::string& Dest)> ConfirmOverwrite;
  // Dest lies in the 64-bit system folder: under WOW64, file-system redirection is switched off
  // while the file is placed there, and on again at once.
  bool NativeSystemFolder = false;
  // Told of the temporary file, of the folders made for Dest and of a move left to the restart,
  // each before it happens.
  TOwnershipNotes* Notes = nullptr;
};

// Sixteen hex digits from the system's secure random source, for names nobody can foresee;
// empty when the source is not available.
std::string RandomNameSuffix();

// Inflates one complete zlib stream; false when Data is not one.
bool InflateStream(std::span<const std::byte> Data, std::vector<std::byte>& Out);

// Writes Data (inflated first when Compressed) to Dest through a temporary file whose name is
// Temp followed by "~" and a random part, created new so no existing file or link is reused.
// True when the file is in place (Delayed when only the next restart moves it there, the
// temporary file waiting for it until then), or when ConfirmOverwrite chose to keep the existing
// file. Whenever the file is not put in place or left to the restart, its temporary file is
// deleted again. Writes go out in pieces of at most 1 MB.
bool WritePackageFile(std::span<const std::byte> Data, bool Compressed, const std::string& Dest,
                      const std::string& Temp, const TWriteFileHooks& Hooks, bool& Delayed);

}  // namespace engine
#endif
