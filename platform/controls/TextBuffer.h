// Handing a text out into a caller's buffer, as the handheld's controls do
// for WM_GETTEXT-style messages: at most units - 1 UTF-16 units and a
// terminating zero, so that a text longer than the buffer is cut and never
// written past it. Nothing is written without a buffer or room for the zero.
#pragma once

#include <algorithm>
#include <string_view>

namespace platform {

// The units copied (the zero not counted).
inline int copyToBuffer(std::u16string_view text, char16_t* buffer, int units) {
    if (!buffer || units <= 0)
        return 0;
    size_t copied = std::min(text.size(), size_t(units) - 1);
    std::copy_n(text.begin(), copied, buffer);
    buffer[copied] = u'\0';
    return int(copied);
}

} // namespace platform
