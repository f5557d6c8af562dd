// PNG for the page (see PngImage.h), written by stb_image_write.

#include "tools/zento/screen/PngImage.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstring>

namespace zento::screen {

namespace {

// Caps both sides, so the largest picture is 4096 × 4096 × 4 bytes, 64 MiB.
constexpr int kLargestSide = 4096;

// Reads the first four bytes lowest first: bytes 10 00 00 00 in hex give 16. The caller must pass
// at least four bytes.
uint32_t littleEndian32(std::span<const std::byte> bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= std::to_integer<uint32_t>(bytes[i]) << (8 * i);
    return value;
}

// stb_image_write calls this with each piece of encoded PNG; the context is the std::string that
// pngOf hands to it.
void appendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

} // namespace

std::string pngOf(const platform::Bitmap& bitmap) {
    // Rejects a bitmap whose pixel buffer is not exactly width × height × 4 bytes before stb reads
    // it with a row stride of width × 4.
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > kLargestSide ||
        bitmap.height > kLargestSide ||
        bitmap.rgba.size() != size_t(bitmap.width) * size_t(bitmap.height) * 4)
        return {};
    std::string png;
    if (!stbi_write_png_to_func(appendTo, &png, bitmap.width, bitmap.height, 4, bitmap.rgba.data(),
                                bitmap.width * 4))
        return {};
    return png;
}

std::optional<platform::Bitmap> bitmapOfReply(std::span<const std::byte> reply) {
    if (reply.size() < 8)
        return std::nullopt;
    uint32_t width = littleEndian32(reply.subspan(0, 4));
    uint32_t height = littleEndian32(reply.subspan(4, 4));
    // For a 2 × 3 picture the reply must be exactly 8 + 24 = 32 bytes; one byte more or less gives
    // none.
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide ||
        reply.size() - 8 != size_t(width) * height * 4)
        return std::nullopt;
    platform::Bitmap bitmap{int(width), int(height), {}};
    bitmap.rgba.resize(reply.size() - 8);
    std::memcpy(bitmap.rgba.data(), reply.data() + 8, bitmap.rgba.size());
    return bitmap;
}

} // namespace zento::screen
