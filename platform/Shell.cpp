// The shell's services that the screen takes on (see Shell.h).

#include "platform/Shell.h"

#include "platform/ChangeNotice.h"
#include "platform/Text.h"
#include "platform/WindowStation.h"

#include <nlohmann/json.hpp>

#include <atomic>

namespace platform {

namespace {

// Process-wide flag, so threads can set and read it without a lock.
std::atomic<bool> g_waitCursor{false};

} // namespace

bool openInBrowser(std::u16string_view address) {
    return askScreen({{"notice", "open"}, {"address", toUtf8(address)}});
}

bool playSound(std::u16string_view devicePath) {
    return askScreen({{"notice", "play"}, {"path", toUtf8(devicePath)}});
}

bool returnToPreviousProgram() {
    // bringPreviousForward returns a window handle; 0 means no window came forward.
    return WindowStation::current().bringPreviousForward() != 0;
}

void setWaitCursor(bool shown) {
    // exchange returns the previous value, so a change notice goes out only when the flag actually
    // flips; repeating the same value sends nothing.
    if (g_waitCursor.exchange(shown) != shown)
        noteWindowChanged();
}

bool waitCursorShown() {
    return g_waitCursor.load();
}

} // namespace platform
