// A picture in memory: width × height pixels, row by row from the top, each
// pixel four bytes R, G, B, A (8 bits each, alpha not premultiplied).
// Decoded images and the bitmaps a window draws are Bitmaps; the screen
// receives them as PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes

    bool isValid() const {
        return width > 0 && height > 0 &&
               rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    }
};

} // namespace platform
