// A Bitmap as PNG bytes (RGBA, 8 bits a channel), for the screen to serve
// decoded pictures to the browser.
#pragma once

#include "platform/Bitmap.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace platform {

// None when the bitmap is not valid (Bitmap::isValid) or too large to encode.
std::optional<std::vector<std::byte>> encodePng(const Bitmap& bitmap);

} // namespace platform
