// Where an edit control's text lies: the lines it is broken into and the
// x of every caret position in its line, measured as the screen draws the
// text (TextMetrics.h, the same font files). The caret, taps, Up and Down,
// scrolling and the line count all go by it.
//
// A caret position is an offset into the text, 0 to its length. A line
// holds the units from its start to the next line's start; its end (where
// End puts the caret) is before its line break ("\r\n" or "\n") or, for a
// line broken to fit, before the spaces it ends with. An offset belongs to
// the last line starting at or before it, so the position where a line
// was broken to fit is the start of the next line. The empty text has one
// empty line.
#pragma once

#include "platform/FontFiles.h"
#include "platform/LineWrap.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class EditWrap {
    None,   // one line, whatever it holds (a single-line edit)
    Breaks, // a line per line break (multi-line with ES_AUTOHSCROLL)
    Width,  // also broken between words to fit the width (multi-line)
};

class EditLayout {
public:
    // shown: the text as drawn (a password's bullets); width in pixels.
    EditLayout(std::u16string_view shown, const FontSpec&, int dpi, EditWrap, int width);

    size_t lineCount() const { return m_lines.size(); }
    int lineHeight() const { return m_lineHeight; }
    size_t lineOf(size_t offset) const;
    size_t lineStart(size_t line) const;
    size_t lineEnd(size_t line) const;
    // Pixels from the line's left edge to the caret at offset.
    int xOf(size_t offset) const;
    // The caret position of the line nearest to x (never inside a line
    // break or a surrogate pair).
    size_t offsetAt(size_t line, int x) const;

private:
    int widthOf(size_t from, size_t to) const;
    bool isCaretStop(size_t offset) const;

    std::u16string m_text;
    FontSpec m_font;
    int m_dpi;
    std::vector<TextLine> m_lines;
    int m_lineHeight = 0;
};

} // namespace platform
