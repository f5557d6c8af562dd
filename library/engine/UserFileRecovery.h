// What the reader does around a user file (bookmarks, history, notes, the
// page tabs' tail) so that nothing a person saved is lost to a crash or to a
// file it cannot understand:
//
//   - before the file is first read, temporaries left by a save that was
//     interrupted (the process died between writing and renaming) are
//     removed;
//   - a file that could not be read whole is copied beside itself
//     (NAME.damaged, never overwriting an earlier copy) before any save can
//     replace it with the part that was understood. When no copy can be
//     made, the file must not be saved over at all.
#pragma once

#include <string_view>

namespace engine {

// Removes what interrupted saves of the file at the engine path left behind.
void clearInterruptedSaves(std::u16string_view enginePath);

// Keeps a copy of the damaged file at the engine path and traces it; false
// when no copy could be made (the caller then leaves the file alone).
bool keepDamagedUserFile(std::u16string_view enginePath);

} // namespace engine
