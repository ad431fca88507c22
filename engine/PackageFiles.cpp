// TSetup's writing of package files: a file out of the package buffer to its destination, as
// a copy line writes it, with the copy status, the progress and the overwrite question.
#include "engine/SetupWizard.h"
#include "engine/commands/Commands.h"

namespace engine {

bool TSetup::WriteBufferToFile(std::span<const std::byte> Data, bool Compressed, const std::string& Dest,
                               const std::string& Temp, bool NativeSystemFolder, TOwnershipNotes* Notes) {
  return engine::WriteBufferToFile(LineContext(), Data, Compressed, Dest, Temp, NativeSystemFolder, Notes);
}

}  // namespace engine
