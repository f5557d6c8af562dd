// The edit control (see Edit.h).

#include "platform/controls/Edit.h"

#include "platform/ChangeNotice.h"
#include "platform/Clipboard.h"
#include "platform/ControlRequest.h"
#include "platform/Dialog.h"
#include "platform/MessageQueue.h"
#include "platform/ScreenLayout.h"
#include "platform/Text.h"
#include "platform/WindowObject.h"
#include "platform/controls/EditLayout.h"
#include "platform/controls/Notify.h"
#include "platform/controls/ScrollBar.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <optional>

namespace platform {

namespace {

// Margins between the border and the text, at 96 dots per inch.
constexpr int kMarginX = 2;
constexpr int kMarginY = 1;

// A surrogate pair is a high unit (D800–DBFF) followed by a low unit (DC00–DFFF).
bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
bool isDigit(char16_t unit) {
    return unit >= u'0' && unit <= u'9';
}
bool isLineBreak(char16_t unit) {
    return unit == u'\r' || unit == u'\n';
}
// Gives VK_A plus the letter's distance from 'A'; 'C' gives VK_A + 2.
constexpr int64_t letterKey(char letter) {
    return VK_A + (letter - 'A');
}
bool isMultiline(uint32_t style) {
    return style & ES_MULTILINE;
}

// A password's characters as bullets: one per unit, so that offsets agree
// with the text.
std::u16string shownText(std::u16string_view text, uint32_t style) {
    if (!(style & ES_PASSWORD))
        return std::u16string(text);
    // Bullets are counted per unit, even for a surrogate pair, so offsets into the layout stay
    // equal to offsets into the text.
    return std::u16string(text.size(), u'\u2022');
}

// One bullet per character, for the description.
std::u16string bullets(std::u16string_view text) {
    // A low unit right after a high unit adds no bullet, so a pair shows as one; "a" plus a pair
    // is three units but two bullets.
    std::u16string shown;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(isLowSurrogate(text[i]) && i > 0 && isHighSurrogate(text[i - 1])))
            shown += u'\u2022';
    return shown;
}

EditWrap wrapOf(uint32_t style) {
    if (!isMultiline(style))
        return EditWrap::None;
    // A single-line edit gets None; a multi-line one gets Breaks with ES_AUTOHSCROLL, else Width.
    return style & ES_AUTOHSCROLL ? EditWrap::Breaks : EditWrap::Width;
}

// Where the lines are drawn, in the edit's client area.
Rect textArea(WindowHandle edit, int lineHeight, const ScreenLayout& layout) {
    Rect window = windowRect(edit);
    uint32_t style = windowStyle(edit);
    int border = style & WS_BORDER ? 1 : 0;
    int left = border + layout.scaleX(kMarginX);
    int top = border + layout.scaleY(kMarginY);
    int scrollBar =
        isMultiline(style) && (style & WS_VSCROLL) ? layout.scaleX(kSystemScrollBarWidth) : 0;
    // The area leaves border and margin on each side and the scroll bar on the right, never below
    // 0; 100 wide with a border at 96 dpi gives left 3 and width 94 less the bar.
    Rect area{left, top, std::max(window.width - 2 * left - scrollBar, 0),
              std::max(window.height - 2 * top, 0)};
    if (!isMultiline(style)) {
        // A single line is centered vertically, but never above the top margin, and is exactly one
        // line high.
        area.y = std::max(top, (window.height - lineHeight) / 2);
        area.height = lineHeight;
    }
    return area;
}

// The strip of a multi-line edit's own scroll bar (WS_VSCROLL) in its
// client area; empty without one.
Rect scrollBarStrip(WindowHandle edit, const ScreenLayout& layout) {
    uint32_t style = windowStyle(edit);
    if (!isMultiline(style) || !(style & WS_VSCROLL))
        return {};
    Rect window = windowRect(edit);
    int border = style & WS_BORDER ? 1 : 0;
    // The bar is never wider than the space inside the border.
    int width =
        std::clamp(layout.scaleX(kSystemScrollBarWidth), 0, std::max(window.width - 2 * border, 0));
    return {window.width - border - width, border, width, std::max(window.height - 2 * border, 0)};
}

// The lines as a scroll bar shows them: one position a line, a page the
// lines shown, the first line shown as the position.
ScrollInfo lineScrollInfo(size_t lineCount, int visibleLines, size_t firstLine) {
    // Range 0 to count - 1, page the visible lines, position the first line shown; 30 lines, 10
    // visible, first 5 gives range 0–29, page 10, position 5.
    return boundedScrollInfo({SIF_ALL, 0, int(lineCount) - 1, visibleLines, int(firstLine), 0});
}

struct Range {
    size_t start = 0;
    size_t end = 0;
    bool empty() const { return start == end; }
};

class Edit : public WindowObject {
public:
    int64_t handleMessage(WindowHandle edit, uint32_t message, int64_t wParam,
                          int64_t lParam) override {
        // The screen is read again and the text followed before every message, so each handler
        // works on the current screen and on a text the program may have set another way.
        m_screen = screenLayout();
        followText(edit);
        switch (message) {
        case WM_SETTEXT: {
            // The default procedure stores the text; followText then takes it up, resetting the
            // caret, the view and the modified flag.
            int64_t done = defaultWindowProcedure(edit, message, wParam, lParam);
            followText(edit);
            return done;
        }
        case WM_CHAR:
            // Control characters, DEL and values above 0xFFFF are not typed; Backspace and Enter
            // arrive as WM_KEYDOWN.
            if (wParam >= 0x20 && wParam != 0x7F && wParam <= 0xFFFF)
                type(edit, char16_t(wParam));
            return 0;
        case WM_KEYDOWN:
            keyDown(edit, wParam);
            return 0;
        case WM_LBUTTONDOWN:
            penDown(edit, parameterPoint(lParam));
            return 0;
        case WM_LBUTTONDBLCLK:
            selectWordAt(edit, parameterPoint(lParam));
            return 0;
        case WM_MOUSEMOVE:
            penMoved(edit, parameterPoint(lParam));
            return 0;
        case WM_LBUTTONUP:
            // The capture is released only when the pen was selecting or dragging the thumb.
            if (std::exchange(m_pen, Pen::Up) != Pen::Up)
                releaseCapture();
            return 0;
        case WM_SETFOCUS:
            notifyCommand(edit, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // A typed high surrogate still waiting for its low half is dropped when the focus
            // leaves.
            m_pendingHigh = 0;
            notifyCommand(edit, EN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            return dialogCode(edit, wParam);
        case WM_SIZE:
            // A new size can change how many lines show, so the first line is bounded again.
            setFirstLine(edit, m_firstLine);
            return 0;
        case WM_VSCROLL:
            scrollBar(edit, wParam);
            return 0;
        case WM_CUT:
            return cut(edit) ? 1 : 0;
        case WM_COPY:
            return copy(edit) ? 1 : 0;
        case WM_PASTE:
            return paste(edit) ? 1 : 0;
        case WM_CLEAR:
            return clear(edit) ? 1 : 0;
        case EM_GETSEL:
            return selectionAnswer(wParam, lParam);
        case EM_SETSEL:
            return select(wParam, lParam) ? 1 : 0;
        case EM_REPLACESEL:
            // The program's replacement skips the read-only, ES_NUMBER and line-break rules; only
            // the limit applies, cutting to fit.
            return lParam && replace(edit, selection(), reinterpret_cast<const char16_t*>(lParam),
                                     Cut::ToFit)
                       ? 1
                       : 0;
        case EM_LIMITTEXT:
            // Zero, negative or too-large limits become kLargestEditLimit; a text already longer
            // than the new limit is kept.
            m_limit = wParam <= 0 || wParam > kLargestEditLimit ? kLargestEditLimit : wParam;
            noteWindowChanged();
            return 1;
        case EM_GETLIMITTEXT:
            return m_limit;
        case EM_GETMODIFY:
            return m_modified ? 1 : 0;
        case EM_SETMODIFY:
            m_modified = wParam != 0;
            noteWindowChanged();
            return 1;
        case EM_SETREADONLY: {
            uint32_t style = windowStyle(edit);
            setWindowStyle(edit, wParam ? style | ES_READONLY : style & ~ES_READONLY);
            return 1;
        }
        case EM_GETLINECOUNT:
            return int64_t(layout(edit).lineCount());
        case EM_GETFIRSTVISIBLELINE:
            return isMultiline(windowStyle(edit)) ? int64_t(m_firstLine) : 0;
        case EM_SCROLL:
            return scrollCommand(edit, wParam);
        case EM_LINESCROLL:
            if (!isMultiline(windowStyle(edit)))
                return 0;
            setFirstLine(edit,
                         int64_t(m_firstLine) + std::clamp<int64_t>(lParam, -INT32_MAX, INT32_MAX));
            return 1;
        case EM_SCROLLCARET:
            scrollToCaret(edit);
            return 1;
        case WM_CONTROLREQUEST:
            return lParam ? answer(edit, *reinterpret_cast<ControlRequest*>(lParam)) : 0;
        default:
            return defaultWindowProcedure(edit, message, wParam, lParam);
        }
    }

    void describe(WindowHandle edit, nlohmann::json& node) const override {
        uint32_t style = windowStyle(edit);
        std::u16string text = windowText(edit);
        bool current = text == m_text; // else the program replaced it: caret at 0
        Range shown = current ? selection() : Range{};
        ScreenLayout screen = screenLayout();
        // A fresh layout is built here, not the cached one, since describe is const and the text
        // may not be m_text; the height 1 given to textArea only serves to get the width.
        EditLayout lines(shownText(text, style), kEditFont, screen.dpiY, wrapOf(style),
                         textArea(edit, 1, screen).width);
        Rect area = textArea(edit, lines.lineHeight(), screen);
        Rect origin = screenRect(edit);
        // Only a password edit overwrites "text", with one bullet per character.
        if (style & ES_PASSWORD)
            node["text"] = toUtf8(bullets(text));
        node["multiline"] = isMultiline(style);
        node["readonly"] = (style & ES_READONLY) != 0;
        node["number"] = (style & ES_NUMBER) != 0;
        node["password"] = (style & ES_PASSWORD) != 0;
        node["limit"] = m_limit;
        node["modified"] = current && m_modified;
        node["selection"] = {shown.start, shown.end};
        node["caret"] = current ? m_caret : 0;
        node["font"] = {{"face", toUtf8(kEditFont.face)}, {"size", kEditFont.pointSize}};
        node["lineHeight"] = lines.lineHeight();
        node["textRect"] = {origin.x + area.x, origin.y + area.y, area.width, area.height};
        if (isMultiline(style)) {
            size_t first = current ? m_firstLine : 0;
            // At least one line counts as visible, even when the area is shorter than a line.
            int visible = std::max(area.height / lines.lineHeight(), 1);
            node["firstLine"] = first;
            node["lineCount"] = lines.lineCount();
            node["visibleLines"] = visible;
            if (Rect strip = scrollBarStrip(edit, screen); strip.width > 0) {
                ScrollBarGeometry shown = scrollBarGeometry(
                    strip.height, strip.width, lineScrollInfo(lines.lineCount(), visible, first),
                    int(first), screen.scaleY(kMinimumThumb));
                node["scrollBar"] = {
                    {"rect", {origin.x + strip.x, origin.y + strip.y, strip.width, strip.height}},
                    {"arrow", shown.arrow},
                    {"thumb", {shown.thumbStart, shown.thumbLength}}};
            }
        }
    }

private:
    enum class Cut {
        Refuse, // typing: what does not fit whole is not typed
        ToFit,  // pasting, EM_REPLACESEL: as much as fits
    };

    // --- The text and the edit's state beside it --------------------------

    // Takes up a text the program put in the window since the edit last
    // looked: the caret to the start, the view to the top, unmodified.
    void followText(WindowHandle edit) {
        std::u16string text = windowText(edit);
        // With the same text nothing is reset; this runs before every message, so the caret and
        // view survive.
        if (text == m_text)
            return;
        m_text = std::move(text);
        m_anchor = m_caret = 0;
        m_firstLine = 0;
        m_modified = false;
        m_goalX.reset();
        m_pendingHigh = 0;
        // Dropping the layout makes the next call to layout build it again from the new text.
        m_layout.reset();
    }

    const EditLayout& layout(WindowHandle edit) {
        uint32_t style = windowStyle(edit);
        int width = textArea(edit, 1, m_screen).width;
        // The layout is rebuilt when the style, text width or dpi changed, or after a reset; the
        // reference stays valid until the next rebuild.
        if (!m_layout || m_layoutStyle != style || m_layoutWidth != width ||
            m_layoutDpi != m_screen.dpiY) {
            m_layout.emplace(shownText(m_text, style), kEditFont, m_screen.dpiY, wrapOf(style),
                             width);
            m_layoutStyle = style;
            m_layoutWidth = width;
            m_layoutDpi = m_screen.dpiY;
        }
        return *m_layout;
    }

    Range selection() const { return {std::min(m_anchor, m_caret), std::max(m_anchor, m_caret)}; }

    bool isReadOnly(WindowHandle edit) const { return windowStyle(edit) & ES_READONLY; }

    // Replaces a range of the text; what would pass the limit is cut (or
    // refused). Notifies the parent; true when the text changed.
    bool replace(WindowHandle edit, Range range, std::u16string inserted, Cut cut) {
        // kept is the length outside the range, room the limit less kept (at least 0): limit 10,
        // text 8, 2 units selected gives room 4, so a 6-unit paste puts in 4 and a typed 6 units
        // would put in none.
        int64_t kept = int64_t(m_text.size()) - int64_t(range.end - range.start);
        size_t room = size_t(std::max<int64_t>(m_limit - kept, 0));
        bool tooLong = inserted.size() > room;
        if (tooLong) {
            inserted.resize(cut == Cut::Refuse ? 0 : room);
            // A cut that ends on a high unit drops it, so no half pair goes in.
            if (!inserted.empty() && isHighSurrogate(inserted.back()))
                inserted.pop_back();
        }
        // With nothing to insert and nothing to remove the text stays; a refused insertion still
        // reports EN_MAXTEXT.
        if (inserted.empty() && range.empty()) {
            if (tooLong)
                notifyCommand(edit, EN_MAXTEXT);
            return false;
        }
        m_text.replace(range.start, range.end - range.start, inserted);
        m_anchor = m_caret = range.start + inserted.size();
        m_modified = true;
        m_goalX.reset();
        m_layout.reset();
        // m_text is set before the window's text, so followText on the next message finds them
        // equal and keeps the caret.
        setWindowText(edit, m_text);
        scrollToCaret(edit);
        // The order is EN_MAXTEXT (only when cut), EN_UPDATE, EN_CHANGE, stopping once a handler
        // has destroyed the edit.
        for (uint32_t code : {EN_MAXTEXT, EN_UPDATE, EN_CHANGE}) {
            if (code == EN_MAXTEXT && !tooLong)
                continue;
            if (!isWindow(edit))
                break;
            notifyCommand(edit, code);
        }
        return true;
    }

    // The person's text over the selection: typing or pasting.
    bool insertAsPerson(WindowHandle edit, std::u16string text, Cut cut) {
        uint32_t style = windowStyle(edit);
        if (style & ES_READONLY)
            return false;
        if (!isMultiline(style))
            text.erase(std::find_if(text.begin(), text.end(), isLineBreak), text.end());
        // One unit that is not an ASCII digit rejects the whole text; empty text passes.
        if ((style & ES_NUMBER) && !std::all_of(text.begin(), text.end(), isDigit))
            return false;
        return replace(edit, selection(), std::move(text), cut);
    }

    void type(WindowHandle edit, char16_t unit) {
        // A high unit waits for its low one; a low unit with none waiting is dropped, and a
        // waiting high unit followed by anything else is lost.
        if (isHighSurrogate(unit)) {
            m_pendingHigh = unit;
            return;
        }
        std::u16string typed(1, unit);
        if (isLowSurrogate(unit)) {
            if (!m_pendingHigh)
                return;
            typed.insert(typed.begin(), m_pendingHigh);
        }
        m_pendingHigh = 0;
        insertAsPerson(edit, std::move(typed), Cut::Refuse);
    }

    // --- Caret positions ----------------------------------------------------

    size_t previousStop(size_t offset) const {
        if (offset == 0)
            return 0;
        // A CR LF and a surrogate pair each count as one step, so the caret never stops between
        // their halves.
        if (offset >= 2 &&
            ((m_text[offset - 2] == u'\r' && m_text[offset - 1] == u'\n') ||
             (isHighSurrogate(m_text[offset - 2]) && isLowSurrogate(m_text[offset - 1]))))
            return offset - 2;
        return offset - 1;
    }

    size_t nextStop(size_t offset) const {
        if (offset >= m_text.size())
            return m_text.size();
        if (offset + 1 < m_text.size() &&
            ((m_text[offset] == u'\r' && m_text[offset + 1] == u'\n') ||
             (isHighSurrogate(m_text[offset]) && isLowSurrogate(m_text[offset + 1]))))
            return offset + 2;
        return offset + 1;
    }

    void moveCaret(WindowHandle edit, size_t to, bool extend) {
        size_t anchor = extend ? m_anchor : to;
        // Nothing moved: no scroll and no change notice.
        if (to == m_caret && anchor == m_anchor)
            return;
        m_caret = to;
        m_anchor = anchor;
        scrollToCaret(edit);
        noteWindowChanged();
    }

    // The caret a number of lines up (negative) or down, at the same x.
    void moveLines(WindowHandle edit, int64_t lines, bool extend) {
        const EditLayout& shown = layout(edit);
        size_t line = shown.lineOf(m_caret);
        // The target is bounded by the lines; on the first or last line the caret stays.
        int64_t target =
            std::clamp<int64_t>(int64_t(line) + lines, 0, int64_t(shown.lineCount()) - 1);
        if (size_t(target) == line)
            return;
        // The goal x is kept across Up and Down, so passing a short line returns to the first
        // column; keyDown drops it for other keys.
        int x = m_goalX.value_or(shown.xOf(m_caret));
        moveCaret(edit, shown.offsetAt(size_t(target), x), extend);
        m_goalX = x;
    }

    size_t offsetAt(WindowHandle edit, Point point) {
        const EditLayout& shown = layout(edit);
        Rect area = textArea(edit, shown.lineHeight(), m_screen);
        int64_t row = point.y < area.y ? -1 : (point.y - area.y) / shown.lineHeight();
        int64_t line =
            std::clamp<int64_t>(int64_t(m_firstLine) + row, 0, int64_t(shown.lineCount()) - 1);
        if (!isMultiline(windowStyle(edit)))
            line = 0;
        return shown.offsetAt(size_t(line), point.x - area.x);
    }

    // --- Keys and the pen ---------------------------------------------------

    void keyDown(WindowHandle edit, int64_t key) {
        // With Control held only controlKey acts; Ctrl+Left, for one, does nothing.
        uint32_t modifiers = MessageQueue::current()->modifiers();
        bool shift = modifiers & Accelerator::kShift;
        if (modifiers & Accelerator::kControl) {
            controlKey(edit, key);
            return;
        }
        bool multiline = isMultiline(windowStyle(edit));
        Range selected = selection();
        if (key != VK_UP && key != VK_DOWN && key != VK_PRIOR && key != VK_NEXT)
            m_goalX.reset();
        switch (key) {
        case VK_LEFT:
            // Without Shift, a selection collapses to its start or end instead of the caret
            // moving.
            moveCaret(edit, !shift && !selected.empty() ? selected.start : previousStop(m_caret),
                      shift);
            return;
        case VK_RIGHT:
            moveCaret(edit, !shift && !selected.empty() ? selected.end : nextStop(m_caret), shift);
            return;
        case VK_HOME:
            // Home and End go to the start and end of the caret's line in the layout.
            moveCaret(edit, layout(edit).lineStart(layout(edit).lineOf(m_caret)), shift);
            return;
        case VK_END:
            moveCaret(edit, layout(edit).lineEnd(layout(edit).lineOf(m_caret)), shift);
            return;
        case VK_UP:
        case VK_DOWN:
            if (multiline)
                moveLines(edit, key == VK_UP ? -1 : 1, shift);
            return;
        case VK_PRIOR:
        case VK_NEXT:
            if (multiline)
                moveLines(edit, key == VK_PRIOR ? -visibleLines(edit) : visibleLines(edit), shift);
            return;
        case VK_BACK:
        case VK_DELETE:
            if (isReadOnly(edit))
                return;
            // With no selection, Backspace removes the step before the caret and Delete the step
            // after it, such as a whole CR LF; at the text's ends the range is empty and nothing
            // changes.
            if (selected.empty())
                selected = key == VK_BACK ? Range{previousStop(m_caret), m_caret}
                                          : Range{m_caret, nextStop(m_caret)};
            if (!selected.empty())
                replace(edit, selected, u"", Cut::ToFit);
            return;
        case VK_RETURN:
            // In a dialog Enter inserts a line break only with ES_WANTRETURN; outside a dialog
            // every multi-line edit takes it.
            if (multiline && ((windowStyle(edit) & ES_WANTRETURN) || !dialogOf(edit)))
                insertAsPerson(edit, u"\r\n", Cut::Refuse);
            return;
        default:
            return;
        }
    }

    void controlKey(WindowHandle edit, int64_t key) {
        switch (key) {
        case letterKey('A'):
            selectAll();
            return;
        case letterKey('C'):
            copy(edit);
            return;
        case letterKey('X'):
            cut(edit);
            return;
        case letterKey('V'):
            paste(edit);
            return;
        default:
            return;
        }
    }

    void penDown(WindowHandle edit, Point point) {
        // A tap on the edit's own scroll bar scrolls without taking the focus or moving the caret.
        if (Rect strip = scrollBarStrip(edit, m_screen); strip.contains(point.x, point.y)) {
            penOnScrollBar(edit, strip, point.y - strip.y);
            return;
        }
        setFocus(edit);
        // The edit can be gone after setFocus, so it is checked before going on.
        if (!isWindow(edit))
            return;
        bool extend = MessageQueue::current()->modifiers() & Accelerator::kShift;
        m_goalX.reset();
        moveCaret(edit, offsetAt(edit, point), extend);
        m_pen = Pen::Selecting;
        // With the capture, moves outside the edit keep extending the selection until the pen is
        // lifted.
        setCapture(edit);
    }

    void penMoved(WindowHandle edit, Point point) {
        if (m_pen == Pen::Selecting) {
            moveCaret(edit, offsetAt(edit, point), true);
        } else if (m_pen == Pen::Thumb) {
            Rect strip = scrollBarStrip(edit, m_screen);
            // The pen's place less where the thumb was grabbed gives the thumb's new start, so the
            // thumb stays under the pen where it was held.
            setFirstLine(edit, scrollPositionForThumb(stripGeometry(edit, strip), lineScroll(edit),
                                                      point.y - strip.y - m_thumbGrab));
        }
    }

    // A tap on the edit's own scroll bar scrolls its lines as a scroll bar
    // control's parent would; the thumb is dragged.
    void penOnScrollBar(WindowHandle edit, const Rect& strip, int along) {
        ScrollBarGeometry geometry = stripGeometry(edit, strip);
        int64_t first = int64_t(m_firstLine);
        switch (scrollBarPartAt(geometry, along)) {
        case ScrollBarPart::LineUp:
            setFirstLine(edit, first - 1);
            return;
        case ScrollBarPart::LineDown:
            setFirstLine(edit, first + 1);
            return;
        case ScrollBarPart::PageUp:
            setFirstLine(edit, first - visibleLines(edit));
            return;
        case ScrollBarPart::PageDown:
            setFirstLine(edit, first + visibleLines(edit));
            return;
        case ScrollBarPart::Thumb:
            m_pen = Pen::Thumb;
            m_thumbGrab = along - geometry.thumbStart;
            setCapture(edit);
            return;
        default:
            return;
        }
    }

    ScrollInfo lineScroll(WindowHandle edit) {
        return lineScrollInfo(layout(edit).lineCount(), visibleLines(edit), m_firstLine);
    }

    ScrollBarGeometry stripGeometry(WindowHandle edit, const Rect& strip) {
        return scrollBarGeometry(strip.height, strip.width, lineScroll(edit), int(m_firstLine),
                                 m_screen.scaleY(kMinimumThumb));
    }

    void selectWordAt(WindowHandle edit, Point point) {
        setFocus(edit);
        if (!isWindow(edit))
            return;
        // A word is any run of units other than space and line breaks; punctuation and tabs belong
        // to it.
        auto isWordUnit = [](char16_t unit) { return unit != u' ' && !isLineBreak(unit); };
        size_t at = offsetAt(edit, point);
        size_t start = at;
        while (start > 0 && isWordUnit(m_text[start - 1]))
            --start;
        size_t end = at;
        while (end < m_text.size() && isWordUnit(m_text[end]))
            ++end;
        // The anchor goes to the word's start and the caret extends to its end.
        m_anchor = start;
        moveCaret(edit, end, true);
    }

    int64_t dialogCode(WindowHandle edit, int64_t key) const {
        int64_t code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
        uint32_t style = windowStyle(edit);
        // All keys are asked for only for Enter, and only in a multi-line edit with ES_WANTRETURN.
        if (key == VK_RETURN && isMultiline(style) && (style & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }

    // --- Selection and the clipboard ----------------------------------------

    int64_t selectionAnswer(int64_t startOut, int64_t endOut) const {
        Range selected = selection();
        if (startOut)
            *reinterpret_cast<uint32_t*>(startOut) = uint32_t(selected.start);
        if (endOut)
            *reinterpret_cast<uint32_t*>(endOut) = uint32_t(selected.end);
        // Both ends are written as 32-bit values; the answer packs start low and end high, so 3 to
        // 7 gives 0x70003, and -1 when the end does not fit in 16 bits.
        if (selected.end > 0xFFFF)
            return -1;
        return int64_t(selected.start | (selected.end << 16));
    }

    bool select(int64_t anchor, int64_t caret) {
        // -1 may come as a 64-bit -1 or as 0xFFFFFFFF; an anchor of -1 removes the selection and
        // keeps the caret, a caret of -1 means the text's end.
        auto isMinusOne = [](int64_t value) { return value == -1 || value == 0xFFFFFFFF; };
        if (isMinusOne(anchor)) {
            m_anchor = m_caret;
            noteWindowChanged();
            return true;
        }
        if (isMinusOne(caret))
            caret = int64_t(m_text.size());
        auto inText = [&](int64_t value) { return value >= 0 && size_t(value) <= m_text.size(); };
        // An end outside the text changes nothing; the anchor may lie after the caret, since
        // selection orders them.
        if (!inText(anchor) || !inText(caret))
            return false;
        m_anchor = size_t(anchor);
        m_caret = size_t(caret);
        m_goalX.reset();
        noteWindowChanged();
        return true;
    }

    void selectAll() {
        m_anchor = 0;
        m_caret = m_text.size();
        noteWindowChanged();
    }

    bool copy(WindowHandle edit) {
        Range selected = selection();
        // An empty selection or a password is never copied, and the answer is then false.
        if (selected.empty() || (windowStyle(edit) & ES_PASSWORD))
            return false;
        setClipboardText(
            std::u16string_view(m_text).substr(selected.start, selected.end - selected.start));
        return true;
    }

    bool cut(WindowHandle edit) {
        // Cutting removes only what copy put on the clipboard, so a password or empty selection is
        // left alone.
        if (isReadOnly(edit) || !copy(edit))
            return false;
        return replace(edit, selection(), u"", Cut::ToFit);
    }

    bool paste(WindowHandle edit) {
        auto text = clipboardText();
        // Pasting follows the person's rules: read-only, ES_NUMBER and line breaks apply, and the
        // text is cut to the limit.
        return text && !text->empty() && insertAsPerson(edit, *text, Cut::ToFit);
    }

    bool clear(WindowHandle edit) {
        if (isReadOnly(edit) || selection().empty())
            return false;
        return replace(edit, selection(), u"", Cut::ToFit);
    }

    // --- Scrolling ------------------------------------------------------------

    int visibleLines(WindowHandle edit) {
        int height = layout(edit).lineHeight();
        // At least one line counts as visible.
        return std::max(textArea(edit, height, m_screen).height / height, 1);
    }

    size_t lastFirstLine(WindowHandle edit) {
        size_t count = layout(edit).lineCount();
        size_t visible = size_t(visibleLines(edit));
        // The last first line that still fills the view: 25 lines with 10 visible gives 15.
        return count > visible ? count - visible : 0;
    }

    // Shows line first at the top (kept within the text); the lines moved.
    int64_t setFirstLine(WindowHandle edit, int64_t first) {
        if (!isMultiline(windowStyle(edit)))
            return 0;
        // The answer is the number of lines moved, which EM_SCROLL reports.
        size_t bounded = size_t(std::clamp<int64_t>(first, 0, int64_t(lastFirstLine(edit))));
        int64_t moved = int64_t(bounded) - int64_t(m_firstLine);
        if (moved != 0) {
            m_firstLine = bounded;
            noteWindowChanged();
        }
        return moved;
    }

    void scrollToCaret(WindowHandle edit) {
        if (!isMultiline(windowStyle(edit)))
            return;
        size_t line = layout(edit).lineOf(m_caret);
        size_t visible = size_t(visibleLines(edit));
        if (line < m_firstLine)
            setFirstLine(edit, int64_t(line));
        else if (line >= m_firstLine + visible)
            setFirstLine(edit, int64_t(line + 1 - visible));
    }

    std::optional<int64_t> scrollStep(WindowHandle edit, uint32_t code) {
        switch (code) {
        case SB_LINEUP:
            return -1;
        case SB_LINEDOWN:
            return 1;
        case SB_PAGEUP:
            return -visibleLines(edit);
        case SB_PAGEDOWN:
            return visibleLines(edit);
        default:
            return std::nullopt;
        }
    }

    int64_t scrollCommand(WindowHandle edit, int64_t wParam) {
        auto step = scrollStep(edit, uint32_t(wParam));
        if (!step || !isMultiline(windowStyle(edit)))
            return 0;
        int64_t moved = setFirstLine(edit, int64_t(m_firstLine) + *step);
        // The high word is 1 and the low word the lines moved as 16 bits: -3 moved gives 0x1FFFD.
        return (int64_t(1) << 16) | int64_t(uint16_t(int16_t(moved)));
    }

    void scrollBar(WindowHandle edit, int64_t wParam) {
        uint32_t code = scrollParameterCode(wParam);
        if (auto step = scrollStep(edit, code))
            setFirstLine(edit, int64_t(m_firstLine) + *step);
        else if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
            setFirstLine(edit, scrollParameterPosition(wParam));
        else if (code == SB_TOP || code == SB_BOTTOM)
            setFirstLine(edit, code == SB_TOP ? 0 : int64_t(lastFirstLine(edit)));
    }

    // --- Requests of the screen -----------------------------------------------

    int64_t answer(WindowHandle edit, ControlRequest& request) {
        const nlohmann::json& arguments = request.arguments;
        // Only integer JSON values are read; any other value counts as missing.
        auto number = [&](const char* key) -> std::optional<int64_t> {
            auto found = arguments.find(key);
            if (found == arguments.end() || !found->is_number_integer())
                return std::nullopt;
            return found->get<int64_t>();
        };
        if (request.action == "replace") {
            auto text = arguments.find("text");
            if (text == arguments.end() || !text->is_string())
                return 0;
            // The text goes over the selection as the person's would; 1 says handled, result
            // whether the text changed.
            request.result =
                insertAsPerson(edit, fromUtf8(text->get<std::string>()), Cut::ToFit) ? 1 : 0;
            return 1;
        }
        if (request.action == "select") {
            auto start = number("start");
            auto end = number("end");
            if (!start || !end)
                return 0;
            request.result = select(*start, *end) ? 1 : 0;
            return 1;
        }
        if (request.action == "scroll") {
            auto line = number("line");
            // A scroll request to a single-line edit is not handled.
            if (!line || !isMultiline(windowStyle(edit)))
                return 0;
            setFirstLine(edit, *line);
            request.result = 1;
            return 1;
        }
        return 0;
    }

    std::u16string m_text; // the window's text as the edit last saw it
    size_t m_anchor = 0;   // the selection runs from the anchor to the caret
    size_t m_caret = 0;
    // The first line shown; stays 0 in a single-line edit.
    size_t m_firstLine = 0;
    // Counted in UTF-16 units.
    int64_t m_limit = kDefaultEditLimit;
    bool m_modified = false;
    enum class Pen { Up, Selecting, Thumb };
    Pen m_pen = Pen::Up;                // down, dragging a selection or the scroll bar's thumb
    int m_thumbGrab = 0;                // where along the thumb the pen holds it
    std::optional<int> m_goalX;         // the x Up and Down keep to
    char16_t m_pendingHigh = 0;         // the first half of a typed surrogate pair
    std::optional<EditLayout> m_layout; // of m_text, for the style and width below
    // The style, width and dpi the cached layout was built for.
    uint32_t m_layoutStyle = 0;
    int m_layoutWidth = 0;
    int m_layoutDpi = 0;
    ScreenLayout m_screen; // the screen as the message being handled found it
};

bool g_registered = registerWindowClass(objectWindowClass<Edit>(kEditClass));

} // namespace

} // namespace platform
