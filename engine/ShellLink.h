// Shell links (".lnk" files) for the shortcut command.
#pragma once
#ifdef _WIN32
#include <string>

#include "engine/RunOwnership.h"
#include "engine/ScriptText.h"

namespace engine {

// Writes a shell link in Folder named Name with its extension changed to ".lnk", pointing at
// Target with Args, the working folder taken from WorkSource (up to and including its last
// "\") and the icon IconIndex of IconFile. The link is saved under a new unguessable name in
// Folder first (noted in Notes before it is made, when given), then moved onto the final name,
// replacing it. Returns the final name; empty when the shell-link object cannot be made or the
// link cannot be saved or moved.
std::string CreateShellLink(const std::string& Folder, const std::string& Name, const std::string& Target,
                            const std::string& Args, const std::string& WorkSource, const std::string& IconFile,
                            int IconIndex, TOwnershipNotes* Notes = nullptr);

}  // namespace engine
#endif
