// The combo box control (class "COMBOBOX"), as a drop-down list
// (CBS_DROPDOWNLIST): a field showing the chosen item and a list of items
// that drops down below it to choose from. The screen draws the list; the
// control keeps the items, the choice and whether the list is dropped.
// The window's text is the chosen item's text (empty with none).
//
// Its height: as on the handheld, a combo box made taller than two lines
// (kComboFieldHeight) takes one line for its field and the rest as the
// height of its dropped list ("a list with a 100-pixel drop-down
// extent"); one made lower keeps its height, and its list
// kDefaultDropHeight. Moving it to such a height later does the same.
//
// Messages (indexes count from 0; CB_ERR is -1):
//   CB_ADDSTRING      lParam: const char16_t* text; appends, answers the
//                     index (CB_ERR for a null text)
//   CB_INSERTSTRING   wParam: index (0..count, or -1 for the end), lParam:
//                     text; answers the index, CB_ERR outside
//   CB_DELETESTRING   wParam: index; answers the count left, CB_ERR outside
//   CB_RESETCONTENT   removes every item
//   CB_GETCOUNT       the number of items
//   CB_GETCURSEL      the chosen index, CB_ERR with none
//   CB_SETCURSEL      wParam: index, or -1 for none; answers the index
//                     (CB_ERR for -1, and outside the items, changing
//                     nothing). No notification: the program chose.
//   CB_GETLBTEXTLEN   wParam: index; the item's length, CB_ERR outside
//   CB_GETLBTEXT      wParam: index, lParam: ComboItemText* {buffer,
//                     capacity}; at most capacity - 1 units and a zero are
//                     written; answers the units written, CB_ERR outside
//                     or for no buffer
//   CB_SETITEMDATA    wParam: index, lParam: data; 1, CB_ERR outside
//   CB_GETITEMDATA    wParam: index; the data, CB_ERR outside
//   CB_FINDSTRINGEXACT wParam: index to search after (-1: from the start),
//                     lParam: text; the first item (wrapping round) whose
//                     text equals it without regard to case, CB_ERR none
//   CB_SHOWDROPDOWN   wParam: drop or close the list (CBN_DROPDOWN /
//                     CBN_CLOSEUP when that changes it); answers 1
//   CB_GETDROPPEDSTATE  1 when the list is dropped
//   WM_SETTEXT        chooses the item with exactly that text (CB_ERR with
//                     none, changing nothing)
//
// The person's input, with WM_COMMAND notifications to the parent:
//   - a tap drops the list (CBN_DROPDOWN, sent before it shows so the
//     parent can make it wider) or closes it (CBN_CLOSEUP), and takes the
//     focus (CBN_SETFOCUS; CBN_KILLFOCUS and closing when it goes);
//   - choosing an item in the dropped list (the "select" request below):
//     CBN_SELCHANGE when the choice changed, then CBN_SELENDOK, then the
//     list closes (CBN_CLOSEUP);
//   - keys with the list closed: Up / Down the previous / next item, Home /
//     End the first / last, a character the next item starting with it:
//     CBN_SELCHANGE and CBN_SELENDOK; F4 drops the list;
//   - keys with the list dropped: Up / Down / Home / End move the choice
//     (CBN_SELCHANGE); Enter ends it (CBN_SELENDOK, CBN_CLOSEUP); Escape
//     closes (CBN_SELENDCANCEL, CBN_CLOSEUP); F4 closes as Enter does.
//     While dropped it asks a dialog for every key (WM_GETDLGCODE).
//
// Control requests:
//   "select" {"row": n} or {"text": t} (exact, else without regard to
//            case): the person chooses that item, as above; result 0 when
//            there is none ("activate" is accepted: choosing is the tap)
//   "drop"   {"open": bool}: the person drops or closes the list
//
// Described with "items" ([texts]), "selected" (index, or -1), "dropped"
// and "dropHeight" (pixels).
#pragma once

#include "platform/Window.h"

#include <string>
#include <string_view>

namespace platform {

inline constexpr char16_t kComboBoxClass[] = u"COMBOBOX";

// At 96 dots per inch.
inline constexpr int kComboFieldHeight = 20;
inline constexpr int kDefaultDropHeight = 100;

struct ComboItemText {
    char16_t* buffer = nullptr;
    int64_t capacity = 0; // in UTF-16 units, the terminating zero included
};

// Typed helpers.
inline int addComboItem(WindowHandle combo, const std::u16string& text) {
    return int(sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<int64_t>(text.c_str())));
}
inline int comboCount(WindowHandle combo) {
    return int(sendMessage(combo, CB_GETCOUNT, 0, 0));
}
inline int comboSelection(WindowHandle combo) {
    return int(sendMessage(combo, CB_GETCURSEL, 0, 0));
}
inline bool setComboSelection(WindowHandle combo, int index) {
    return sendMessage(combo, CB_SETCURSEL, index, 0) != CB_ERR;
}
inline std::u16string comboItemText(WindowHandle combo, int index) {
    int64_t length = sendMessage(combo, CB_GETLBTEXTLEN, index, 0);
    if (length <= 0)
        return {};
    std::u16string text(size_t(length) + 1, u'\0');
    ComboItemText request{text.data(), length + 1};
    int64_t written = sendMessage(combo, CB_GETLBTEXT, index, reinterpret_cast<int64_t>(&request));
    text.resize(written > 0 ? size_t(written) : 0);
    return text;
}
inline int64_t comboItemData(WindowHandle combo, int index) {
    return sendMessage(combo, CB_GETITEMDATA, index, 0);
}
inline bool setComboItemData(WindowHandle combo, int index, int64_t data) {
    return sendMessage(combo, CB_SETITEMDATA, index, data) != CB_ERR;
}
inline bool isComboDropped(WindowHandle combo) {
    return sendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

} // namespace platform
