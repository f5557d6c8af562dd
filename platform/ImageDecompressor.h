// The device's picture decompressor, as the reader calls it for the images
// of a topic: the picture's bytes (GIF, JPEG, PNG or BMP), a scale, the
// largest size it may have, and the colour that transparent pixels become.
// The Bitmap it answers is handed to the HTML viewer with DTM_SETIMAGE,
// which then owns it.
//
// - scale is a percentage of the picture's own size, 1 to 100 (the reader
//   asks for 100); the scaled picture is then made to fit maxWidth ×
//   maxHeight, keeping its proportions (BitmapScaling.h).
// - transparentColor white (0x00FFFFFF, as the reader asks) composes the
//   picture over opaque white; none keeps its alpha. No other colour is
//   offered: such a request fails.
// - Bytes that do not decode (ImageDecoder.h says which), a scale or size
//   out of range, give none; the reader then answers DTM_IMAGEFAIL.
#pragma once

#include "platform/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

inline constexpr uint32_t kTransparentWhite = 0x00FFFFFF; // COLORREF

struct DecompressImageInfo {
    std::span<const std::byte> bytes;
    int scale = 100;
    int maxWidth = 1024;
    int maxHeight = 1024;
    std::optional<uint32_t> transparentColor = kTransparentWhite;
};

std::optional<Bitmap> DecompressImageIndirect(const DecompressImageInfo&);

} // namespace platform
