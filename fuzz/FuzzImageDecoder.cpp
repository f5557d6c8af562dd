// Fuzzes the picture decoder: the input is image bytes. A decoded picture
// must be valid and fit 1024 × 1024; a small one is encoded to PNG and must
// decode back to the same pixels.

#include "fuzz/FuzzDevice.h"
#include "platform/ImageDecoder.h"
#include "platform/PngEncoder.h"

namespace {

constexpr size_t kLargestRoundTrip = 64 * 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    auto bitmap = platform::decodeImage(bytes);
    if (!bitmap)
        return 0;
    fuzzing::require(bitmap->isValid(), "a decoded bitmap is valid");
    fuzzing::require(bitmap->width <= 1024 && bitmap->height <= 1024, "a bitmap fits 1024");
    if (size_t(bitmap->width) * bitmap->height > kLargestRoundTrip)
        return 0;
    auto png = platform::encodePng(*bitmap);
    fuzzing::require(png.has_value(), "a decoded bitmap encodes");
    auto again = platform::decodeImage(*png);
    fuzzing::require(again && again->rgba == bitmap->rgba, "its PNG decodes to the same pixels");
    return 0;
}
