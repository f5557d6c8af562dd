// Decoding with stb_image, built here for the four formats only and without
// its file functions; its functions are private to this file.

#include "platform/ImageDecoder.h"

#include "platform/BitmapScaling.h"
#include "platform/ImageCompleteness.h"

#include <climits>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS platform::kLargestDecodedSide
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <memory>

namespace platform {

namespace {

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

bool declaresSaneSize(std::span<const std::byte> bytes) {
    int width = 0;
    int height = 0;
    int channels = 0;
    auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    if (!stbi_info_from_memory(data, static_cast<int>(bytes.size()), &width, &height, &channels))
        return false;
    // A BMP stored top down declares a negative height, and the size query
    // answers it as it is.
    if (height < 0 && height > INT_MIN)
        height = -height;
    return width > 0 && height > 0 && width <= kLargestDecodedSide &&
           height <= kLargestDecodedSide && int64_t(width) * height <= kLargestDecodedPixels;
}

// Each pixel composed over white; the result is opaque.
void composeOverWhite(Bitmap& bitmap) {
    for (size_t at = 0; at < bitmap.rgba.size(); at += 4) {
        unsigned alpha = bitmap.rgba[at + 3];
        for (size_t c = 0; c < 3; ++c)
            bitmap.rgba[at + c] = static_cast<uint8_t>(
                (bitmap.rgba[at + c] * alpha + 255 * (255 - alpha) + 127) / 255);
        bitmap.rgba[at + 3] = 255;
    }
}

} // namespace

std::optional<Bitmap> decodeImage(std::span<const std::byte> bytes,
                                  const ImageDecodeOptions& options) {
    if (bytes.empty() || bytes.size() > size_t(INT_MAX) || !declaresSaneSize(bytes) ||
        !holdsWholeImage(bytes))
        return std::nullopt;
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 4));
    if (!pixels || width <= 0 || height <= 0 || width > kLargestDecodedSide ||
        height > kLargestDecodedSide || int64_t(width) * height > kLargestDecodedPixels)
        return std::nullopt;
    Bitmap bitmap{width, height, {}};
    bitmap.rgba.assign(pixels.get(), pixels.get() + size_t(width) * size_t(height) * 4);
    pixels.reset();
    // Scaling averages colours weighted by alpha, so composing after it gives
    // what composing first would, on fewer pixels.
    bitmap = scaleToFit(std::move(bitmap), options.maxWidth, options.maxHeight);
    if (options.whiteBackground)
        composeOverWhite(bitmap);
    return bitmap;
}

} // namespace platform
