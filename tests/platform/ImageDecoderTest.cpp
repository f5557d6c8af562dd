// Pictures for the viewer: the four formats decoded, transparency composed
// over white, large pictures scaled to fit, bad bytes refused before they
// cost anything; bitmaps encoded back to PNG for the screen.

#include "platform/ImageDecoder.h"
#include "platform/BitmapScaling.h"
#include "platform/PngEncoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

// BMP and JPEG fixtures are written with stb_image_write, private to this file.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

using namespace platform;

namespace {

using Bytes = std::vector<std::byte>;

// 4 × 2 pixels: the left half red, the right half colour 1 (blue), which the
// graphic control extension makes transparent.
const unsigned char kGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00,
    0x00, 0x00, 0x00, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00, 0x2C, 0x00, 0x00,
    0x00, 0x00, 0x04, 0x00, 0x02, 0x00, 0x00, 0x02, 0x04, 0x04, 0x12, 0x86, 0x05, 0x00, 0x3B};

// Returns a fresh copy of the 45-byte table on each call, so a caller that overwrites the screen
// size at bytes 6 to 9, or cuts its copy short, never changes what the next caller gets.
Bytes gif() {
    auto* bytes = reinterpret_cast<const std::byte*>(kGif);
    return Bytes(bytes, bytes + sizeof kGif);
}

// A picture whose pixel (x, y) is (x, y, x + y, alpha) modulo 256.
Bitmap gradient(int width, int height, uint8_t alpha = 255) {
    // The size is multiplied in size_t, so a 4096-wide picture or larger cannot overflow int. The
    // vector starts zeroed and the loops then set every byte of every pixel.
    Bitmap bitmap{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &bitmap.rgba[(size_t(y) * width + x) * 4];
            // The uint8_t casts wrap, which gives the modulo above. Pixel (39, 29) of a 40 × 30
            // gradient is (39, 29, 68, alpha), and column 300 of a wider picture would hold 44.
            pixel[0] = uint8_t(x);
            pixel[1] = uint8_t(y);
            pixel[2] = uint8_t(x + y);
            pixel[3] = alpha;
        }
    }
    return bitmap;
}

// Has the signature of stb_image_write's write callback. context is the Bytes vector handed to the
// stbi_write_*_to_func call, and each chunk the writer produces is appended in the order it is
// written.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    auto* bytes = static_cast<const std::byte*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// PNG fixtures come from the encoder under test, so every PNG case also depends on encodePng
// succeeding; value() takes the bytes out of its result.
Bytes png(const Bitmap& bitmap) {
    return encodePng(bitmap).value();
}

// Four components per pixel from the bitmap's RGBA buffer. The width and height fields of the file
// land at offsets 18 and 22, which the top-down and oversized cases overwrite.
Bytes bmp(const Bitmap& bitmap) {
    Bytes out;
    stbi_write_bmp_to_func(appendBytes, &out, bitmap.width, bitmap.height, 4, bitmap.rgba.data());
    return out;
}

// Quality 95 from stb's JPEG writer. The format is lossy, so decoded pixels are compared within a
// tolerance rather than exactly.
Bytes jpeg(const Bitmap& bitmap) {
    Bytes out;
    stbi_write_jpg_to_func(appendBytes, &out, bitmap.width, bitmap.height, 4, bitmap.rgba.data(),
                           95);
    return out;
}

