// Rules for the 8-bit texts that title files keep (stored names, index
// terms, topic titles, contents labels): what a text must be for the
// readers to give it back as it was written. zento make refuses a source
// text that breaks them, and zento check reports a stored one that does.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

// Bytes 0x00 to 0x1F and 0x7F: a zero ends a text early when it is read, and
// the others never stand in a name or label that is shown or typed.
constexpr bool isControlByte(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

// Where the first control byte of text stands; none when it has none.
std::optional<size_t> firstControlByte(std::string_view text);

// Whether an index term begins or ends with a character that reading trims
// from an entry's name (space, tab, CR, LF) or that a lookup trims from the
// typed text ('.' and the same blanks): such a term is never found by its
// own text.
bool hasTrimmedEdge(std::string_view term);

// Whether a stored name is a path inside the title's folder: plain file
// names separated by '/', none empty, "." or "..", and none holding '\',
// ':' or a control byte. The store writes out no file under any other name.
bool staysInTitleFolder(std::string_view name);

} // namespace engine
