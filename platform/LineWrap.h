// Breaking a text into lines that fit a width, given the advance of each
// UTF-16 unit (the second unit of a surrogate pair advances 0).
// - A line breaks after a run of spaces: the spaces stay at the end of the
//   line they end and do not count in its width.
// - A word wider than the width is broken between characters (never inside
//   a surrogate pair); a line holds at least one character, so a single
//   character wider than the width makes a line of its own.
// - '\n' ends its line (it belongs to that line and has no width); a text
//   ending in '\n' has an empty last line.
// Every unit of the text lies in exactly one line, in order; the empty text
// has no lines.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

struct TextLine {
    size_t start = 0;  // first unit
    size_t length = 0; // units, trailing spaces and '\n' included
    double width = 0;  // of the units before the trailing spaces
};

std::vector<TextLine> wrapLines(std::u16string_view text, std::span<const double> advances,
                                double maxWidth);

} // namespace platform
