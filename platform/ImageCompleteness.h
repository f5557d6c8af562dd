// Whether image bytes hold the whole of what the decoder will read, for the
// formats whose decoder would otherwise make up the missing part: a GIF's
// first image must end with its data terminator, a BMP's rows must lie in
// the bytes. Other bytes (PNG, JPEG, anything else) pass: their decoder
// refuses a cut-off file itself.
#pragma once

#include <cstddef>
#include <span>

namespace platform {

bool holdsWholeImage(std::span<const std::byte> bytes);

} // namespace platform
