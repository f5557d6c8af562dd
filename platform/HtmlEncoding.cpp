// Finds the declared charset by reading the bytes as code page 1252 (which
// keeps every ASCII byte) with the tokenizer, then decodes them.

#include "platform/HtmlEncoding.h"

#include "platform/CodePage.h"
#include "platform/HtmlTokenizer.h"
#include "platform/Text.h"

#include <optional>
#include <string_view>

namespace platform {

namespace {

// Views the bytes as chars without copying; the view lives only as long as the bytes do.
std::string_view asChars(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Compares the first mark.size() bytes; substr clamps, so input shorter than the mark never
// matches.
bool startsWith(std::span<const std::byte> bytes, std::string_view mark) {
    return asChars(bytes).substr(0, mark.size()) == mark;
}

// Joins each pair of bytes into one UTF-16 unit in the order asked; a last odd byte is dropped.
// Example: bytes 41 00 read little-endian give 0x0041, 'A'; read big-endian they give 0x4100.
std::u16string fromUtf16(std::span<const std::byte> bytes, bool bigEndian) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        auto first = std::to_integer<char16_t>(bytes[at]);
        auto second = std::to_integer<char16_t>(bytes[at + 1]);
        text += bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    }
    return text;
}

// A charset name without the spaces and quotes around it.
std::u16string charsetLabel(std::u16string_view text) {
    // Also strips quotes, so charset="utf-8" and charset='utf-8' both give utf-8; quotes inside
    // the name stay.
    auto isSpace = [](char16_t unit) {
        return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\f' ||
               unit == u'"' || unit == u'\'';
    };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return std::u16string(text);
}

// "text/html; charset=utf-8" → "utf-8".
std::optional<std::u16string> charsetOfContentType(std::u16string_view content) {
    // Lower-cased first, so the returned label is lower case too. Traced: "text/html;
    // charset=utf-8" has "charset" at 11 and '=' at 18; with no ';' after it the label is
    // everything from 19, "utf-8".
    auto lowered = lowerCase(content);
    auto at = lowered.find(u"charset");
    if (at == std::u16string::npos)
        return std::nullopt;
    at = lowered.find(u'=', at);
    if (at == std::u16string::npos)
        return std::nullopt;
    auto end = lowered.find(u';', at);
    return charsetLabel(std::u16string_view(lowered).substr(
        at + 1, end == std::u16string::npos ? std::u16string::npos : end - at - 1));
}

// Returns the label of the first meta that declares one: a charset attribute wins even when empty;
// an http-equiv meta whose content holds no charset is passed over and the search goes on.
std::optional<std::u16string> declaredCharset(std::u16string_view source) {
    HtmlTokenizer tokenizer(source);
    HtmlToken token;
    while (tokenizer.next(token)) {
        if (!token.isStartTag(u"meta"))
            continue;
        if (auto* charset = token.attribute(u"charset"))
            return charsetLabel(lowerCase(*charset));
        auto* httpEquiv = token.attribute(u"http-equiv");
        auto* content = token.attribute(u"content");
        if (httpEquiv && content && equalsIgnoringCase(charsetLabel(*httpEquiv), u"content-type")) {
            if (auto charset = charsetOfContentType(*content))
                return charset;
        }
    }
    return std::nullopt;
}

} // namespace

std::u16string decodeHtmlBytes(std::span<const std::byte> bytes) {
    // A byte order mark decides first and is not part of the returned text.
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        return fromUtf8(asChars(bytes.subspan(3)));
    if (startsWith(bytes, "\xFF\xFE"))
        return fromUtf16(bytes.subspan(2), false);
    if (startsWith(bytes, "\xFE\xFF"))
        return fromUtf16(bytes.subspan(2), true);
    // Reading as 1252 first lets the tokenizer find ASCII markup whatever the real encoding; only
    // a UTF-8 label then re-decodes the original bytes, and any other label or none keeps this
    // reading.
    auto asCodePage = fromCodePage1252(asChars(bytes));
    auto charset = declaredCharset(asCodePage);
    if (charset && (*charset == u"utf-8" || *charset == u"utf8"))
        return fromUtf8(asChars(bytes));
    return asCodePage;
}

} // namespace platform
