// Greedy line breaking: a line grows until its next non-space unit would
// pass the width, then ends at the last break (after a run of spaces) or,
// with none, before that unit. Widths are prefix sums, so each unit is
// added once and looked at again at most once when its word moves down.

#include "platform/LineWrap.h"

namespace platform {

namespace {

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

class LineBreaker {
public:
    LineBreaker(std::u16string_view text, std::span<const double> advances, double maxWidth)
        : m_text(text), m_maxWidth(maxWidth), m_offsets(text.size() + 1, 0.0) {
        for (size_t i = 0; i < text.size(); ++i)
            m_offsets[i + 1] = m_offsets[i] + (i < advances.size() ? advances[i] : 0.0);
    }

    std::vector<TextLine> lines() {
        std::vector<TextLine> lines;
        size_t start = 0;
        while (start < m_text.size())
            lines.push_back(lineFrom(start, start));
        if (!m_text.empty() && m_text.back() == u'\n')
            lines.push_back({m_text.size(), 0, 0.0});
        return lines;
    }

private:
    double width(size_t from, size_t to) const { return m_offsets[to] - m_offsets[from]; }

    // The line that starts at start; start moves to the next line's start.
    TextLine lineFrom(size_t start, size_t& next) {
        size_t lastBreak = start;  // where the line may end: after a run of spaces
        size_t visibleEnd = start; // end of the last non-space unit
        size_t breakVisibleEnd = start;
        for (size_t i = start; i < m_text.size(); ++i) {
            char16_t unit = m_text[i];
            if (unit == u'\n') {
                next = i + 1;
                return {start, i + 1 - start, width(start, visibleEnd)};
            }
            if (unit == u' ') {
                if (i + 1 == m_text.size() || m_text[i + 1] != u' ') {
                    lastBreak = i + 1;
                    breakVisibleEnd = visibleEnd;
                }
                continue;
            }
            if (width(start, i + 1) > m_maxWidth && !isLowSurrogate(unit)) {
                if (lastBreak > start) {
                    next = lastBreak;
                    return {start, lastBreak - start, width(start, breakVisibleEnd)};
                }
                size_t end = i > start ? i : characterEnd(i);
                next = end;
                return {start, end - start, width(start, end)};
            }
            visibleEnd = i + 1;
        }
        next = m_text.size();
        return {start, m_text.size() - start, width(start, visibleEnd)};
    }

    // The end of the character that starts at i (past a low surrogate after it).
    size_t characterEnd(size_t i) const {
        size_t end = i + 1;
        while (end < m_text.size() && isLowSurrogate(m_text[end]))
            ++end;
        return end;
    }

    std::u16string_view m_text;
    double m_maxWidth;
    std::vector<double> m_offsets;
};

} // namespace

std::vector<TextLine> wrapLines(std::u16string_view text, std::span<const double> advances,
                                double maxWidth) {
    return LineBreaker(text, advances, maxWidth).lines();
}

} // namespace platform
