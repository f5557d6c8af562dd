// UTF-8 and UTF-16 conversion and the case folding of device names.
// Malformed input never stops a conversion: a byte sequence that is not
// UTF-8 and a surrogate without its partner each become U+FFFD.

#include "platform/Text.h"

#include <algorithm>

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Takes points up to U+10FFFF, as both callers ensure; U+00E9 gives the two bytes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// A point above U+FFFF becomes a surrogate pair: U+1F600 minus 0x10000 is 0xF600, whose top ten
// bits 0x3D and low ten bits 0x200 give D83D DE00.
void appendUtf16(std::u16string& out, char32_t point) {
    if (point < 0x10000) {
        out += static_cast<char16_t>(point);
        return;
    }
    point -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (point >> 10));
    out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
}

// Decodes one UTF-8 sequence at text[at], advancing at past it. Overlong
// forms, surrogates and points above U+10FFFF are malformed; a malformed
// sequence consumes only its first byte.
char32_t decodeUtf8(std::string_view text, size_t& at) {
    auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    // length counts continuation bytes, and smallest is the least point that needs this many, so a
    // longer form of a smaller point is refused.
    size_t length = 0;
    char32_t point = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 1, point = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2, point = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3, point = lead & 0x07, smallest = 0x10000;
    } else {
        // A stray continuation byte or a lead of 0xF8 and above.
        return kReplacement;
    }
    // at already points past the lead, so this counts the bytes left; a sequence cut off at the
    // end is malformed.
    if (text.size() - at < length)
        return kReplacement;
    for (size_t i = 0; i < length; ++i) {
        auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(byte))
            return kReplacement;
        point = (point << 6) | (byte & 0x3F);
    }
    // Because at moves on only below, C0 80 decodes as two U+FFFD: the overlong lead alone, then
    // its lone continuation byte.
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return kReplacement;
    at += length;
    return point;
}

} // namespace

std::string toUtf8(std::u16string_view text) {
    std::string out;
    // Reserves one byte per unit, the least the output can take.
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        char16_t unit = text[at];
        // A high unit directly followed by a low one combines: D83D DE00 gives U+1F600 and
        // consumes both units; any other surrogate becomes U+FFFD.
        if (isHighSurrogate(unit) && at + 1 < text.size() && isLowSurrogate(text[at + 1])) {
            char32_t point = 0x10000 + ((unit - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            appendUtf8(out, point);
            ++at;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string fromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t at = 0;
    // Each decodeUtf8 call consumes at least one byte, so the loop always ends.
    while (at < text.size())
        appendUtf16(out, decodeUtf8(text, at));
    return out;
}

// ASCII capitals and the Latin-1 capitals U+00C0..U+00DE (without the
// multiplication sign U+00D7) fold to their small letters.
char16_t foldCase(char16_t unit) {
    if (unit >= u'A' && unit <= u'Z')
        return unit + 0x20;
    if (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7)
        return unit + 0x20;
    return unit;
}

std::u16string lowerCase(std::u16string_view text) {
    std::u16string out(text);
    std::transform(out.begin(), out.end(), out.begin(), foldCase);
    return out;
}

// Compares folded unit values, not collation; when one is a prefix of the other the shorter comes
// first, so "abc" against "ABCD" gives -1.
int compareIgnoringCase(std::u16string_view a, std::u16string_view b) {
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        char16_t left = foldCase(a[i]);
        char16_t right = foldCase(b[i]);
        if (left != right)
            return left < right ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    // The size check decides unequal lengths without folding any unit.
    return a.size() == b.size() && compareIgnoringCase(a, b) == 0;
}

bool startsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    // An empty prefix matches any text; a text shorter than the prefix never does.
    return text.size() >= prefix.size() &&
           equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

} // namespace platform
