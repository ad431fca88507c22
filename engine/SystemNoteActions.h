// The run notes' actions on this machine's files, restart list and registry.
#pragma once
#ifdef _WIN32
#include "engine/NoteActions.h"

namespace engine {

TNoteActions& SystemNoteActions();

}  // namespace engine
#endif
