// GIF layout: "GIF87a"/"GIF89a", a 7-byte screen descriptor (flags at byte
// 10; bit 7: a colour table of 3 × 2^(1 + bits 0..2) bytes follows), then
// blocks: 0x21 extension (a label byte, then sub-blocks), 0x2C image (a
// 9-byte descriptor whose last byte has the same colour-table flags, a code
// size byte, then sub-blocks), 0x3B end. Sub-blocks are a length byte and
// that many bytes, ended by a length of 0.
//
// BMP layout (little-endian): "BM", file size (4), reserved (4), offset of
// the pixel rows (4) at 10, header size (4) at 14; a 12-byte core header
// holds width and height (2 each) at 18 and 20 and the bits per pixel at
// 24; larger headers hold width and height (4 each, signed; a negative
// height stores rows top down) at 18 and 22 and the bits per pixel at 28.
// Rows are padded to 4 bytes.

#include "platform/ImageCompleteness.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

// Larger than any decoder here reads (and small enough that row sizes cannot
// overflow).
constexpr int64_t kLargestSide = int64_t(1) << 24;

class Bytes {
public:
    explicit Bytes(std::span<const std::byte> bytes) : m_bytes(bytes) {}

    bool has(size_t offset, size_t count) const {
        return offset <= m_bytes.size() && count <= m_bytes.size() - offset;
    }
    uint32_t u8(size_t offset) const { return std::to_integer<uint32_t>(m_bytes[offset]); }
    uint32_t u16le(size_t offset) const { return u8(offset) | u8(offset + 1) << 8; }
    uint32_t u32le(size_t offset) const { return u16le(offset) | u16le(offset + 2) << 16; }
    bool startsWith(std::string_view text) const {
        if (!has(0, text.size()))
            return false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (u8(i) != static_cast<unsigned char>(text[i]))
                return false;
        }
        return true;
    }

private:
    std::span<const std::byte> m_bytes;
};

size_t colourTableSize(uint32_t flags) {
    return (flags & 0x80) ? 3 * (size_t(2) << (flags & 7)) : 0;
}

// At a sub-block chain; the offset after its terminator, or 0 when the bytes
// end first.
size_t skipSubBlocks(const Bytes& bytes, size_t at) {
    while (bytes.has(at, 1)) {
        uint32_t length = bytes.u8(at);
        at += 1 + length;
        if (length == 0)
            return at;
    }
    return 0;
}

bool gifHoldsFirstImage(const Bytes& bytes) {
    if (!bytes.has(0, 13))
        return false;
    size_t at = 13 + colourTableSize(bytes.u8(10));
    while (bytes.has(at, 1)) {
        uint32_t block = bytes.u8(at);
        if (block == 0x21) {
            at = bytes.has(at, 2) ? skipSubBlocks(bytes, at + 2) : 0;
        } else if (block == 0x2C) {
            if (!bytes.has(at, 11))
                return false;
            size_t codeSize = at + 10 + colourTableSize(bytes.u8(at + 9));
            return bytes.has(codeSize, 1) && skipSubBlocks(bytes, codeSize + 1) != 0;
        } else {
            return false;
        }
        if (at == 0)
            return false;
    }
    return false;
}

bool bmpHoldsRows(const Bytes& bytes) {
    if (!bytes.has(0, 30))
        return false;
    uint64_t rowsAt = bytes.u32le(10);
    uint32_t headerSize = bytes.u32le(14);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitsPerPixel = 0;
    if (headerSize == 12) {
        width = bytes.u16le(18);
        height = bytes.u16le(20);
        bitsPerPixel = bytes.u16le(24);
    } else {
        width = static_cast<int32_t>(bytes.u32le(18));
        height = std::llabs(static_cast<int32_t>(bytes.u32le(22)));
        bitsPerPixel = bytes.u16le(28);
    }
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide ||
        bitsPerPixel == 0 || bitsPerPixel > 32)
        return false;
    uint64_t rowBytes = (uint64_t(width) * bitsPerPixel + 31) / 32 * 4;
    return bytes.has(rowsAt, rowBytes * uint64_t(height));
}

} // namespace

bool holdsWholeImage(std::span<const std::byte> span) {
    Bytes bytes(span);
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return gifHoldsFirstImage(bytes);
    if (bytes.startsWith("BM"))
        return bmpHoldsRows(bytes);
    return true;
}

} // namespace platform
