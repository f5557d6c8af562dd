// The picture decompressor the reader answers the viewer's picture requests
// with: scale and largest size, white as the transparent colour (or alpha
// kept), and requests it cannot honour refused.

#include "platform/ImageDecompressor.h"
#include "platform/PngEncoder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// A PNG of width × height pixels, half transparent blue.
std::vector<std::byte> png(int width, int height) {
    Bitmap bitmap{width, height, {}};
    for (int pixel = 0; pixel < width * height; ++pixel)
        bitmap.rgba.insert(bitmap.rgba.end(), {0, 0, 255, 128});
    return *encodePng(bitmap);
}

TEST(ImageDecompressor, ScalesFitsAndComposesOverWhiteAsAsked) {
    auto bytes = png(400, 200);
    struct Case {
        const char* name;
        DecompressImageInfo info;
        int width, height;
        uint8_t alpha;
    };
    const Case cases[] = {
        {"as the reader asks", {bytes}, 400, 200, 255},
        {"half its size", {bytes, 50}, 200, 100, 255},
        {"at most 100 × 100", {bytes, 100, 100, 100}, 100, 50, 255},
        {"a quarter, within 80 wide", {bytes, 25, 80, 1024}, 80, 40, 255},
        {"one percent: at least a pixel", {bytes, 1}, 4, 2, 255},
        {"no transparent colour: alpha kept",
         {bytes, 100, 1024, 1024, std::nullopt},
         400,
         200,
         128},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto bitmap = DecompressImageIndirect(test.info);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width, test.width);
        EXPECT_EQ(bitmap->height, test.height);
        EXPECT_EQ(bitmap->rgba[3], test.alpha);
        if (test.alpha == 255) {
            EXPECT_NEAR(bitmap->rgba[0], 127, 2) << "blue at half over white";
        }
    }
}

TEST(ImageDecompressor, RefusesWhatItCannotHonour) {
    auto bytes = png(4, 4);
    auto cut = bytes;
    cut.resize(cut.size() / 2);
    std::vector<std::byte> text(40, std::byte{'x'});
    const DecompressImageInfo cases[] = {
        {{}},
        {text},
        {cut},
        {bytes, 0},
        {bytes, 101},
        {bytes, 100, 0, 1024},
        {bytes, 100, 1024, -1},
        {bytes, 100, 1024, 1024, 0x000000FF}, // red as the transparent colour
    };
    for (size_t index = 0; index < std::size(cases); ++index)
        EXPECT_FALSE(DecompressImageIndirect(cases[index])) << index;
}

} // namespace
