// Encoding with stb_image_write into memory; its functions are private to
// this file.

#include "platform/PngEncoder.h"

#include <climits>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform {

namespace {

// stb calls this as its write callback, possibly more than once; each call appends its chunk of
// PNG bytes to the vector passed as the context.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::byte>*>(context);
    auto* bytes = static_cast<const std::byte*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

std::optional<std::vector<std::byte>> encodePng(const Bitmap& bitmap) {
    // stb takes sizes as int, so the row stride width * 4 must fit an int; a width above INT_MAX /
    // 4 is refused.
    if (!bitmap.isValid() || bitmap.width > INT_MAX / 4 || bitmap.rgba.size() > size_t(INT_MAX) / 2)
        return std::nullopt;
    std::vector<std::byte> png;
    // Four channels and a stride of width * 4 bytes per row; a failed write or empty output gives
    // none.
    if (!stbi_write_png_to_func(appendBytes, &png, bitmap.width, bitmap.height, 4,
                                bitmap.rgba.data(), bitmap.width * 4) ||
        png.empty())
        return std::nullopt;
    return png;
}

} // namespace platform