// Widens the channels to int so EXPECT_EQ and EXPECT_NEAR compare and print numbers, not
// characters. x and y are not checked, so callers keep them inside the picture.
std::array<int, 4> pixelAt(const Bitmap& bitmap, int x, int y) {
    const uint8_t* pixel = &bitmap.rgba[(size_t(y) * bitmap.width + x) * 4];
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// Writes the least significant byte first, into bytes that must already exist: uint32_t(-30) is
// 0xFFFFFFE2 and is stored as E2 FF FF FF.
void storeU32LE(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::byte(value >> (8 * i));
}

// Writes the most significant byte first, the order PNG uses for IHDR's width and height.
void storeU32BE(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::byte(value >> (24 - 8 * i));
}

// A file the fuzzer found, kept in fuzz/crashes/.
Bytes fuzzFinding(const std::string& name) {
    // A missing file leaves the stream failed and yields an empty vector. The caller asserts the
    // expected size so that an empty read cannot pass as a refusal.
    std::ifstream in(std::string(ZENTO_SOURCE_DIR) + "/fuzz/crashes/" + name, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* data = reinterpret_cast<const std::byte*>(bytes.data());
    return Bytes(data, data + bytes.size());
}

// Takes the bytes by value, so the caller's copy is left whole. Every call here shrinks the copy,
// dropping the tail from size on.
Bytes cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

} // namespace

TEST(ImageDecoder, DecodesTheFourFormats) {
    auto source = gradient(40, 30);
    struct Case {
        std::string name;
        Bytes bytes;
        int tolerance; // JPEG is lossy
    };
    const Case cases[] = {
        {"png", png(source), 0},
        {"bmp", bmp(source), 0},
        {"jpeg", jpeg(source), 12},
    };
    for (const auto& c : cases) {
        // Default options compose over white, which leaves an opaque source unchanged, so the
        // decoded channels must match the source's.
        auto bitmap = decodeImage(c.bytes);
        ASSERT_TRUE(bitmap) << c.name;
        EXPECT_EQ(bitmap->width, 40) << c.name;
        EXPECT_EQ(bitmap->height, 30) << c.name;
        ASSERT_TRUE(bitmap->isValid()) << c.name;
        // Three corners and one interior point are checked. (39, 29) is the last pixel, so a row
        // or column off by one shows there.
        for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {17, 29}, {39, 29}}) {
            auto expected = pixelAt(source, x, y);
            auto got = pixelAt(*bitmap, x, y);
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(got[channel], expected[channel], c.tolerance)
                    << c.name << " at " << x << "," << y << " channel " << channel;
        }
    }

    // A BMP stored top down (a negative height): the same picture upside down.
    Bytes topDown = bmp(source);
    // Offset 22 is the BMP height. A negative height marks rows stored from the top, so the rows
    // stb wrote bottom up now read in reverse: decoded row 0 is the source's row 29, while the
    // reported height stays 30.
    storeU32LE(topDown, 22, uint32_t(-30));
    auto flipped = decodeImage(topDown);
    ASSERT_TRUE(flipped);
    EXPECT_EQ(flipped->height, 30);
    EXPECT_EQ(pixelAt(*flipped, 5, 0), pixelAt(source, 5, 29));

    auto first = decodeImage(gif());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 4);
    EXPECT_EQ(first->height, 2);
    // Pixel (0, 1) is in the red left half, which is opaque under either option.
    EXPECT_EQ(pixelAt(*first, 0, 1), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST(ImageDecoder, TransparencyIsComposedOverWhiteUnlessAsked) {
    ImageDecodeOptions keepAlpha;
    keepAlpha.whiteBackground = false;

    // The same GIF is decoded twice. Pixel (3, 0) is in the transparent half, so composing makes
    // it opaque white while keepAlpha leaves its alpha at 0.
    auto composed = decodeImage(gif());
    auto kept = decodeImage(gif(), keepAlpha);
    ASSERT_TRUE(composed && kept);
    EXPECT_EQ(pixelAt(*composed, 3, 0), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*kept, 3, 0)[3], 0);
    EXPECT_EQ(pixelAt(*composed, 0, 0), pixelAt(*kept, 0, 0)); // opaque red either way

    // Half-transparent pixels: blended with white, and opaque.
    auto translucent = gradient(8, 8, 128);
    // Integer division truncates. Red is 33153 / 255, giving 130; green is 32641 / 255, giving
    // 128; blue is 33409 / 255, giving 131.
    auto blended = decodeImage(png(translucent));
    ASSERT_TRUE(blended);
    // (x * 128 + 255 * 127) / 255 for x = 6, y = 2, x + y = 8.
    EXPECT_EQ(pixelAt(*blended, 6, 2), (std::array<int, 4>{130, 128, 131, 255}));
    // With keepAlpha the stored channels and the alpha of 128 come back unblended.
    auto unblended = decodeImage(png(translucent), keepAlpha);
    EXPECT_EQ(pixelAt(*unblended, 6, 2), (std::array<int, 4>{6, 2, 8, 128}));
}

