// Laying out an edit control's text (see EditLayout.h). Without the font
// files the text is measured by TextMeasure's estimate, so that an edit
// still works, only less exactly placed.

#include "platform/controls/EditLayout.h"

#include "platform/TextMeasure.h"
#include "platform/TextMetrics.h"

#include <algorithm>
#include <climits>

namespace platform {

namespace {

// Matches the second unit of a UTF-16 surrogate pair. An offset on one would split a character, so
// it is neither a caret stop nor given a width of its own.
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

TextFont estimateFont(const FontSpec& font) {
    return TextFont{font.face, font.pointSize, font.bold, font.italic};
}

// Breaks passes INT_MAX as the width, so only line breaks split lines. Without font files,
// wrapText gives nothing and the per-unit estimate is used instead.
std::vector<TextLine> linesOf(std::u16string_view text, const FontSpec& font, int dpi,
                              EditWrap wrap, int width) {
    if (wrap == EditWrap::None)
        return {TextLine{0, text.size(), 0}};
    // A negative width wraps as 0, so -5 behaves like 0.
    int maxWidth = wrap == EditWrap::Width ? std::max(width, 0) : INT_MAX;
    if (auto lines = wrapText(font, dpi, text, maxWidth))
        return *lines;
    // Control units such as '\r', '\n' and tab, and low surrogates, advance 0. Every other unit is
    // measured alone, so a pair's width is measured from its first unit.
    std::vector<double> advances(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        advances[i] = text[i] < 0x20 || isLowSurrogate(text[i])
                          ? 0.0
                          : measureTextLine(estimateFont(font), text.substr(i, 1), dpi, dpi).width;
    return wrapLines(text, advances, maxWidth);
}

} // namespace

EditLayout::EditLayout(std::u16string_view shown, const FontSpec& font, int dpi, EditWrap wrap,
                       int width)
    : m_text(shown), m_font(font), m_dpi(dpi), m_lines(linesOf(shown, font, dpi, wrap, width)) {
    // Keeps at least one line, so m_lines.size() - 1 below never wraps around.
    if (m_lines.empty())
        m_lines.push_back({0, 0, 0});
    auto metrics = measureFont(font, dpi);
    m_lineHeight =
        metrics ? metrics->lineHeight : measureTextLine(estimateFont(font), u"", dpi, dpi).height;
    // The estimate's height of the empty string can be 0. Raising it to 1 keeps every line at
    // least one pixel tall.
    m_lineHeight = std::max(m_lineHeight, 1);
}

size_t EditLayout::lineOf(size_t offset) const {
    auto after = std::upper_bound(m_lines.begin(), m_lines.end(), offset,
                                  [](size_t at, const TextLine& line) { return at < line.start; });
    return after == m_lines.begin() ? 0 : size_t(after - m_lines.begin()) - 1;
}

size_t EditLayout::lineStart(size_t line) const {
    return m_lines[std::min(line, m_lines.size() - 1)].start;
}

size_t EditLayout::lineEnd(size_t line) const {
    const TextLine& shown = m_lines[std::min(line, m_lines.size() - 1)];
    size_t end = shown.start + shown.length;
    // A line "ab \r\n" at 0 with length 5 ends at 3. Its space stays, because trimming spaces is
    // only for lines broken to fit.
    if (end > shown.start && m_text[end - 1] == u'\n') {
        --end;
        if (end > shown.start && m_text[end - 1] == u'\r')
            --end;
        return end;
    }
    // The last line is never trimmed, since it was not broken to fit.
    if (line + 1 < m_lines.size())
        while (end > shown.start && m_text[end - 1] == u' ')
            --end;
    return end;
}

int EditLayout::widthOf(size_t from, size_t to) const {
    std::u16string_view part = std::u16string_view(m_text).substr(from, to - from);
    // Font-file measurement comes first, and the estimator is the fallback.
    if (auto size = measureText(m_font, m_dpi, part))
        return size->width;
    return measureTextLine(estimateFont(m_font), part, m_dpi, m_dpi).width;
}

bool EditLayout::isCaretStop(size_t offset) const {
    return offset == 0 || offset >= m_text.size() || !isLowSurrogate(m_text[offset]);
}

int EditLayout::xOf(size_t offset) const {
    size_t start = lineStart(lineOf(offset));
    // An offset past the text is measured to the text's end.
    return widthOf(start, std::clamp(offset, start, m_text.size()));
}

size_t EditLayout::offsetAt(size_t line, int x) const {
    size_t start = lineStart(line);
    size_t end = lineEnd(line);
    // Widths grow with the offset: the first stop at or past x, or the one
    // before it when that is nearer.
    size_t low = start;
    size_t high = end;
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        // With x = 12 and widths 0, 8, 16 at start, start+1, start+2, the search ends at start+2.
        if (widthOf(start, middle) < x)
            low = middle + 1;
        else
            high = middle;
    }
    // Moves forward off a low surrogate, so the caret never lands inside a pair.
    size_t after = low;
    while (after < end && !isCaretStop(after))
        ++after;
    size_t before = after;
    do {
        if (before == start)
            break;
        --before;
    } while (!isCaretStop(before));
    // Ties go to the earlier stop. In the example, 12-8 equals 16-12, so start+1 wins.
    if (before != after && x - widthOf(start, before) <= widthOf(start, after) - x)
        return before;
    return after;
}

} // namespace platform
