// The edit control (class "EDIT"): a field of text the person types into,
// single-line or, with ES_MULTILINE, multi-line.
//
// The text is the window's text: WM_GETTEXT, windowText and the tree read
// it, and WM_SETTEXT or setWindowText replace it. The edit keeps beside it
// the caret and selection, the first visible line, the limit and the
// modified flag; when it finds the text replaced by the program (WM_SETTEXT
// or setWindowText) the caret goes to the start, the view to the first
// line and the modified flag is cleared, and no notification is sent.
//
// Styles: ES_MULTILINE; ES_AUTOHSCROLL (a multi-line edit breaks lines only
// at line breaks; without it, also between words to fit its width);
// ES_READONLY (the person can move and select, not change; EM_SETREADONLY
// sets it); ES_NUMBER (the person can type digits 0 to 9 only, as on the
// handheld: other characters, and pastes holding any, are refused; a field
// that takes decimals, such as the formula window's, filters characters
// itself); ES_PASSWORD (shown and described as one "•" per character, not
// copied or cut); ES_WANTRETURN (in a dialog, Enter makes a new line of a
// multi-line edit instead of pressing the default button; outside dialogs
// a multi-line edit always takes Enter); WS_VSCROLL (a multi-line edit
// shows its own scroll bar in a strip at the right, kSystemScrollBarWidth
// wide); WS_BORDER (a one-pixel frame).
//
// The person's input:
//   - WM_CHAR types a character (replacing the selection); control
//     characters (below U+0020) are not typed: Backspace, Enter and Delete
//     act as keys. A surrogate pair arrives as two WM_CHAR and is typed
//     whole.
//   - WM_KEYDOWN: Left / Right (a character; "\r\n" and surrogate pairs
//     are one), Home / End (the line), Up / Down and Page Up / Page Down
//     (multi-line: a line or a screenful, keeping the caret's x), all
//     extending the selection with Shift; Backspace and Delete (the
//     selection, else the character before / after the caret); Enter
//     (multi-line: a new line, "\r\n"); Control with A (select all), C
//     (copy), X (cut) and V (paste). Up and Down do nothing in a
//     single-line edit.
//   - a tap takes the focus and puts the caret at the character boundary
//     nearest the pen (Shift: extends the selection); dragging selects; a
//     double tap selects the word. On the edit's own scroll bar (the strip
//     of a WS_VSCROLL multi-line edit) a tap scrolls a line (arrows) or a
//     screenful (track) and the thumb is dragged, without taking the focus
//     or moving the caret.
// What the person changes (typing, deleting, cutting, pasting, clearing)
// and EM_REPLACESEL send EN_UPDATE then EN_CHANGE to the parent and set the
// modified flag; what would pass the limit is cut (typing: refused) and
// sends EN_MAXTEXT. The focus sends EN_SETFOCUS / EN_KILLFOCUS.
//
// Messages:
//   EM_GETSEL        wParam, lParam: uint32_t* for the start and end (either
//                    may be null); answers start | end << 16 (-1 when either
//                    is past 65535, as on the handheld)
//   EM_SETSEL        wParam: start (the anchor), lParam: end (the caret);
//                    end -1: the end of the text; start -1: no selection,
//                    the caret stays. 1, or 0 (nothing changes) when a
//                    position lies outside the text.
//   EM_REPLACESEL    lParam: const char16_t*, zero-terminated; replaces the
//                    selection (also in a read-only edit: it is the
//                    program's); 1 when the text changed
//   EM_LIMITTEXT / EM_SETLIMITTEXT  wParam: the most units the person may
//                    bring the text to (0: 0x7FFFFFFE); default 30000; a
//                    longer text already there stays
//   EM_GETLIMITTEXT  the limit
//   EM_GETMODIFY / EM_SETMODIFY (wParam)  the modified flag
//   EM_SETREADONLY   wParam: read-only or not; 1
//   EM_GETLINECOUNT  the lines as shown (1 for an empty or single-line edit)
//   EM_GETFIRSTVISIBLELINE  the first line shown (0 for a single-line edit)
//   EM_SCROLL        wParam: SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN;
//                    answers 1 << 16 | the lines moved (16 bits, signed),
//                    0 for a single-line edit or another code
//   EM_LINESCROLL    lParam: lines to scroll (kept within the text); 1, or 0
//                    for a single-line edit
//   EM_SCROLLCARET   scrolls the caret into view
//   WM_VSCROLL       the edit's own scroll bar: line, page, top, bottom and
//                    thumb codes (ScrollBar.h's scrollParameter)
//   WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR  on the selection, with the
//                    clipboard (Clipboard.h); 1 when done. A single-line
//                    edit pastes up to the first line break.
//   WM_GETDLGCODE    the characters and arrows; Enter too for a multi-line
//                    ES_WANTRETURN edit
//
// Control requests:
//   "replace" {"text": t}   the person types or pastes t over the selection
//                           (the rules above apply; result 1 when the text
//                           changed)
//   "select" {"start": s, "end": e}  the person selects, as EM_SETSEL
//   "scroll" {"line": n}    the person scrolled a multi-line edit to line n
//                           (kept within the text)
//
// Described with "text" (bullets for a password), "multiline",
// "readonly", "number", "password", "limit", "modified", "selection"
// ([start, end]), "caret", "font" ({"face", "size"} in points),
// "lineHeight" and "textRect" ([x, y, width, height] in screen pixels:
// where the lines are drawn, one lineHeight apart), and for a multi-line
// edit "firstLine", "lineCount" and "visibleLines", with WS_VSCROLL also
// "scrollBar": {"rect" (screen pixels), "arrow", "thumb" ([start, length]
// from its top)}, the geometry of a scroll bar (ScrollBar.h) over the
// lines: one position a line, a page of visibleLines, at firstLine.
#pragma once

