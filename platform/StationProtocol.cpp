// Encoding of the requests between processes (layout in StationProtocol.h).

#include "platform/StationProtocol.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace platform::station {

namespace {

// Writes low byte first through the unsigned type, so negative values keep their two's-complement
// bits and the bytes do not depend on host byte order. Example: 0x0A0B0C0D gives 0D 0C 0B 0A.
template <typename T> void putLittleEndian(std::byte* at, T value) {
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<std::byte>((bits >> (8 * i)) & 0xFF);
}

// Rebuilds the unsigned bits low byte first; the final cast to T restores a negative value from
// its two's-complement bits.
template <typename T> T getLittleEndian(const std::byte* at) {
    std::make_unsigned_t<T> bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<std::make_unsigned_t<T>>(std::to_integer<uint8_t>(at[i])) << (8 * i);
    return static_cast<T>(bits);
}

// The kinds are numbered contiguously from Send to Bitmap (1 to 12), so a range check covers all
// of them.
bool knownKind(uint32_t kind) {
    return kind >= static_cast<uint32_t>(RequestKind::Send) &&
           kind <= static_cast<uint32_t>(RequestKind::Bitmap);
}

} // namespace

std::vector<std::byte> encodeRequest(const Request& request) {
    // A longer payload is cut to kMaxRequestPayload, and the length field records the cut size, so
    // header and bytes agree.
    size_t size = std::min<size_t>(request.payload.size(), kMaxRequestPayload);
    std::vector<std::byte> bytes(kHeaderSize);
    // Offsets follow the header table: kind 0, window 4, id 12, wParam 16, lParam 24, length 32,
    // for 36 bytes in all.
    putLittleEndian(&bytes[0], static_cast<uint32_t>(request.kind));
    putLittleEndian(&bytes[4], request.message.window);
    putLittleEndian(&bytes[12], request.message.id);
    putLittleEndian(&bytes[16], request.message.wParam);
    putLittleEndian(&bytes[24], request.message.lParam);
    putLittleEndian(&bytes[32], static_cast<uint32_t>(size));
    bytes.insert(bytes.end(), request.payload.begin(), request.payload.begin() + ptrdiff_t(size));
    return bytes;
}

std::optional<Request> decodeHeader(std::span<const std::byte, kHeaderSize> header,
                                    uint32_t& payloadSize) {
    uint32_t kind = getLittleEndian<uint32_t>(&header[0]);
    // payloadSize is written even when none is returned, so a caller must not use it after a
    // failed decode.
    payloadSize = getLittleEndian<uint32_t>(&header[32]);
    if (!knownKind(kind) || payloadSize > kMaxRequestPayload)
        return std::nullopt;
    Request request;
    request.kind = static_cast<RequestKind>(kind);
    request.message.window = getLittleEndian<uint64_t>(&header[4]);
    request.message.id = getLittleEndian<uint32_t>(&header[12]);
    request.message.wParam = getLittleEndian<int64_t>(&header[16]);
    request.message.lParam = getLittleEndian<int64_t>(&header[24]);
    return request;
}

std::vector<std::byte> encodeAnswer(const Answer& answer) {
    // Answers are likewise cut to kMaxAnswerPayload, with the length field matching the bytes
    // sent.
    size_t size = std::min<size_t>(answer.payload.size(), kMaxAnswerPayload);
    std::vector<std::byte> bytes(kAnswerHeaderSize);
    putLittleEndian(&bytes[0], answer.result);
    putLittleEndian(&bytes[8], static_cast<uint32_t>(size));
    bytes.insert(bytes.end(), answer.payload.begin(), answer.payload.begin() + ptrdiff_t(size));
    return bytes;
}

std::optional<int64_t> decodeAnswerHeader(std::span<const std::byte, kAnswerHeaderSize> header,
                                          uint32_t& payloadSize) {
    payloadSize = getLittleEndian<uint32_t>(&header[8]);
    if (payloadSize > kMaxAnswerPayload)
        return std::nullopt;
    // The result is read only after the length check passes.
    return getLittleEndian<int64_t>(&header[0]);
}

std::vector<std::byte> textPayload(std::u16string_view text) {
    // Two bytes per UTF-16 unit, low byte first: "Hi" becomes 48 00 69 00.
    std::vector<std::byte> bytes(2 * text.size());
    for (size_t i = 0; i < text.size(); ++i)
        putLittleEndian(&bytes[2 * i], static_cast<uint16_t>(text[i]));
    return bytes;
}

std::u16string payloadText(std::span<const std::byte> bytes) {
    // Integer division drops an odd last byte: 5 bytes give 2 units.
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(getLittleEndian<uint16_t>(&bytes[2 * i]));
    return text;
}

std::vector<std::byte> bitmapPayload(const Bitmap& bitmap) {
    // Eight header bytes, then the pixels as they are, with no check that their count matches
    // width and height.
    std::vector<std::byte> bytes(8 + bitmap.rgba.size());
    putLittleEndian(&bytes[0], static_cast<uint32_t>(bitmap.width));
    putLittleEndian(&bytes[4], static_cast<uint32_t>(bitmap.height));
    // The copy is skipped for an empty pixel vector.
    if (!bitmap.rgba.empty())
        std::memcpy(bytes.data() + 8, bitmap.rgba.data(), bitmap.rgba.size());
    return bytes;
}

std::optional<Bitmap> payloadBitmap(std::span<const std::byte> bytes) {
    if (bytes.size() < 8)
        return std::nullopt;
    uint32_t width = getLittleEndian<uint32_t>(&bytes[0]);
    uint32_t height = getLittleEndian<uint32_t>(&bytes[4]);
    // Both below 2^31: the product of the sizes cannot wrap.
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
        uint64_t(width) * height * 4 != bytes.size() - 8)
        return std::nullopt;
    Bitmap bitmap{int(width), int(height), std::vector<uint8_t>(bytes.size() - 8)};
    std::memcpy(bitmap.rgba.data(), bytes.data() + 8, bitmap.rgba.size());
    return bitmap;
}

} // namespace platform::station
