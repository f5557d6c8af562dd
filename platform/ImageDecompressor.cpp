// The picture decompressor (see ImageDecompressor.h): a thin layer over
// decodeImage.

#include "platform/ImageDecompressor.h"

#include "platform/BitmapScaling.h"
#include "platform/ImageDecoder.h"

#include <algorithm>

namespace platform {

std::optional<Bitmap> DecompressImageIndirect(const DecompressImageInfo& info) {
    if (info.scale < 1 || info.scale > 100 || info.maxWidth < 1 || info.maxHeight < 1)
        return std::nullopt;
    if (info.transparentColor && *info.transparentColor != kTransparentWhite)
        return std::nullopt;
    ImageDecodeOptions options{info.maxWidth, info.maxHeight, info.transparentColor.has_value()};
    if (info.scale == 100)
        return decodeImage(info.bytes, options);
    // Scaled: decoded whole, then made scale percent of its size, within
    // the largest size.
    options.maxWidth = kLargestDecodedSide;
    options.maxHeight = kLargestDecodedSide;
    auto bitmap = decodeImage(info.bytes, options);
    if (!bitmap)
        return std::nullopt;
    int width = std::clamp(int(int64_t(bitmap->width) * info.scale / 100), 1, info.maxWidth);
    int height = std::clamp(int(int64_t(bitmap->height) * info.scale / 100), 1, info.maxHeight);
    return scaleToFit(std::move(*bitmap), width, height);
}

} // namespace platform
