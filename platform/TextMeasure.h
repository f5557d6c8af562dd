// Measuring text in the fonts the screen draws with, for layout code: the
// width and height in screen pixels of one line of text in a TextFont at
// the screen's density.
#pragma once

#include "platform/DisplayList.h"

#include <string_view>

namespace platform {

struct TextExtent {
    int width = 0;
    int height = 0;
};

TextExtent measureTextLine(const TextFont&, std::u16string_view text, int dpiX, int dpiY);

} // namespace platform
