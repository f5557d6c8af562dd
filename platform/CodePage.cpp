// Code page 1252: bytes below 0x80 and from 0xA0 are the same numbers in
// UTF-16; the row 0x80..0x9F holds typographic marks and a few letters. The
// five bytes of that row that 1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) read as '?', and every unit 1252 cannot hold is written as '?'.

#include "platform/CodePage.h"

#include <array>

namespace platform {

namespace {

constexpr char16_t kUnassigned = 0;

// UTF-16 unit of each byte 0x80..0x9F; kUnassigned where 1252 has none.
constexpr std::array<char16_t, 32> kHighRow = {
    0x20AC,      kUnassigned, 0x201A, 0x0192, 0x201E, 0x2026,      0x2020, 0x2021,      // 80..87
    0x02C6,      0x2030,      0x0160, 0x2039, 0x0152, kUnassigned, 0x017D, kUnassigned, // 88..8F
    kUnassigned, 0x2018,      0x2019, 0x201C, 0x201D, 0x2022,      0x2013, 0x2014,      // 90..97
    0x02DC,      0x2122,      0x0161, 0x203A, 0x0153, kUnassigned, 0x017E, 0x0178,      // 98..9F
};

char16_t unitOfByte(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0)
        return byte;
    char16_t unit = kHighRow[byte - 0x80];
    return unit == kUnassigned ? u'?' : unit;
}

char byteOfUnit(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (size_t i = 0; i < kHighRow.size(); ++i) {
        if (kHighRow[i] != kUnassigned && kHighRow[i] == unit)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::u16string fromCodePage1252(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char byte : bytes)
        out += unitOfByte(static_cast<unsigned char>(byte));
    return out;
}

// A character outside the basic plane is one character: its surrogate pair
// becomes a single '?'.
std::string toCodePage1252(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (isHighSurrogate(text[at]) && at + 1 < text.size() && isLowSurrogate(text[at + 1]))
            ++at;
        out += byteOfUnit(text[at]);
    }
    return out;
}

} // namespace platform
