// Character references of HTML text: "&amp;", "&#233;", "&#x1F48A;".
// The named set is that of HTML 4 (252 names) with "&apos;" and the
// upper-case aliases "&AMP;", "&COPY;", "&GT;", "&LT;", "&QUOT;", "&REG;".
// Rules, as browsers read old pages:
// - A name needs its ';' except the Latin-1 names and amp, lt, gt, quot,
//   which also stand without it ("&copy 2001", "&nbsp&nbsp"); then the
//   longest such name that starts the letters is taken ("&notit" is "¬it").
//   Inside an attribute value a name without ';' followed by '=' or a letter
//   or digit stays as written, so "page.htm?a=1&copy=2" keeps its query.
// - A number is decimal ("&#38;") or hexadecimal ("&#x26;"), ';' optional.
//   A number above U+FFFF becomes a surrogate pair. 0, a surrogate and
//   anything above U+10FFFF become U+FFFD; 128 to 159 are read as code page
//   1252 ("&#150;" is an en dash), as every browser does.
// - Anything else ("&", "& ", "&#;", "&unknown;") stays literally as written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class ReferenceContext { Text, AttributeValue };

struct CharacterReference {
    char32_t codePoint = 0;
    size_t length = 0; // source units the reference takes, '&' included
};

// The reference that starts at text[0] ('&'), or none when the text there is
// no reference and its '&' is a literal.
std::optional<CharacterReference> readCharacterReference(std::u16string_view text,
                                                         ReferenceContext);

// The text with every reference decoded.
std::u16string decodeCharacterReferences(std::u16string_view text, ReferenceContext);

// Appends one code point as UTF-16 (a surrogate pair above U+FFFF).
void appendCodePoint(std::u16string& out, char32_t codePoint);

} // namespace platform
