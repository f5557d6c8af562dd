// Clearing interrupted saves and keeping damaged user files (see
// UserFileRecovery.h).

#include "library/engine/UserFileRecovery.h"

#include "library/engine/EnginePath.h"
#include "platform/File.h"
#include "platform/Trace.h"

namespace engine {

void clearInterruptedSaves(std::u16string_view enginePath) {
    // The engine path is turned into a device path before the platform layer sees it.
    platform::removeAbandonedReplacements(toDevicePath(enginePath));
}

bool keepDamagedUserFile(std::u16string_view enginePath) {
    std::u16string devicePath = toDevicePath(enginePath);
    auto copy = platform::keepDamagedCopy(devicePath);
    // Without a copy the caller must not save over the file.
    if (!copy)
        return false;
    // The trace names both the damaged file and its copy.
    platform::trace::damagedFile(devicePath, *copy);
    return true;
}

} // namespace engine
