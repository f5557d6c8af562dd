// Wording of title check problems.

#include "library/engine/check/TitleProblem.h"

#include <array>

namespace engine {

// With where empty the line is just the file and what, e.g. "Tavrex.act: cannot be read".
std::string TitleProblem::line() const {
    std::string text = file + ": ";
    if (!where.empty())
        text += where + ": ";
    return text + what;
}

std::string numbered(std::string_view kind, uint64_t number) {
    return std::string(kind) + ' ' + std::to_string(number);
}

std::string quoted(std::string_view text) {
    static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Quote and backslash are escaped too, so the text's end and its escapes stay unambiguous;
        // byte 0x1B comes out as \x1b, from nibbles 1 and 11.
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
            out += c;
            continue;
        }
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xf];
    }
    return out + '"';
}

} // namespace engine