TEST(ImageDecoder, LargePicturesAreScaledToFitKeepingProportions) {
    struct Case {
        int width;
        int height;
        ImageDecodeOptions options;
        int fittedWidth;
        int fittedHeight;
    };
    const Case cases[] = {
        {1024, 1024, {}, 1024, 1024},
        {2048, 512, {}, 1024, 256},
        {300, 3000, {}, 102, 1024},
        {5000, 3, {}, 1024, 1},
        {200, 100, {100, 100, true}, 100, 50},
        {65, 64, {64, 64, false}, 64, 63},
    };
    for (const auto& c : cases) {
        auto bitmap = decodeImage(png(gradient(c.width, c.height)), c.options);
        ASSERT_TRUE(bitmap) << c.width << "x" << c.height;
        EXPECT_EQ(bitmap->width, c.fittedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(bitmap->height, c.fittedHeight) << c.width << "x" << c.height;
        EXPECT_TRUE(bitmap->isValid());
    }

    // The largest picture taken: 16 Mi pixels (a GIF's screen of 4096 x 4096).
    Bytes largest = gif();
    // Bytes 6 to 9 of a GIF are the logical screen's width and height, little endian; 0x1000 is
    // 4096 in each.
    largest[6] = largest[8] = std::byte{0x00};
    largest[7] = largest[9] = std::byte{0x10};
    // 4096 × 4096 is 16 777 216 pixels, which the decoder accepts and then fits into 1024 × 1024.
    // The refused cases below go above this size.
    auto fitted = decodeImage(largest);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->width, 1024);
    EXPECT_EQ(fitted->height, 1024);

    // Opaque black and transparent pixels in turn, four to a new pixel: half
    // black over white, whether composed before or after the scaling.
    Bitmap stripes{4096, 1, std::vector<uint8_t>(4096 * 4, 0)};
    // Even columns get alpha 255 over colour bytes left at 0, so they are opaque black; odd
    // columns stay all zero and transparent. Going from 4096 to 1024 puts four columns, two of
    // each kind, into every new pixel, which comes out at 127.5 over white.
    for (size_t x = 0; x < 4096; x += 2)
        stripes.rgba[x * 4 + 3] = 255;
    auto grey = decodeImage(png(stripes));
    ASSERT_TRUE(grey);
    ASSERT_EQ(grey->width, 1024);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(pixelAt(*grey, 500, 0)[channel], 128, 1);
    // Composing over white makes every pixel opaque.
    EXPECT_EQ(pixelAt(*grey, 500, 0)[3], 255);
}

TEST(ImageDecoder, RefusesBadBytesWithoutDecodingThem) {
    auto goodPng = png(gradient(16, 16));
    auto goodBmp = bmp(gradient(16, 16));
    auto goodJpeg = jpeg(gradient(16, 16));
    // Offsets 16 and 20 are IHDR's width and height: they follow the 8 signature bytes, then the
    // chunk's 4-byte length and 4-byte type.
    auto withPngSize = [&](uint32_t width, uint32_t height) {
        Bytes bytes = goodPng;
        storeU32BE(bytes, 16, width); // IHDR; the decoder does not check CRCs
        storeU32BE(bytes, 20, height);
        return bytes;
    };
    // Offsets 18 and 22 are the width and height in the BMP info header, little endian.
    auto withBmpSize = [&](uint32_t width, uint32_t height) {
        Bytes bytes = goodBmp;
        storeU32LE(bytes, 18, width);
        storeU32LE(bytes, 22, height);
        return bytes;
    };
    // A GIF's screen size is what the decoder allocates, whatever its image.
    auto withGifScreen = [](uint16_t width, uint16_t height) {
        Bytes bytes = gif();
        bytes[6] = std::byte(width & 0xFF);
        bytes[7] = std::byte(width >> 8);
        bytes[8] = std::byte(height & 0xFF);
        bytes[9] = std::byte(height >> 8);
        return bytes;
    };
    auto slowGif = fuzzFinding("image_decoder/gif-screen-of-18m-pixels-decoded-slowly.gif");
    // Checks that the finding was read whole. An empty vector would otherwise be refused and pass
    // as a second "empty" case.
    ASSERT_EQ(slowGif.size(), 47u);
    // sizeof text counts the terminating zero, so the case holds 27 bytes.
    const char text[] = "<html>not a picture</html>";
    struct Case {
        std::string name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", Bytes(reinterpret_cast<const std::byte*>(text),
                       reinterpret_cast<const std::byte*>(text) + sizeof text)},
        {"gif header only", cut(gif(), 13)},
        {"gif cut inside its image data", cut(gif(), 41)},
        {"gif without its data terminator", cut(gif(), 43)},
        {"gif screen of 65535 x 65535", withGifScreen(65535, 65535)},
        {"gif screen of 16000 x 16000 (256 M pixels)", withGifScreen(16000, 16000)},
        {"gif screen of 8192 x 4096 (32 M pixels)", withGifScreen(8192, 4096)},
        {"gif of 47 bytes, screen of 1540 x 12032 (18.5 M pixels)", slowGif},
        {"png cut in half", cut(goodPng, goodPng.size() / 2)},
        {"png signature only", cut(goodPng, 8)},
        {"png of zero width", withPngSize(0, 16)},
        {"png of 100000 x 16", withPngSize(100000, 16)},
        {"png of 16000 x 16000 (256 M pixels)", withPngSize(16000, 16000)},
        {"bmp cut in its rows", cut(goodBmp, goodBmp.size() - 10)},
        {"bmp of 20000 x 20000", withBmpSize(20000, 20000)},
        {"bmp of zero height", withBmpSize(16, 0)},
        {"jpeg cut short", cut(goodJpeg, goodJpeg.size() - 2)},
        {"jpeg header only", cut(goodJpeg, 2)},
    };
    // Every case must give an empty result. The three GIF cuts keep 13, 41 and 43 of the fixture's
    // 45 bytes.
    for (const auto& c : cases)
        EXPECT_FALSE(decodeImage(c.bytes)) << c.name;
}

