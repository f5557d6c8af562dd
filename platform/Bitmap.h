// A picture in memory: width × height pixels of 8-bit red, green, blue and
// alpha, row by row from the top. Decoded images and the bitmaps a window
// draws are Bitmaps; the screen receives them as PNG.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes
};

} // namespace platform
