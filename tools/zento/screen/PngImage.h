// Pictures for the page: a Bitmap as PNG bytes, and the pictures controls
// answer (an image list's picture, an HTML viewer's image: width and
// height, 4 bytes each little-endian, then RGBA) read into a Bitmap.
#pragma once

#include "platform/Bitmap.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace zento::screen {

// Empty when the bitmap is empty or its pixels do not fill it.
std::string pngOf(const platform::Bitmap&);

// None when the sizes are not positive, larger than 4096 × 4096, or do
// not match the bytes that follow.
std::optional<platform::Bitmap> bitmapOfReply(std::span<const std::byte> reply);

} // namespace zento::screen