TEST(BitmapScaling, AveragesTheAreaEachPixelCovers) {
    // 4 × 2 to 2 × 1: each new pixel is a 2 × 2 block.
    Bitmap source{4,
                  2,
                  {
                      10, 20, 30, 255, 30, 40, 50, 255, 255, 0, 0, 255, 0, 0, 0, 0,
                      50, 60, 70, 255, 70, 80, 90, 255, 255, 0, 0, 255, 0, 0, 0, 0,
                  }};
    // The last two arguments bound the size. Halving the width to fit 2 also halves the height, so
    // the result is 2 × 1, and the first block averages (10 + 30 + 50 + 70) / 4 = 40 in red.
    auto scaled = scaleToFit(source, 2, 2);
    ASSERT_EQ(scaled.width, 2);
    ASSERT_EQ(scaled.height, 1);
    // In the second block, alpha is (255 + 255 + 0 + 0) / 4 = 127.5, rounded to 128. Colour is
    // weighted by alpha, so red stays 255 instead of being halved.
    EXPECT_EQ(pixelAt(scaled, 0, 0), (std::array<int, 4>{40, 50, 60, 255}));
    // Transparent black lends no colour: red at half opacity.
    EXPECT_EQ(pixelAt(scaled, 1, 0), (std::array<int, 4>{255, 0, 0, 128}));

    // 3 to 2 columns: the middle column is shared half and half.
    Bitmap row{3, 1, {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255}};
    // Each new pixel covers one and a half source columns: (0 + 90 / 2) / 1.5 = 30 and (90 / 2 +
    // 180) / 1.5 = 150.
    auto narrower = scaleToFit(row, 2, 1);
    ASSERT_EQ(narrower.width, 2);
    EXPECT_EQ(pixelAt(narrower, 0, 0), (std::array<int, 4>{30, 30, 30, 255}));
    EXPECT_EQ(pixelAt(narrower, 1, 0), (std::array<int, 4>{150, 150, 150, 255}));

    // A picture that fits is left as it is; a flat colour stays flat.
    EXPECT_EQ(scaleToFit(source, 4, 2).rgba, source.rgba);
    Bitmap flat{999, 7, std::vector<uint8_t>(999 * 7 * 4, 77)};
    // For 999 × 7 into 100 × 100, 7 × 100 / 999 is 0.7 of a row, kept at 1. Averaging a flat
    // colour leaves 77 in every byte.
    auto flatScaled = scaleToFit(flat, 100, 100);
    EXPECT_EQ(flatScaled.width, 100);
    EXPECT_EQ(flatScaled.height, 1);
    EXPECT_EQ(flatScaled.rgba, std::vector<uint8_t>(100 * 4, 77));
}

TEST(PngEncoder, RoundTripsAndRefusesInvalidBitmaps) {
    auto source = gradient(33, 17, 200);
    // PNG is lossless, so alpha 200 decoded with keepAlpha must round trip exactly. The first
    // eight bytes must be the PNG signature.
    auto bytes = encodePng(source);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::memcmp(bytes->data(), "\x89PNG\r\n\x1A\n", 8), 0);
    ImageDecodeOptions keepAlpha;
    keepAlpha.whiteBackground = false;
    auto decoded = decodeImage(*bytes, keepAlpha);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rgba, source.rgba);

    // An empty bitmap, 15 bytes where 2 × 2 needs 16, and a negative width are each refused.
    EXPECT_FALSE(encodePng(Bitmap{}));
    EXPECT_FALSE(encodePng(Bitmap{2, 2, std::vector<uint8_t>(15)}));
    EXPECT_FALSE(encodePng(Bitmap{-1, 2, {}}));
}
