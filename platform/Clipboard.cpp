// The process's clipboard (see Clipboard.h).

#include "platform/Clipboard.h"

#include <mutex>

namespace platform {

namespace {

// An empty optional means nothing is on the clipboard, which differs from an empty string that was
// set.
struct Clipboard {
    std::mutex mutex;
    std::optional<std::u16string> text;
};

Clipboard& clipboard() {
    static Clipboard instance;
    return instance;
}

} // namespace

void setClipboardText(std::u16string_view text) {
    std::lock_guard lock(clipboard().mutex);
    clipboard().text = std::u16string(text);
}

std::optional<std::u16string> clipboardText() {
    std::lock_guard lock(clipboard().mutex);
    // A copy is taken under the lock, so a caller never sees the text change afterwards.
    return clipboard().text;
}

void emptyClipboard() {
    std::lock_guard lock(clipboard().mutex);
    clipboard().text.reset();
}

} // namespace platform
