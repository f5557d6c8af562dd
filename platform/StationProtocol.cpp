// Encoding of the requests between processes (layout in StationProtocol.h).

#include "platform/StationProtocol.h"

#include <algorithm>
#include <type_traits>

namespace platform::station {

namespace {

template <typename T> void putLittleEndian(std::byte* at, T value) {
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<std::byte>((bits >> (8 * i)) & 0xFF);
}

template <typename T> T getLittleEndian(const std::byte* at) {
    std::make_unsigned_t<T> bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<std::make_unsigned_t<T>>(std::to_integer<uint8_t>(at[i])) << (8 * i);
    return static_cast<T>(bits);
}

bool knownKind(uint32_t kind) {
    return kind >= static_cast<uint32_t>(RequestKind::Send) &&
           kind <= static_cast<uint32_t>(RequestKind::SetText);
}

} // namespace

std::vector<std::byte> encodeRequest(const Request& request) {
    size_t units = std::min<size_t>(request.text.size(), kMaxTextUnits);
    std::vector<std::byte> bytes(kHeaderSize + 2 * units);
    putLittleEndian(&bytes[0], static_cast<uint32_t>(request.kind));
    putLittleEndian(&bytes[4], request.message.window);
    putLittleEndian(&bytes[12], request.message.id);
    putLittleEndian(&bytes[16], request.message.wParam);
    putLittleEndian(&bytes[24], request.message.lParam);
    putLittleEndian(&bytes[32], static_cast<uint32_t>(units));
    for (size_t i = 0; i < units; ++i)
        putLittleEndian(&bytes[kHeaderSize + 2 * i], static_cast<uint16_t>(request.text[i]));
    return bytes;
}

std::optional<Request> decodeHeader(std::span<const std::byte, kHeaderSize> header,
                                    uint32_t& textUnits) {
    uint32_t kind = getLittleEndian<uint32_t>(&header[0]);
    textUnits = getLittleEndian<uint32_t>(&header[32]);
    if (!knownKind(kind) || textUnits > kMaxTextUnits)
        return std::nullopt;
    Request request;
    request.kind = static_cast<RequestKind>(kind);
    request.message.window = getLittleEndian<uint64_t>(&header[4]);
    request.message.id = getLittleEndian<uint32_t>(&header[12]);
    request.message.wParam = getLittleEndian<int64_t>(&header[16]);
    request.message.lParam = getLittleEndian<int64_t>(&header[24]);
    return request;
}

std::u16string decodeText(std::span<const std::byte> bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(getLittleEndian<uint16_t>(&bytes[2 * i]));
    return text;
}

std::array<std::byte, kAnswerSize> encodeAnswer(int64_t result) {
    std::array<std::byte, kAnswerSize> bytes;
    putLittleEndian(bytes.data(), result);
    return bytes;
}

int64_t decodeAnswer(std::span<const std::byte, kAnswerSize> bytes) {
    return getLittleEndian<int64_t>(bytes.data());
}

} // namespace platform::station