#include "platform/FontFiles.h"
#include "platform/Window.h"

#include <string>
#include <utility>

namespace platform {

inline constexpr char16_t kEditClass[] = u"EDIT";

inline constexpr int64_t kDefaultEditLimit = 30000;
inline constexpr int64_t kLargestEditLimit = 0x7FFFFFFE;

// The font edits show their text in.
inline const FontSpec kEditFont{u"Tahoma", 8, false, false};

// Typed helpers.
inline std::u16string editText(WindowHandle edit) {
    return windowText(edit);
}
inline bool setEditText(WindowHandle edit, const std::u16string& text) {
    return sendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<int64_t>(text.c_str())) != 0;
}
// [start, end] of the selection (the caret is at one end).
inline std::pair<uint32_t, uint32_t> editSelection(WindowHandle edit) {
    uint32_t start = 0, end = 0;
    sendMessage(edit, EM_GETSEL, reinterpret_cast<int64_t>(&start),
                reinterpret_cast<int64_t>(&end));
    return {start, end};
}
inline bool setEditSelection(WindowHandle edit, int64_t anchor, int64_t caret) {
    return sendMessage(edit, EM_SETSEL, anchor, caret) != 0;
}
inline bool replaceEditSelection(WindowHandle edit, const std::u16string& text) {
    return sendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<int64_t>(text.c_str())) != 0;
}
inline void setEditLimit(WindowHandle edit, int64_t units) {
    sendMessage(edit, EM_LIMITTEXT, units, 0);
}
inline bool isEditModified(WindowHandle edit) {
    return sendMessage(edit, EM_GETMODIFY, 0, 0) != 0;
}
inline void setEditModified(WindowHandle edit, bool modified) {
    sendMessage(edit, EM_SETMODIFY, modified ? 1 : 0, 0);
}
inline void setEditReadOnly(WindowHandle edit, bool readOnly) {
    sendMessage(edit, EM_SETREADONLY, readOnly ? 1 : 0, 0);
}
inline int editLineCount(WindowHandle edit) {
    return int(sendMessage(edit, EM_GETLINECOUNT, 0, 0));
}
inline int editFirstVisibleLine(WindowHandle edit) {
    return int(sendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
}

} // namespace platform
