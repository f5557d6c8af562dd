// The picture decoder the HTML viewer's owner answers image requests with:
// GIF (its first frame), JPEG, PNG and BMP bytes to a Bitmap.
// - The size the file declares is checked before anything is decoded: more
//   than kLargestDecodedSide on a side or kLargestDecodedPixels (16 Mi, 64 MiB
//   of pixels) in all is refused, so no file can make the decoder allocate
//   gigabytes; a 47-byte GIF declaring 18 M pixels took 0.3 s to decode.
// - A picture larger than maxWidth × maxHeight (1024 × 1024 by default) is
//   scaled down to fit, keeping its proportions (BitmapScaling.h).
// - With whiteBackground (the default, as the handheld's decoder does) the
//   picture is composed over opaque white: a transparent pixel becomes
//   white, and the result is opaque. Without it, alpha is kept.
// - Empty, truncated, unknown or zero-sized input gives none. A GIF whose
//   first image's data ends early and a BMP whose rows pass the end of the
//   bytes count as truncated; a PNG or JPEG cut short fails to decode.
#pragma once

#include "platform/Bitmap.h"

#include <cstddef>
#include <optional>
#include <span>

namespace platform {

constexpr int kLargestDecodedSide = 16384;
constexpr int64_t kLargestDecodedPixels = int64_t(16) << 20;

struct ImageDecodeOptions {
    int maxWidth = 1024;
    int maxHeight = 1024;
    bool whiteBackground = true;
};

std::optional<Bitmap> decodeImage(std::span<const std::byte> bytes,
                                  const ImageDecodeOptions& options = {});

} // namespace platform
